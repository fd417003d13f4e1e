#include "platform/second_clicks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

SecondClickGuard::SecondClickGuard(QWidget* area, QObject* parent) : QObject(parent), area_(area) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

SecondClickGuard::~SecondClickGuard() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool SecondClickGuard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
  // A press reaches the window before the widget, and a widget's parents after it when it ignores the press:
  // only the widget's delivery is taken, and a press on the area is the area's to judge.
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (area_ && (widget == area_ || area_->isAncestorOf(widget))) return false;
  const auto* press = static_cast<const QMouseEvent*>(event);
  recorded_ = true;
  time_ = press->timestamp();
  button_ = press->button();
  place_ = press->globalPosition().toPoint();
  pointerMoved_ = false;
  return false;
}

bool SecondClickGuard::IsSecondClick(const QMouseEvent& press) {
  const quint64 time = press.timestamp();
  const QPoint place = press.globalPosition().toPoint();
  const QStyleHints* hints = QGuiApplication::styleHints();
  // A press replayed to the area as a pop-up closes carries the time of the press that closed it: it is not
  // a second click.
  const bool tail = recorded_ && press.button() == button_ && time > time_ &&
                    time - time_ < static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                    (pointerMoved_ || (place - place_).manhattanLength() <= hints->mouseDoubleClickDistance());
  // Either way this press is the one the next is judged against.
  recorded_ = true;
  time_ = time;
  button_ = press.button();
  place_ = place;
  pointerMoved_ = false;
  return tail;
}
