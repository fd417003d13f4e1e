#include "platform/dialog_focus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRect>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <algorithm>

namespace {

bool TakesInput(const QWidget* widget) {
  if (auto* field = qobject_cast<const QLineEdit*>(widget)) return !field->isReadOnly();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(widget)) return !text->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  // A drop list, a list box or a spin box is a field too: typing chooses in it.
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget);
}

bool IsField(const QWidget* widget, const QWidget* within) {
  return widget && TakesInput(widget) && widget->isEnabled() && widget->isVisibleTo(within->window()) &&
         (widget->focusPolicy() & Qt::TabFocus) && within->isAncestorOf(widget);
}

// Qt's own dialogs (messages, files, printing) are left as Qt makes them: each is a class of its own named
// Q..., where the program's are plain dialogs to Qt's type system or classes named T....
bool OwnDialog(const QObject* object) {
  auto* dialog = qobject_cast<const QDialog*>(object);
  return dialog && dialog->isWindow() &&
         (dialog->metaObject() == &QDialog::staticMetaObject ||
          !QString(dialog->metaObject()->className()).startsWith('Q'));
}

class DialogOpening : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Sent once a window's own show has run (its fields are filled), before it takes the keyboard.
    if (event->type() == QEvent::ShowToParent && OwnDialog(watched)) {
      auto* dialog = static_cast<QWidget*>(watched);
      QWidget* chosen = dialog->focusWidget();
      QWidget* field = IsField(chosen, dialog) ? chosen : FirstField(dialog);
      if (field) FocusField(field);
    }
    return false;
  }
};

// Widens a dialog to its title bar's width as it shows, laid out.
class TitleRoom : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isWindow()) {
      // A message box sizes itself to its layout as it shows, after this: a row as wide as its title is laid
      // in. The program's questions and notices carry its captions, which the window manager would cut too.
      if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int wanted = Wanted(box);
        for (int i = 0; i < grid->count(); ++i)
          if (const QSpacerItem* room = grid->itemAt(i)->spacerItem(); room && room->sizeHint() == QSize(wanted, 0))
            return false;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
      }
    } else if (OwnDialog(watched)) {
      auto* dialog = static_cast<QWidget*>(watched);
      const int wanted = Wanted(dialog);
      if (dialog->width() < wanted && dialog->maximumWidth() >= wanted) dialog->resize(wanted, dialog->height());
    }
    return false;
  }

 private:
  static int Wanted(const QWidget* dialog) {
    const int wanted = TitleBarWidth(dialog);
    const QScreen* screen = dialog->screen();
    return screen ? std::min(wanted, screen->availableGeometry().width() - 16) : wanted;
  }
};

}  // namespace

int TitleBarWidth(const QWidget* window) {
  // The icon at the left and the minimise, maximise and close buttons at the right, with the frame's padding.
  constexpr int kIconAndButtons = 100;
  QFont bold = window->font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kIconAndButtons;
}

void OpenDialogsWideEnoughForTheirTitles(QObject* owner) { qApp->installEventFilter(new TitleRoom(owner)); }

void OpenDialogsOnTheirFirstField(QObject* owner) { qApp->installEventFilter(new DialogOpening(owner)); }

QWidget* FirstField(const QWidget* within) {
  if (!within) return nullptr;
  // First as the window reads, top row first and left to right along it, whatever order the fields were
  // made in. A field is on a row above another when its middle is above the other's top edge.
  const QWidget* window = within->window();
  auto place = [window](const QWidget* widget) { return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()); };
  auto above = [](const QRect& a, const QRect& b) { return a.center().y() < b.top(); };
  QWidget* first = nullptr;
  QRect firstPlace;
  // The tab order is one ring through the window; the walk starts at the window and goes once round.
  for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain()) {
    if (!IsField(widget, within)) continue;
    const QRect at = place(widget);
    if (!first || above(at, firstPlace) || (!above(firstPlace, at) && at.left() < firstPlace.left())) {
      first = widget;
      firstPlace = at;
    }
  }
  return first;
}

void FocusField(QWidget* field) {
  field->setFocus(Qt::TabFocusReason);
  // Selected from its end back to its start, so that a text wider than its field still shows its start.
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->setSelection(line->text().size(), -line->text().size());
  if (auto* text = qobject_cast<QPlainTextEdit*>(field)) text->selectAll();
  if (auto* text = qobject_cast<QTextEdit*>(field)) text->selectAll();
  if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) box->selectAll();
}
