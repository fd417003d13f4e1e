/*
 * Shows a non-modal request in which the user grants a train entry into the territory at a
 * location, and records the answer in that train slot's status record. The constructor sets the
 * status's EntryDialogOpen mark. CmAuthorized turns the typed time into a clock time with
 * GrantedEntryTime and sets EntryGranted. Every way out runs through Dismiss, whose Destroy clears
 * the open mark at most once. TrainEntryWindows keeps one window per train slot in QPointers, so a
 * window already deleted reads as null.
 */
#include "dialogs/train_entry_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/owned_window.h"
#include "platform/program_texts.h"
#include "resources/train_dialog_ids.h"
#include "store/fixed_text.h"
#include "store/run_times.h"

namespace {

constexpr int kTrainNameChars = 21;
constexpr int kLocationChars = 5;
constexpr int kTimeChars = 6;
// Eight hours in seconds: a granted time of day lying further than this behind the clock is taken
// as that time on the next day.
constexpr int32_t kPastWindow = 8 * 3600;

}  // namespace

// Places the minute of day on the clock's current day and moves it a day on when it lies more than
// eight hours back. It never returns a time before the clock. With the clock at 23:00, a grant of
// 01:00 lies 22 hours back and becomes 01:00 the next day. With the clock at 10:00, a grant of
// 09:00 lies one hour back, so the clock itself is returned and entry is at once.
int32_t GrantedEntryTime(int minuteOfDay, int32_t clock) {
  int32_t granted = minuteOfDay * 60 + (clock / kSecondsPerDay) * kSecondsPerDay;
  if (granted < clock - kPastWindow) granted += kSecondsPerDay;
  return granted < clock ? clock : granted;
}

TTrainEntryDialog::TTrainEntryDialog(QWidget* parent, Corvane3Data& store, int trainSlot, int locationIndex)
    : QDialog(parent), store_(store), slot_(trainSlot) {
  SetControlId(this, res::IDD_TRAIN_ENTRY);
  setWindowTitle("Train Entry Request");
  setModal(false);
  setAttribute(Qt::WA_ShowWithoutActivating);

  TrainStatus status = store_.GetTrainStatus(slot_);
  status.EntryDialogOpen = 1;
  store_.UpdateTrainStatus(slot_, status);

  const QString train = RecordText(status.TrainId);
  const QString location = RecordText(store_.GetOrgData(locationIndex).Name);
  auto* layout = new QVBoxLayout(this);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel("Train", this));
  line->addWidget(MakeReadOnlyField(this, res::IDC_ENTRY_TRAIN, train, kTrainNameChars));
  line->addWidget(new QLabel("requests", this));
  layout->addLayout(line);
  line = new QHBoxLayout;
  line->addWidget(new QLabel("permission to enter territory at location", this));
  line->addWidget(MakeReadOnlyField(this, res::IDC_ENTRY_LOCATION, location, kLocationChars));
  line->addWidget(new QLabel("at", this));
  // The time field starts at the simulation clock's time of day, so Authorized with nothing typed
  // grants entry at once.
  QLineEdit* time = MakeTimeField(this, res::IDC_ENTRY_TIME, ClockTimeOfDay(store_.GetSimClock()), kTimeChars);
  line->addWidget(time);
  layout->addLayout(line);

  QPushButton* authorized = MakeButton(this, res::IDC_ENTRY_AUTHORIZED, "Authorized");
  authorized->setDefault(true);
  QPushButton* later = MakeButton(this, res::IDC_ENTRY_REQUEST_LATER, " Request Later");
  QPushButton* help = MakeButton(this, res::IDC_TRAIN_DIALOG_HELP, "Help");
  connect(authorized, &QPushButton::clicked, this, &TTrainEntryDialog::CmAuthorized);
  // Request Later runs reject, which this class overrides to Dismiss, so the train is left without
  // a grant.
  connect(later, &QPushButton::clicked, this, &TTrainEntryDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(store_, "territory entry request"); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(authorized);
  buttons->addWidget(later);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  time->setFocus();
}

QLineEdit* TTrainEntryDialog::Field(int id) const { return FindControl<QLineEdit>(this, id); }

void TTrainEntryDialog::CmAuthorized() {
  QLineEdit* field = Field(res::IDC_ENTRY_TIME);
  // Only the first ten characters are read. A negative result means the time did not read, and the
  // window stays open with the text selected for retyping.
  const int minutes = store_.GetTimeField(field->text().left(10).toStdString(), "Time Granted");
  if (minutes < 0) {
    field->setFocus();
    field->selectAll();
    return;
  }
  TrainStatus status = store_.GetTrainStatus(slot_);
  // The engine may have let the train go while the message box was up.
  if (status.InUse == 1) {
    status.HeadEventTime = GrantedEntryTime(minutes, store_.GetSimClock());
    status.EntryGranted = 1;
    store_.UpdateTrainStatus(slot_, status);
  }
  Dismiss();
}

void TTrainEntryDialog::reject() { Dismiss(); }

// Destroy runs before the hide and the deletion, so the open mark is cleared while the window
// still exists. Request Later and TrainEntryWindows::Close also end here.
void TTrainEntryDialog::Dismiss() {
  Destroy();
  hide();
  deleteLater();  // not at once: this may run inside one of the window's own handlers
}

void TTrainEntryDialog::Destroy() {
  // The flag makes any second Dismiss, such as a Close after Authorized but before the deletion,
  // write nothing.
  if (destroyed_) return;
  destroyed_ = true;
  TrainStatus status = store_.GetTrainStatus(slot_);
  // A run that replaced the one this window was opened in may have emptied the slot, or hold another train
  // there with no window marked open: it is not written.
  if (status.InUse != 1 || status.EntryDialogOpen == 0) return;
  status.EntryDialogOpen = 0;
  store_.UpdateTrainStatus(slot_, status);
}

TrainEntryWindows::~TrainEntryWindows() {
  // Windows already deleted read as null through their QPointer, and deleting null does nothing.
  for (QPointer<TTrainEntryDialog>& window : windows_) delete window.data();
}

void TrainEntryWindows::Open(int trainSlot, int locationIndex) {
  // An out-of-range train or location index is reported through InternalErrorTrap and opens no
  // window.
  if (trainSlot < 0 || trainSlot >= kMaxTrainStatus || locationIndex < 0 || locationIndex >= kMaxLocations) {
    store_.InternalErrorTrap(trainSlot, "Train index error - OpenTrainEntryDialog");
    return;
  }
  // Closing first keeps one window per slot. The old window's Destroy clears the open mark before
  // the new constructor sets it again.
  Close(trainSlot);
  auto* window = new TTrainEntryDialog(parent_.data(), store_, trainSlot, locationIndex);
  window->adjustSize();
  QPoint at(80, 80);
  if (parent_) at = parent_->mapToGlobal(parent_->rect().center()) - window->rect().center();
  // Shifted by slot, so that the requests of up to 20 trains do not cover each other exactly.
  if (at.x() >= 0) {
    // Slot 23, for example, is moved 30 pixels right and 30 down, the same as slot 3.
    const int offset = 10 * (trainSlot % 20);
    at += QPoint(offset, offset);
  }
  window->move(KeptBelowTheBars(parent_.data(), at, window->size()));
  window->show();
  windows_[trainSlot] = window;
}

void TrainEntryWindows::Focus(int trainSlot) {
  TTrainEntryDialog* window = Window(trainSlot);
  if (window == nullptr) return;
  window->show();
  window->raise();
  window->activateWindow();
  window->Field(res::IDC_ENTRY_TIME)->setFocus();
}

void TrainEntryWindows::Close(int trainSlot) {
  TTrainEntryDialog* window = Window(trainSlot);
  if (window == nullptr) return;
  window->Dismiss();
  // Dismiss only schedules the deletion, so the slot is emptied here at once.
  windows_[trainSlot] = nullptr;
}

void TrainEntryWindows::CloseAll() {
  for (int slot = 0; slot < kMaxTrainStatus; ++slot) Close(slot);
}

TTrainEntryDialog* TrainEntryWindows::Window(int trainSlot) const {
  if (trainSlot < 0 || trainSlot >= kMaxTrainStatus) return nullptr;
  return windows_[trainSlot].data();
}
