/*
 * Asks where in a playback file to jump to. It shows the file, plus the start time and day derived
 * from the clock at start, and takes a jump time, day, week and auto-scroll choice. On OK,
 * ApplyPlaybackJump judges and applies the entries. The dialog closes only on Done; otherwise
 * focus goes to the time or day control. Controls are found again by id, so the ids set here and
 * the casts in accept() must agree.
 */
#include "dialogs/playback_time_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "resources/playback_time_ids.h"
#include "store/corvane3_data.h"
#include "store/playback_jump.h"

TPlayBackTimeDialog::TPlayBackTimeDialog(QWidget* parent, Corvane3Data& store, const std::string& playbackFile,
                                         int32_t clockAtStart)
    : QDialog(parent), store_(store), clockAtStart_(clockAtStart) {
  SetControlId(this, res::IDD_PLAYBACK_TIME);
  setWindowTitle("Simluation Playback Time");
  setModal(true);

  // The shown start and the default jump both come from this one derivation of the clock, so they
  // agree.
  const PlaybackStartFields start = MakePlaybackStartFields(clockAtStart);
  auto* day = new QComboBox(this);
  SetControlId(day, res::IDC_PLAYBACK_JUMP_DAY);
  for (const char* name : kPlaybackDayNames) day->addItem(name);
  // The combo index is the start fields' day number, so kPlaybackDayNames must follow the same
  // numbering.
  day->setCurrentIndex(start.Day);
  auto* autoScroll = new QCheckBox("Automatically scroll screen", this);
  SetControlId(autoScroll, res::IDC_PLAYBACK_AUTO_SCROLL);
  // Only an AutoScroll option of exactly 1 starts the box checked.
  autoScroll->setChecked(store.GetOptionData().AutoScroll == 1);

  auto* form = new QFormLayout;
  const QString startTime = QString::fromStdString(start.TimeText);
  form->addRow("Playback File", MakePathShowField(this, res::IDC_PLAYBACK_FILE, QString::fromStdString(playbackFile)));
  form->addRow("Playback start time", MakeReadOnlyField(this, res::IDC_PLAYBACK_START_TIME, startTime, 5));
  form->addRow("day of week",
               MakeReadOnlyField(this, res::IDC_PLAYBACK_START_DAY, QString::fromStdString(start.DayText), 3));
  // The jump time starts as the playback start time, so OK without changes jumps to the start.
  form->addRow("Jump to start time", MakeTimeField(this, res::IDC_PLAYBACK_JUMP_TIME, startTime));
  form->addRow("day of week", day);
  // The week starts at 0 and takes at most two digits.
  form->addRow("week", MakeNumberField(this, res::IDC_PLAYBACK_JUMP_WEEK, "0", 2));
  form->addRow(autoScroll);

  QPushButton* ok = MakeButton(this, 1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, 2, "Cancel");
  QPushButton* help = MakeButton(this, res::IDC_PLAYBACK_HELP, "Help");
  connect(ok, &QPushButton::clicked, this, &TPlayBackTimeDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &TPlayBackTimeDialog::reject);
  connect(help, &QPushButton::clicked, this, &TPlayBackTimeDialog::CmHelp);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

QWidget* TPlayBackTimeDialog::Control(int id) const { return FindControl(this, id); }

void TPlayBackTimeDialog::accept() {
  // The casts are unchecked: each id must name a control of the type the constructor made for it.
  auto* time = static_cast<QLineEdit*>(Control(res::IDC_PLAYBACK_JUMP_TIME));
  auto* day = static_cast<QComboBox*>(Control(res::IDC_PLAYBACK_JUMP_DAY));
  auto* week = static_cast<QLineEdit*>(Control(res::IDC_PLAYBACK_JUMP_WEEK));
  auto* autoScroll = static_cast<QCheckBox*>(Control(res::IDC_PLAYBACK_AUTO_SCROLL));
  // Time and week go as text, leaving ApplyPlaybackJump to read and refuse them.
  switch (ApplyPlaybackJump(store_, time->text().toStdString(), day->currentIndex(), week->text().toStdString(),
                            autoScroll->isChecked(), clockAtStart_)) {
    // A refused time or day keeps the dialog open, with focus on the control to correct.
    case PlaybackJumpAnswer::StayOnTime:
      time->setFocus();
      return;
    case PlaybackJumpAnswer::StayOnDay:
      day->setFocus();
      return;
    case PlaybackJumpAnswer::Done:
      // Only Done closes the dialog as accepted.
      QDialog::accept();
      return;
  }
}

void TPlayBackTimeDialog::CmHelp() { ShowHelp(store_, "playback mode"); }
