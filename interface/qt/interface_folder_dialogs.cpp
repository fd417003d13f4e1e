/*
 * A modal dialog that lets the user choose the folder of one message channel and whether that
 * channel's file records are logged. Two thin subclasses fix the channel, the resource id and the
 * texts for CTC and for External I/O. The constructor fills the field and the box from the store's
 * option record. On OK, accept passes the typed folder to xfer::CheckInterfaceFolder, and only a
 * folder that passes reaches xfer::StoreInterfaceFolder, so the options stay untouched until then.
 */
#include "interface/qt/interface_folder_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "interface/folders.h"
#include "platform/controls.h"
#include "resources/interface_folder_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

TInterfaceFolderDialog::TInterfaceFolderDialog(QWidget* parent, Corvane3Data& store, xfer::Channel channel,
                                               int templateId, const char* caption, const char* explanation,
                                               const char* logText)
    : QDialog(parent), store_(store), channel_(channel) {
  SetControlId(this, templateId);
  setWindowTitle(caption);
  setModal(true);

  // A copy of the options is taken once, so the dialog shows the values as they stood when it
  // opened.
  const OptionData options = store.GetOptionData();
  const bool ctc = channel == xfer::Channel::CTCControl;

  auto* text = new QLabel(explanation, this);
  SetControlId(text, res::IDC_FOLDER_EXPLANATION);
  text->setWordWrap(true);
  auto* label = new QLabel("Folder Name", this);
  label->setObjectName(QString::number(res::IDC_FOLDER_LABEL));
  // The field starts with the stored folder of the chosen channel; the other channel's folder is
  // never shown here.
  auto* folder =
      new QLineEdit(QString::fromStdString(ctc ? FieldText(options.CTCFolder) : FieldText(options.EIOFolder)), this);
  folder->setObjectName(QString::number(res::IDC_FOLDER_NAME));
  folder->setMinimumWidth(360);
  label->setBuddy(folder);
  auto* log = new QCheckBox(logText, this);
  SetControlId(log, res::IDC_FOLDER_LOG);
  // Only a stored value of exactly 1 ticks the box; any other value shows it unticked.
  log->setChecked((ctc ? options.CTCLogOn : options.EIOLogOn) == 1);

  QPushButton* ok = MakeButton(this, 1, "OK");
  // As the default button, OK is pressed by Enter anywhere in the dialog.
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, 2, "Cancel");
  connect(ok, &QPushButton::clicked, this, &TInterfaceFolderDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &TInterfaceFolderDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  // A stretch factor of 1 gives the folder field all the spare width of the row.
  row->addWidget(folder, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(row);
  layout->addWidget(log);
  layout->addLayout(buttons);
}

QWidget* TInterfaceFolderDialog::Control(int id) const { return FindControl(this, id); }

// The connect in the constructor routes OK here instead of straight to QDialog::accept.
void TInterfaceFolderDialog::accept() {
  auto* folder = FindControl<QLineEdit>(this, res::IDC_FOLDER_NAME);
  auto* log = FindControl<QCheckBox>(this, res::IDC_FOLDER_LOG);
  // The folder is proved writable before anything is kept; a refusal leaves the dialog open on the field.
  const bool writable = FieldChecks()
                            .Add(folder,
                                 [this](const QString& typed) {
                                   return xfer::CheckInterfaceFolder(store_, channel_, typed.toStdString());
                                 })
                            .Run();
  if (!writable) return;
  // The folder is kept as the text in the field, together with the current state of the log box,
  // before the dialog closes.
  xfer::StoreInterfaceFolder(store_, channel_, folder->text().toStdString(), log->isChecked());
  QDialog::accept();
}

// Fixes the CTCControl channel and the CTC dialog id and texts; nothing else differs from the base
// dialog.
TCTCFolder::TCTCFolder(QWidget* parent, Corvane3Data& store)
    : TInterfaceFolderDialog(parent, store, xfer::Channel::CTCControl, res::IDD_CTC_FOLDER, "Assign CTC Folder Name",
                             "Folder that conatins the CTC cv3commands.txt and cv3indications.txt files.",
                             "Log CTC File Records") {}

// Fixes the ExternalIO channel and its dialog id and texts.
TExternalIOFolder::TExternalIOFolder(QWidget* parent, Corvane3Data& store)
    : TInterfaceFolderDialog(parent, store, xfer::Channel::ExternalIO, res::IDD_EIO_FOLDER,
                             "Assign Eternal I/O Folder Name",
                             "Folder that conatins the External I/O cv3commands.txt and cv3indications.txt files.",
                             "Log External I/O File Records") {}
