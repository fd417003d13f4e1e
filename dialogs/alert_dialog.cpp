/*
 * Builds the modal alert options dialog with one grid row per entry of res::kAlertRows: an enabled
 * box, a bell count, a sound file field, and Browse and Test buttons bound to the row index. The
 * fields start from the store's AlertData. Browse and Test find the row's sound field again
 * through its control id. accept checks every non-empty sound file before it writes a copy of
 * AlertData back to the store.
 */
#include "dialogs/alert_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/file_dialogs.h"
#include "platform/program_texts.h"
#include "resources/alert_dialog_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/sound_files.h"
#include "store/track_file.h"

namespace {

constexpr int kWaveFileChars = 254;
// Results of CheckWaveFile that this dialog tells apart: kWaveIsWave passes, kWaveCannotOpen is
// reported as a missing file, and any other result as an illegal wave file.
constexpr int kWaveIsWave = 0;
constexpr int kWaveCannotOpen = 3;

// The format must contain %s; only its first occurrence is replaced. For example, Named("Alert
// \"%s\"", "Late") gives Alert "Late".
std::string Named(const char* format, const std::string& value) {
  std::string text(format);
  text.replace(text.find("%s"), 2, value);
  return text;
}

// A file that can be opened for reading (a folder cannot).
bool CanRead(const QString& path) {
  QFile file(path);
  return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

}  // namespace

TAlertData::TAlertData(QWidget* parent, Corvane3Data& store) : QDialog(parent), store_(store) {
  SetControlId(this, res::IDD_ALERT_OPTIONS);
  setWindowTitle("Alerts Parameters");
  setModal(true);

  const AlertData alerts = store.GetAlertData();
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Alerts"), 0, 1);
  grid->addWidget(new QLabel("Bells"), 0, 2);
  grid->addWidget(new QLabel("Sound File"), 0, 3);
  for (int row = 0; row < static_cast<int>(res::kAlertRows.size()); ++row) {
    const res::AlertRowIds& ids = res::kAlertRows[row];
    const int line = row + 1;
    if (ids.Slot == 6) {
      // The late departure row carries its threshold in minutes beside its text.
      auto* label = new QHBoxLayout;
      label->addWidget(new QLabel(ids.Label));
      label->addWidget(
          MakeNumberField(this, res::IDC_ALERT_LATE_MINUTES, QString::number(alerts.LateArrivalMinutes), 2));
      label->addWidget(new QLabel("minutes"));
      label->addStretch();
      grid->addLayout(label, line, 0);
    } else {
      grid->addWidget(new QLabel(ids.Label), line, 0);
    }
    auto* enabled = new QCheckBox("Yes", this);
    SetControlId(enabled, ids.Enabled);
    // Only a stored 1 checks the box; any other value shows it unchecked.
    enabled->setChecked(alerts.Enabled[ids.Slot] == 1);
    grid->addWidget(enabled, line, 1);
    grid->addWidget(MakeNumberField(this, ids.Bells, QString::number(alerts.Bells[ids.Slot]), 1), line, 2);
    QLineEdit* wave = MakeTextField(this, ids.WaveFile, QString::fromStdString(FieldText(alerts.WaveFiles[ids.Slot])),
                                    kWaveFileChars);
    // Room for a file name of usual length; the whole row fits an 800 pixel wide screen.
    wave->setMinimumWidth(180);
    grid->addWidget(wave, line, 3);
    QPushButton* browse = MakeButton(this, ids.Browse, "Browse");
    QPushButton* test = MakeButton(this, ids.Test, "Test");
    // The lambdas capture only the row index, so each handler looks its field up again by control
    // id.
    connect(browse, &QPushButton::clicked, this, [this, row] { CmBrowse(row); });
    connect(test, &QPushButton::clicked, this, [this, row] { CmTest(row); });
    grid->addWidget(browse, line, 4);
    grid->addWidget(test, line, 5);
  }
  LayOutFramedDialog(*this, grid, store_, res::IDC_ALERT_HELP, "alert options");
}

QLineEdit* TAlertData::WaveField(int row) const { return FindControl<QLineEdit>(this, res::kAlertRows[row].WaveFile); }

std::string TAlertData::WavePath(int row) const {
  // The typed text is resolved against the store's program folder by WaveFilePath; CmTest treats
  // an empty result as no file assigned.
  return WaveFilePath(FieldText(store_.ProgramFolder), WaveField(row)->text().toStdString());
}

void TAlertData::CmTest(int row) {
  const QString path = QString::fromStdString(WavePath(row));
  if (path.isEmpty()) {
    store_.ShowMessage("There is no sound file assigned to this alert.", MessageIcon::Error);
    return;
  }
  if (!CanRead(path)) {
    store_.ShowMessage(MessageBytes(QString::fromStdString(Named("We cannot open the sound file \"%s\".  Please make "
                                                                 "sure it exists.  Please check and re-enter.",
                                                                 path.toStdString()))),
                       MessageIcon::Error);
    return;
  }
  store_.Shell().PlayWaveFile(path.toStdString());  // a sound that cannot play stays silent
}

void TAlertData::CmBrowse(int row) {
  QLineEdit* wave = WaveField(row);
  // The file dialog starts at the row's file when its folder exists, else in the program folder.
  const QFileInfo current(wave->text());
  QString folder = QString::fromStdString(FieldText(store_.ProgramFolder));
  // Only text containing a slash can move the start folder, since a bare name would resolve
  // against the working directory rather than the program folder.
  if (!wave->text().isEmpty() && wave->text().contains('/') && current.absoluteDir().exists()) {
    folder = current.absolutePath();
  }
  // For example, /sounds/bell.wav with /sounds existing starts at that file; bell.wav starts at
  // bell.wav inside the program folder; an empty field starts at the program folder itself.
  const QString start = current.fileName().isEmpty() ? folder : QDir(folder).filePath(current.fileName());
  const std::string chosen = AskOpenFileName(this, "", "Wave Files (*.wav)|*.wav", start.toStdString());
  if (chosen.empty()) return;
  // A chosen file that fails the check leaves the field unchanged.
  if (CheckWaveFile(chosen) != kWaveIsWave) {
    store_.ShowMessage("Not a legal wave file!", MessageIcon::Error);
    return;
  }
  // Stores an absolute path, so the field contains a slash and the next Browse starts in that
  // folder.
  wave->setText(QFileInfo(QString::fromStdString(chosen)).absoluteFilePath());
}

void TAlertData::accept() {
  QLineEdit* firstBad = nullptr;
  // Every row is checked first, with one message per bad file, and focus moves to the first bad
  // field. Nothing is written while any file fails.
  for (int row = 0; row < static_cast<int>(res::kAlertRows.size()); ++row) {
    QLineEdit* wave = WaveField(row);
    if (wave->text().isEmpty()) continue;
    // The resolved path is checked, not the typed text, so a name relative to the program folder
    // passes.
    const int check = CheckWaveFile(WavePath(row));
    if (check == kWaveIsWave) continue;
    const char* format = check == kWaveCannotOpen ? "Wave file for alert \"%s\" does not exist."
                                                  : "Alert \"%s\" sound file is not a legal Wave file.";
    store_.ShowMessage(Named(format, res::kAlertRows[row].Name), MessageIcon::Error);
    if (!firstBad) firstBad = wave;
  }
  if (firstBad) {
    firstBad->setFocus();
    return;
  }

  // Fields left as shown keep what is stored: a bell count of 65535 is "none", wider than the one digit typed.
  AlertData alerts = store_.GetAlertData();
  for (const res::AlertRowIds& ids : res::kAlertRows) {
    alerts.Enabled[ids.Slot] = FindControl<QCheckBox>(this, ids.Enabled)->isChecked() ? 1 : 0;
    alerts.Bells[ids.Slot] = KeptNumber<uint16_t>(FindControl<QLineEdit>(this, ids.Bells), alerts.Bells[ids.Slot], 0);
    const QLineEdit* wave = FindControl<QLineEdit>(this, ids.WaveFile);
    if (TextEdited(wave)) SetFieldText(alerts.WaveFiles[ids.Slot], wave->text().toStdString());
  }
  // Set after the loop, so this slot's enabled flag always equals the detector alarm's.
  alerts.Enabled[res::kAlertFollowsDetectorAlarm] = alerts.Enabled[res::kAlertDetectorAlarm];
  alerts.LateArrivalMinutes =
      KeptNumber<uint8_t>(FindControl<QLineEdit>(this, res::IDC_ALERT_LATE_MINUTES), alerts.LateArrivalMinutes, 0);
  // The option file's writer reports its own failure.
  if (store_.UpdateAlertData(alerts) != 0) return;
  // The dialog closes only after the store accepted the new data.
  QDialog::accept();
}
