/*
 * Lists block permits (track and time) as a TDefinitionList, supplying its messages, free-slot
 * search, deletion, printout and edit dialog. Fill lists every in-use permit and sorts the rows by
 * track or by the other key, as the list's Sort setting picks. TPermitInfo edits one permit slot,
 * or a new permit when the slot is negative. SetupWindow loads the fields from the store or from
 * defaults. accept checks the track, times, days and texts in that order, stops at the first
 * failure with the dialog still open, and only after every check passes claims a slot, backs up
 * the edit tables and writes the record.
 */
#include "lists/permit_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "dialogs/dialog_kit.h"
#include "lists/printouts.h"
#include "lists/track_time_lists.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/permit_slow_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace {

// EditNone and DeleteNone share one text; TableFull holds a %d, with Capacity set to
// kMaxPermitData beside it.
DefinitionListTexts PermitTexts() {
  DefinitionListTexts t;
  t.Capacity = kMaxPermitData;
  t.TableFull =
      "The maximum of %d block permits (track & time) have been assigned.  You will have delete a block permit to "
      "add another.";
  t.EditNone = t.DeleteNone =
      "A block permit (track & time) has not be selected.  Select a block permit by placing the mouse pointer on the "
      "name and then click the mouse left or right button.";
  t.EditMany = "More than one block permit (track & timek) has been selected.  Please select only one block permit.";
  t.DeleteMany =
      "More than one block permit (track & time) has been selected.  Please select only one block permit order.";
  t.PopupNone =
      "A block permit (time & track) has not be selected.  Select a block permit by placing the mouse pointer on the "
      "block permit and then click the left mouse button.";
  t.PopupMany = "More than one block permit (time & track) has been selected.  Please select only one block permit.";
  return t;
}

// The seven columns here line up with the seven texts Fill builds for each row.
list::FrameSpec PermitSpec() {
  return list::FrameSpec{"TTPermit",
                         "Block Permits (Track & Time)",
                         6,
                         10,
                         {{"Number", Qt::AlignLeft},
                          {"Track Name", Qt::AlignLeft},
                          {"From Time", Qt::AlignHCenter},
                          {"To Time", Qt::AlignHCenter},
                          {"Days of the Week", Qt::AlignLeft},
                          {"Requestor", Qt::AlignLeft},
                          {"Reason", Qt::AlignLeft}},
                         "block permit window",
                         /*KeepsSelection=*/false};
}

}  // namespace

TTPermit::TTPermit(Corvane3Data& store, QWidget* parent)
    : TDefinitionList(store, PermitSpec(), PermitTexts(), parent) {}

int TTPermit::FindFree() { return store_.FindFreePermitData(0); }

void TTPermit::Free(int slot) { store_.FreePermitData(slot); }

// The chosen records are turned into an order list sized for kMaxPermitData slots.
std::unique_ptr<TPrintout> TTPermit::MakePrintout(const std::vector<int32_t>& records) {
  return std::make_unique<TTPrintPermit>(store_, OrderListOf(records, kMaxPermitData));
}

// Returns whatever RunWithFrameHidden reports for the dialog run.
bool TTPermit::RunDialog(int slot, QWidget* owner) {
  TPermitInfo dialog(owner, store_, slot);
  return RunWithFrameHidden(this, dialog);
}

std::vector<list::Row> TTPermit::Fill() {
  std::vector<SortEntry> entries;
  // Every in-use slot is listed, including one with an empty track name, and each sort entry
  // carries the track name and the start minute.
  for (int slot = 0; slot < kMaxPermitData; ++slot) {
    const PermitData permit = store_.GetPermitData(slot);
    if (permit.InUse != 0) entries.push_back({slot, FieldText(permit.TrackName), permit.StartMinutes});
  }
  // When Sort() is kByTrack, true is passed; any other setting passes false.
  SortEntries(entries, Sort() == kByTrack);

  std::vector<list::Row> rows;
  for (const SortEntry& entry : entries) {
    const PermitData permit = store_.GetPermitData(entry.Slot);
    // The Number column shows the slot itself, so a permit's number stays the same however the
    // rows are sorted.
    rows.push_back(list::Row{entry.Slot,
                             {QString::number(entry.Slot), RecordText(entry.Name), MinuteText(permit.StartMinutes),
                              MinuteText(permit.EndMinutes), DaysText(DaysOf(permit)), RecordText(permit.Requestor),
                              RecordText(permit.Reason)}});
  }
  return rows;
}

TPermitInfo::TPermitInfo(QWidget* parent, Corvane3Data& store, int slot) : QDialog(parent), store_(store), slot_(slot) {
  setWindowTitle("Block Permit (Track & Time)");
  setModal(true);

  auto* form = new QFormLayout;
  fields_ = AddPermitFields(this, form, slot);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  days_ = MakeDayBoxes(this, layout);

  AddOkCancelHelp(this, layout, store_, "block permit dialog");
  SetupWindow();
}

// A negative slot means a new permit: both times are -1 minutes, all seven days are set, and the
// requestor and reason get default texts.
void TPermitInfo::SetupWindow() {
  PermitData permit{};
  if (slot_ >= 0) {
    permit = store_.GetPermitData(slot_);
  } else {
    permit.StartMinutes = permit.EndMinutes = -1;
    SetDays(permit, DayFlags{1, 1, 1, 1, 1, 1, 1});
    SetFieldText(permit.Requestor, "Track Foreman");
    SetFieldText(permit.Reason, "Track Maintenance");
  }

  // FillNameList fails when the stored name is not among the offered tracks; for a new permit,
  // nothing is written even then.
  if (!FillNameList(fields_.Track, TerritoryTrackNames(store_), FieldText(permit.TrackName)) && slot_ >= 0) {
    // The track has gone from the territory: the definition forgets it at once.
    SetFieldText(permit.TrackName, "");
    store_.UpdatePermitData(slot_, permit);
  }

  ShowStoredText(fields_.From, MinuteText(permit.StartMinutes));
  ShowStoredText(fields_.To, MinuteText(permit.EndMinutes));
  const DayFlags days = DaysOf(permit);
  // A day box is ticked only for a flag of exactly 1.
  for (size_t day = 0; day < days.size(); ++day) days_[day]->setChecked(days[day] == 1);
  ShowStoredText(fields_.Requestor, RecordText(permit.Requestor));
  ShowStoredText(fields_.Reason, RecordText(permit.Reason));
}

void TPermitInfo::accept() {
  // Room for a new permit is checked before any field, so a full table keeps the dialog open with
  // only this message.
  if (slot_ < 0 && store_.FindFreePermitData(0) < 0) {
    store_.ShowMessage(QString::asprintf("The maximum number of %d block permits (track & time) has been reached.  "
                                         "You cannot create another block permit until you delete one.",
                                         kMaxPermitData)
                           .toStdString(),
                       MessageIcon::Error);
    return;
  }
  // A new definition starts clean: nothing of a deleted one that held the slot carries over.
  PermitData permit = slot_ >= 0 ? store_.GetPermitData(slot_) : PermitData{};

  // An index of -1 means no track is chosen.
  if (fields_.Track->currentIndex() < 0) {
    store_.ShowMessage("You must assign a track name to the block permit (track & time).", MessageIcon::Error);
    fields_.Track->setFocus();
    return;
  }
  SetFieldText(permit.TrackName, RecordBytes(fields_.Track->currentText()));
  // Both times are checked before either is read.
  if (!FieldChecks()
           .Add(fields_.From, TimeFieldCheck(store_, "From Time"))
           .Add(fields_.To, TimeFieldCheck(store_, "To Time"))
           .Run()) {
    return;
  }
  permit.StartMinutes = static_cast<int16_t>(store_.GetTimeField(fields_.From->text().toStdString(), ""));
  permit.EndMinutes = static_cast<int16_t>(store_.GetTimeField(fields_.To->text().toStdString(), ""));
  // All of this changes only the local copy, so any return before UpdatePermitData leaves the
  // stored permit as it was.
  permit.InUse = 1;
  const DayFlags days = CheckedDays(days_);
  // With no day set, the focus goes to the first day box.
  if (std::none_of(days.begin(), days.end(), [](uint8_t day) { return day != 0; })) {
    store_.ShowMessage("You must schedule the block permit (track & time) for one day during the week.",
                       MessageIcon::Error);
    days_[0]->setFocus();
    return;
  }
  SetDays(permit, days);
  // A character the record cannot hold is refused before anything is kept.
  if (!FieldChecks()
           .Add(fields_.Requestor, RecordTextCheck(store_, "Requestor", kPermitTextChars))
           .Add(fields_.Reason, RecordTextCheck(store_, "Reason", kPermitTextChars))
           .Run()) {
    return;
  }
  // A text left as shown keeps the stored one: the reason holds 30 characters, 20 are typed.
  if (slot_ < 0 || TextEdited(fields_.Requestor))
    SetFieldText(permit.Requestor, RecordBytes(fields_.Requestor->text()));
  // A new permit always takes both texts, edited or not, since it has no stored text to keep.
  if (slot_ < 0 || TextEdited(fields_.Reason)) SetFieldText(permit.Reason, RecordBytes(fields_.Reason->text()));

  // The free slot is claimed only now, after every check has passed.
  if (slot_ < 0) slot_ = store_.FindFreePermitData(1);
  // The edit tables are backed up only when a write follows, and before that write.
  store_.BackupEditTables();
  store_.UpdatePermitData(slot_, permit);
  // The dialog closes only once the store holds the permit.
  QDialog::accept();
}
