#include "shell/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "platform/owned_window.h"
#include "platform/program_texts.h"

namespace {

void SetUp(QMessageBox& box, const std::string& text, const std::string& caption, MessageIcon icon) {
  box.setWindowTitle(MessageText(caption));
  box.setText(MessageText(text));
  switch (icon) {
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
  }
}

// A box that waits for its answer belongs to the window the user is in when that is one the main frame owns
// (a list refusing a command, the alert window): the keyboard goes back to that window as the box closes,
// not to the layout. Over a dialog or the frame itself the box stays the frame's.
QWidget* WaitingBoxOwner(QWidget* owner) {
  QWidget* active = QApplication::activeWindow();
  if (owner && active && active != owner && active->isVisible() && IsOwnedWindow(active) && active->parentWidget() &&
      active->parentWidget()->window() == owner->window())
    return active;
  return owner;
}

}  // namespace

QMessageBox* QtMessageService::ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  // Over the window the user is in, as a box that waits: the keyboard goes back there once it is answered.
  auto* box = new QMessageBox(WaitingBoxOwner(owner_.data()));
  SetUp(*box, text, caption, icon);
  box->setStandardButtons(QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  return box;
}

void QtMessageService::ShowNotice(const std::string& text, const std::string& caption, MessageIcon icon) {
  std::erase_if(notices_, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
  notices_.emplace_back(ShowBox(text, caption, icon));
}

void QtMessageService::ShowHint(const std::string& text, const std::string& caption, MessageIcon icon) {
  // One at a time, in the order given: the next comes up as the one before is answered.
  hints_.push_back({text, caption, icon});
  if (hints_.size() == 1) ShowNextHint();
}

void QtMessageService::ShowNextHint() {
  if (hints_.empty()) return;
  const Hint& hint = hints_.front();
  QMessageBox* box = ShowBox(hint.Text, hint.Caption, hint.Icon);
  // Only an answer takes the hint off the queue. A box that goes unanswered, with the list it was over when a
  // replacement closes that list, comes again over the window the user is in then. Either way the next comes up
  // once the window it leaves is settled.
  QObject* context = owner_ ? static_cast<QObject*>(owner_.data()) : QCoreApplication::instance();
  auto answered = std::make_shared<bool>(false);
  QObject::connect(box, &QDialog::finished, context, [answered] { *answered = true; });
  QObject::connect(box, &QObject::destroyed, context, [this, context, answered] {
    if (*answered) hints_.pop_front();
    QTimer::singleShot(0, context, [this] { ShowNextHint(); });
  });
}

void QtMessageService::CloseNotices() {
  for (const QPointer<QMessageBox>& box : notices_)
    if (box) box->close();
  notices_.clear();
}

MessageResult QtMessageService::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                            MessageButtons buttons) {
  // On the heap: the window it belongs to may close while it waits (a run replaced under a report window),
  // and takes the box with it.
  QPointer<QMessageBox> box = new QMessageBox(WaitingBoxOwner(owner_.data()));
  SetUp(*box, text, caption, icon);
  switch (buttons) {
    case MessageButtons::Ok:
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::OkCancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MessageButtons::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MessageButtons::YesNoCancel:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  const int answer = box->exec();
  delete box.data();
  switch (answer) {
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    case QMessageBox::Cancel:
      return MessageResult::Cancel;
    default:
      break;
  }
  // Closing a box without choosing counts as its way out: No for a yes/no question, else Cancel or Ok.
  if (buttons == MessageButtons::YesNo) return MessageResult::No;
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return MessageResult::Cancel;
}
