/*
 * Lets a list frame take commands from the mouse and run dialogs over itself. ListMouse filters
 * the list's viewport: on a right-press it selects the row under the pointer, then runs the
 * command and swallows the event. ActOnSelectedRow hands the single selected record to a command.
 * RunOverList hides the frame while a modal dialog runs. DialogButtons builds a dialog's OK,
 * Cancel and Help row.
 */
#include "lists/list_commands.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include "lists/list_frame.h"
#include "platform/controls.h"
#include "store/current_operation.h"

namespace {

class ListMouse : public QObject {
 public:
  // Parented to the view, the filter lives and dies with it, so callers keep no pointer to it.
  ListMouse(QTableView* view, Qt::MouseButton button, QEvent::Type type, std::function<void()> command)
      : QObject(view), view_(view), button_(button), type_(type), command_(std::move(command)) {
    view->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Events of other types or of other buttons pass on to the view unchanged.
    if (event->type() != type_ || static_cast<QMouseEvent*>(event)->button() != button_) return false;
    // A press first selects the row under the pointer, or clears the selection over empty space.
    // The command then acts on what was clicked, and refuses when nothing was.
    if (type_ == QEvent::MouseButtonPress) {
      const QModelIndex row = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (row.isValid()) {
        view_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      } else {
        view_->selectionModel()->clearSelection();
      }
    }
    command_();
    // The event is taken, so the view's own handling does not also run the command; for a mouse
    // double-click, that handling would be its doubleClicked signal.
    return true;
  }

 private:
  QTableView* view_;
  Qt::MouseButton button_;
  QEvent::Type type_;
  std::function<void()> command_;
};

}  // namespace

void OnListRightClick(TListFrame& frame, std::function<void()> command) {
  new ListMouse(frame.List(), Qt::RightButton, QEvent::MouseButtonPress, std::move(command));
}

void OnListDoubleClick(TListFrame& frame, std::function<void()> command) {
  // The mouse's double-click is taken before the list sees it; the frame's Enter on a row comes as the
  // list's double-click.
  QObject::connect(frame.List(), &QAbstractItemView::doubleClicked, frame.List(), [command] { command(); });
  // Both paths share one command. Because the mouse double-click never reaches the view, the
  // command runs once per double-click.
  new ListMouse(frame.List(), Qt::LeftButton, QEvent::MouseButtonDblClick, std::move(command));
}

void ActOnSelectedRow(TListFrame& frame, Corvane3Data& store, const std::string& operation,
                      const std::string& noneSelected, const std::string& moreThanOne,
                      const std::function<void(int32_t record)>& act) {
  CurrentOperationGuard named(store, operation);
  const int32_t record = frame.SelectedRecord(noneSelected, moreThanOne);
  // A negative record means SelectedRecord has already shown its refusal, so act is skipped.
  if (record >= 0) act(record);
  frame.List()->setFocus();
}

int RunOverList(TListFrame& frame, QDialog& dialog) {
  frame.hide();
  const int result = dialog.exec();
  // The frame comes back without taking activation from the window the dialog leaves active. The
  // attribute is then cleared, so later shows activate as usual.
  frame.setAttribute(Qt::WA_ShowWithoutActivating);
  frame.show();
  frame.setAttribute(Qt::WA_ShowWithoutActivating, false);
  return result;
}

QHBoxLayout* DialogButtons(QDialog& dialog, bool withOk, std::function<void()> help) {
  auto* buttons = new QHBoxLayout;
  if (withOk) {
    QPushButton* ok = MakeButton(&dialog, 1, "OK");
    // OK is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(ok);
  }
  QPushButton* cancel = MakeButton(&dialog, 2, "Cancel");
  QPushButton* helpButton = MakeButton(&dialog, 141, "Help");
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(helpButton, &QPushButton::clicked, &dialog, std::move(help));
  buttons->addWidget(cancel);
  buttons->addWidget(helpButton);
  return buttons;
}
