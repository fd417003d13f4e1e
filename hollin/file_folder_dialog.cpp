/*
 * A modal dialog that edits the test file folder and the tick interval. Both fields open with the
 * stored values, and OK passes to hollin::StoreFolderSetup only the fields the user changed. That
 * call either keeps them or returns a message for the user. On a refusal the dialog stays open
 * with the message shown. Cancel closes it and stores nothing.
 */
#include "hollin/file_folder_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "hollin/core/folder_setup.h"
#include "hollin/core/hollin_data.h"
#include "hollin/hollin_ids.h"
#include "platform/controls.h"

TFileFolder::TFileFolder(THollinData& data, QWidget* parent) : QDialog(parent), data_(data) {
  setWindowTitle("Test File Folder Setup");
  // The stored values are shown whole; the interval's limit governs typing, the folder is checked when kept.
  const HollinOptions options = data_.GetOptions();
  folder_ = MakePathField(this, hollin_ids::kFolderEdit, QString::fromStdString(data_.TestFolder()));
  folder_->setMinimumWidth(420);
  // Typing in the interval field is held to kMaxIntervalText characters.
  interval_ = MakeNumberField(this, hollin_ids::kIntervalEdit, QString::number(options.Interval),
                              static_cast<int>(hollin::kMaxIntervalText));

  auto* fields = new QFormLayout;
  fields->addRow("Test file folder", folder_);
  fields->addRow("Interval in tenths of seconds", interval_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(hollin_ids::kIdOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(hollin_ids::kIdCancel));
  // OK runs Store instead of accept, so the dialog closes only once the setup has been kept.
  connect(buttons, &QDialogButtonBox::accepted, this, &TFileFolder::Store);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

void TFileFolder::Store() {
  // A field left as shown keeps the stored value.
  auto typed = [](const QLineEdit* field) {
    return TextEdited(field) ? std::optional<std::string>(field->text().toStdString()) : std::nullopt;
  };
  // An untouched field is passed as nullopt, so StoreFolderSetup keeps its stored value.
  const auto refusal = hollin::StoreFolderSetup(data_, typed(folder_), typed(interval_));
  if (refusal) {
    QMessageBox::critical(this, data_.Title2(), QString::fromStdString(*refusal));
    // Focus goes back to the folder field whichever field caused the refusal.
    folder_->setFocus();
    return;
  }
  accept();
}
