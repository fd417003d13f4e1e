/*
 * A modal dialog that picks and sends the file of field events. The field opens with the
 * remembered file to send. Browse fills it from a file dialog, and Open hands the typed path to
 * opener_ for viewing. OK passes the path to hollin::SendFile, which sends every line and
 * remembers the file. A refusal from SendFile keeps the dialog open with its message shown. Cancel
 * closes it and sends nothing.
 */
#include "hollin/send_file_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "hollin/core/hollin_data.h"
#include "hollin/core/send_file.h"
#include "hollin/hollin_ids.h"
#include "platform/controls.h"
#include "platform/file_dialogs.h"
#include "platform/shell_open.h"
#include "store/whole_file/whole_file.h"

TSendFile::TSendFile(THollinData& data, QWidget* parent)
    : QDialog(parent), data_(data), opener_([](const std::string& path) { ShellOpen(path); }) {
  setWindowTitle("Send File");
  // The stored name is shown whole, and a typed one taken whole: its length is checked when it is sent.
  const HollinOptions options = data_.GetOptions();
  // FileToSend is a fixed char array that may have no terminating zero when it is full. strnlen
  // keeps the copy within the array.
  const std::string stored(options.FileToSend, strnlen(options.FileToSend, sizeof options.FileToSend));
  file_ = MakePathField(this, hollin_ids::kFileEdit, QString::fromStdString(stored));
  file_->setMinimumWidth(420);

  auto* browse = new QPushButton("Browse", this);
  browse->setObjectName(QString::number(hollin_ids::kBrowse));
  auto* open = new QPushButton("Open", this);
  open->setObjectName(QString::number(hollin_ids::kOpen));
  connect(browse, &QPushButton::clicked, this, &TSendFile::Browse);
  connect(open, &QPushButton::clicked, this, &TSendFile::Open);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(hollin_ids::kIdOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(hollin_ids::kIdCancel));
  // OK runs Send instead of accept, so the dialog closes only after the file has gone out and been
  // remembered.
  connect(buttons, &QDialogButtonBox::accepted, this, &TSendFile::Send);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(file_, 1);
  row->addWidget(browse);
  row->addWidget(open);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("File to send", this));
  layout->addLayout(row);
  layout->addWidget(buttons);
}

void TSendFile::Browse() {
  // The folder of the last file sent, or the program's own folder the first time.
  const std::string last = data_.GetOptions().FileToSend;
  const std::string folder =
      last.empty() ? data_.ProgramFolder() : QFileInfo(QString::fromStdString(last)).absolutePath().toStdString();
  const std::string chosen = AskOpenFileName(this, "Send File", "Send File (*.txt)|*.txt", folder);
  // An empty result, such as a cancelled browse, leaves the field as it was.
  if (!chosen.empty()) ShowStoredText(file_, QString::fromStdString(chosen));
}

void TSendFile::Open() {
  const std::string path = file_->text().toStdString();
  // A file that cannot be read gets a message here instead of being handed to the opener.
  if (!whole_file::Readable(path)) {
    QMessageBox::critical(this, data_.Title2(), "Could not open send file");
    return;
  }
  opener_(path);
}

void TSendFile::Send() {
  // A path too long for the stored field is refused by SendFile, and its message is shown below.
  const auto refusal = hollin::SendFile(data_, file_->text().toStdString());
  if (refusal) {
    QMessageBox::critical(this, data_.Title2(), QString::fromStdString(*refusal));
    file_->setFocus();
    return;
  }
  accept();
}
