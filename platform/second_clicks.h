// The second click of a double-click belongs with the first. A list that closes on its first click (a Find
// list, a menu item, a list's Find Train button) and puts the pointer on the layout must not have the second
// click act on what lies under the pointer there: the user aimed both at the list. On the layout itself a
// double-click is no second click either.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <Qt>

class QMouseEvent;
class QWidget;

class SecondClickGuard : public QObject {
 public:
  // Watches every press the application delivers; `area` is the widget whose presses it judges.
  SecondClickGuard(QWidget* area, QObject* parent);
  ~SecondClickGuard() override;

  // The program moved the pointer: a press that follows is not where the user pointed the one before.
  void NotePointerMoved() { pointerMoved_ = true; }

  // Whether a press on the area is a later click of a double-click: the same button within the double-click
  // time of the press before (on the area or in any other window), with the pointer not moved by the user
  // beyond the double-click distance since. Such a press is to be ignored. A later press within the
  // double-click time is judged against this one, so a triple click acts once at most.
  bool IsSecondClick(const QMouseEvent& press);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> area_;
  bool recorded_ = false;  // a press was seen
  quint64 time_ = 0;
  Qt::MouseButton button_ = Qt::NoButton;
  QPoint place_;
  bool pointerMoved_ = false;
};
