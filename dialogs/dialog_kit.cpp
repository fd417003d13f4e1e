/*
 * Builds the pieces the program's dialogs share: Help and Cancel buttons, centred button rows, a
 * framed layout of fields over OK, Cancel and an optional Help, and field checks that the store
 * judges. Every Help button goes through ShowHelp, which shows the store shell's not-available
 * message when OpenProgramHelp fails. The check factories return closures that hold the store by
 * reference, so the store must outlive any dialog that keeps them. DialogLock takes the store's
 * one-dialog lock when made and gives it back when destroyed, but only if it got it.
 */
#include "dialogs/dialog_kit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/help.h"
#include "platform/program_texts.h"
#include "resources/strings.h"
#include "store/corvane3_data.h"
#include "store/run_times.h"

void ShowHelp(Corvane3Data& store, const std::string& keyword) {
  // Any false result from OpenProgramHelp, whatever its cause, shows the same not-available
  // message.
  if (!OpenProgramHelp(store.HelpAvailable == 1, keyword)) store.Shell().ShowHelpNotAvailable();
}

QPushButton* MakeHelpButton(QDialog& dialog, Corvane3Data& store, int helpId, const std::string& keyword) {
  QPushButton* help = MakeButton(&dialog, helpId, "Help");
  // The store is captured by reference and the keyword by value. With the dialog as context
  // object, the connection ends with the dialog, but the store must still exist when Help is
  // clicked.
  QObject::connect(help, &QPushButton::clicked, &dialog, [&store, keyword] { ShowHelp(store, keyword); });
  return help;
}

QPushButton* MakeCancelButton(QDialog& dialog) {
  QPushButton* cancel = MakeButton(&dialog, 2, "Cancel");
  // reject is virtual, so a dialog that overrides reject() gets its own version run by this
  // button.
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return cancel;
}

QHBoxLayout* CentredButtonRow(std::initializer_list<QPushButton*> buttons) {
  // The stretches on both sides keep the buttons together and centred at any width. The row is
  // returned without a parent for the caller to add to a layout, which then owns it.
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch();
  return row;
}

namespace {

// The frame round the fields over the row of OK, Cancel and the button given (none when null).
void LayOutFrame(QDialog& dialog, QLayout* fields, QPushButton* help) {
  auto* frame = new QGroupBox(&dialog);
  // From here the group box owns the fields layout.
  frame->setLayout(fields);
  QPushButton* ok = MakeButton(&dialog, 1, "OK");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(frame);
  QPushButton* cancel = MakeCancelButton(dialog);
  // Help, when given, goes last in the row.
  layout->addLayout(help != nullptr ? CentredButtonRow({ok, cancel, help}) : CentredButtonRow({ok, cancel}));
  // Tab goes from the last field along the buttons in the order they stand; Help was made before the others.
  QWidget::setTabOrder(ok, cancel);
  if (help != nullptr) QWidget::setTabOrder(cancel, help);
}

}  // namespace

void LayOutFramedDialog(QDialog& dialog, QLayout* fields, Corvane3Data& store, int helpId, const std::string& keyword) {
  LayOutFrame(dialog, fields, MakeHelpButton(dialog, store, helpId, keyword));
}

void LayOutFramedDialog(QDialog& dialog, QLayout* fields) { LayOutFrame(dialog, fields, nullptr); }

// This only shows an error message; nothing is written to the store.
void RefuseReadOnlyChange(Corvane3Data& store) { store.ShowMessage(res::kReadOnlyDisplay, MessageIcon::Error); }

std::function<bool(const QString&)> TimeFieldCheck(Corvane3Data& store, const std::string& fieldName) {
  // GetTimeField judges the text. Any negative result fails the check, and zero or more passes.
  return [&store, fieldName](const QString& text) { return store.GetTimeField(text.toStdString(), fieldName) >= 0; };
}

QString RecordTextRefusal(const QString& text, const QString& fieldName, int limit) {
  const QString unheld = FirstUnheld(text);
  // An empty refusal means the record can hold every character of the text.
  return unheld.isEmpty() ? QString() : UnheldCharacterRefusal(unheld, fieldName, limit);
}

std::function<bool(const QString&)> RecordTextCheck(Corvane3Data& store, const QString& fieldName, int limit) {
  return [&store, fieldName, limit](const QString& text) {
    const QString refusal = RecordTextRefusal(text, fieldName, limit);
    if (refusal.isEmpty()) return true;
    // The refusal passes through MessageBytes before the store shows it as an error.
    store.ShowMessage(MessageBytes(refusal), MessageIcon::Error);
    return false;
  };
}

// held_ is true only when OpenDialog returns exactly 1; any other result leaves the lock untaken.
DialogLock::DialogLock(Corvane3Data& store) : store_(store), held_(store.OpenDialog() == 1) {}

DialogLock::~DialogLock() {
  // Closing only when held keeps a guard that was refused the lock from releasing another dialog's
  // lock.
  if (held_) store_.CloseDialog();
}

QString ClockTimeOfDay(int32_t clock) {
  // C++ % keeps the dividend's sign, so the first remainder can be negative; adding a day and
  // taking the remainder again puts it in one day's range. With a day of 86400 seconds, a clock of
  // -60 becomes 86340, shown as 23:59.
  const int32_t time = ((clock % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  // Seconds are dropped: 3725 shows as 01:02.
  return QString::asprintf("%02d:%02d", time / 3600, time % 3600 / 60);
}
