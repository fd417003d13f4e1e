/*
 * Filtered, sortable lists of active block permits and active slow orders. TActiveList adds the
 * sort buttons, an "All" box and one box per state group; a change to any box or to the sort key
 * rebuilds the list. Each subclass's Fill asks Passes for the group of each row. Rows carry their
 * status slot, so a selection maps back to the stored record. TPermitActive also lets the user
 * authorize a selected permit by button, double-click or right-click. TSlowActive adds one speed
 * column per train type.
 */
#include "lists/active_lists.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "engine/engine.h"
#include "lists/slow_list.h"
#include "lists/track_time_lists.h"
#include "platform/program_texts.h"
#include "resources/permit_slow_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace {

// The OperatingMode value under which Authorize refuses to act.
constexpr int32_t kPlaybackMode = 2;

}  // namespace

TActiveList::TActiveList(Corvane3Data& store, list::FrameSpec spec, QWidget* parent)
    : TListFrame(store, std::move(spec), parent) {}

void TActiveList::AddFirstRowButtons() {
  connect(AddButton(res::IDC_LIST_SORT_TRACK, "Sort Track"), &QPushButton::clicked, this, &TActiveList::CmSortTrack);
  connect(AddButton(res::IDC_LIST_SORT_TIME, "Sort Time"), &QPushButton::clicked, this, &TActiveList::CmSortTime);
  AddSaveColumnWidthsButton();
  AddHelpButton();
}

void TActiveList::AddFilters(const std::vector<std::pair<int, QString>>& boxes) {
  // All starts ticked, so every row shows when the window opens.
  all_ = AddCheckBox(res::IDC_FILTER_ALL, "All");
  all_->setChecked(true);
  connect(all_, &QCheckBox::clicked, this, [this] { FilterClicked(all_); });
  for (const auto& [id, text] : boxes) {
    QCheckBox* box = AddCheckBox(id, text);
    // The order of the boxes gives their group numbers: the first box passed is group 0, the next
    // group 1, and so on. Passes indexes states_ by these numbers.
    states_.push_back(box);
    connect(box, &QCheckBox::clicked, this, [this, box] { FilterClicked(box); });
  }
}

void TActiveList::FilterClicked(QCheckBox* box) {
  // Ticking All clears every state box. Unticking All with no state box ticked makes Passes reject
  // every row, which empties the list.
  if (box == all_) {
    if (all_->isChecked()) {
      for (QCheckBox* state : states_) state->setChecked(false);
    }
  } else if (std::any_of(states_.begin(), states_.end(), [](QCheckBox* state) { return state->isChecked(); })) {
    all_->setChecked(false);
  }
  ListBuild();
}

bool TActiveList::Passes(int group) const {
  if (all_->isChecked()) return true;
  // A group of -1, or one past the boxes, shows only while All is ticked.
  return group >= 0 && group < static_cast<int>(states_.size()) && states_[static_cast<size_t>(group)]->isChecked();
}

std::vector<QCheckBox*> TActiveList::Filters() const {
  // All comes first, then the state boxes in the order they were added.
  std::vector<QCheckBox*> boxes{all_};
  boxes.insert(boxes.end(), states_.begin(), states_.end());
  return boxes;
}

void TActiveList::ChangeSort(SortKey key) {
  // Choosing the current key again returns without a rebuild.
  if (sortKey_ == key) return;
  sortKey_ = key;
  ListBuild();
}

// ------------------------------------------------------------------------------------------ permits

namespace {

// The filter box that takes a permit state: "Pending" 0, 1 and 3; "Authorized" 2; "Active" 4.
int PermitGroup(int16_t state) {
  // The returned numbers index the boxes in the order the constructor adds them: Pending,
  // Authorized, Active. States not listed give -1.
  switch (state) {
    case kPermitAwaiting:
    case kPermitAuthorized:
    case kPermitScheduled:
      return 0;
    case kPermitPending:
      return 1;
    case kPermitActive:
      return 2;
    default:
      return -1;
  }
}

// A state not listed here shows an empty status cell.
QString PermitStatusText(int16_t state) {
  switch (state) {
    case kPermitAwaiting:
    case kPermitScheduled:
      return "Pending";
    case kPermitAuthorized:
    case kPermitPending:
      return "Authorized";
    case kPermitActive:
      return "Active";
    default:
      return {};
  }
}

const char* const kNoPermitSelected =
    "A block permit has not be selected.  Select a block permit by placing the mouse pointer on the block permit "
    "number and then click the mouse left or right button.";
const char* const kManyPermitsSelected =
    "More than one block permit has been selected.  Please select only one block permit.";

}  // namespace

TPermitActive::TPermitActive(Corvane3Data& store, Engine& engine, QWidget* parent)
    : TActiveList(store,
                  list::FrameSpec{"TTPermit",
                                  "Active Block Permit (T&T) List",
                                  12,
                                  16,
                                  {{"Number", Qt::AlignLeft},
                                   {"Status", Qt::AlignLeft},
                                   {"Track Name", Qt::AlignLeft},
                                   {"From Time", Qt::AlignHCenter},
                                   {"To Time", Qt::AlignHCenter},
                                   {"Time Still Needed", Qt::AlignRight},
                                   {"Requestor", Qt::AlignLeft},
                                   {"Reason", Qt::AlignLeft}},
                                  "active block permits",
                                  /*KeepsSelection=*/false},
                  parent),
      engine_(engine) {
  connect(AddButton(res::IDC_LIST_AUTHORIZE, "Authorize"), &QPushButton::clicked, this, &TPermitActive::Authorize);
  AddFirstRowButtons();
  AddFilters({{res::IDC_FILTER_PENDING, "Pending"},
              {res::IDC_FILTER_AUTHORIZED, "Authorized"},
              {res::IDC_FILTER_ACTIVE, "Active"}});
  // Double-click and right-click reach the same Authorize as the button.
  connect(List(), &QTableView::doubleClicked, this, [this] { Authorize(); });
  List()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(List(), &QWidget::customContextMenuRequested, this, &TPermitActive::RightClicked);
}

std::vector<list::Row> TPermitActive::Fill() {
  std::vector<SortEntry> entries;
  // Every slot is scanned. Free slots and those whose group is filtered out are skipped. The sort
  // key is the permit's track name and its start time.
  for (int slot = 0; slot < kMaxPermitStatus; ++slot) {
    const PermitStatus status = store_.GetPermitStatus(slot);
    if (status.InUse == 0 || !Passes(PermitGroup(status.State))) continue;
    entries.push_back({slot, FieldText(store_.GetPermitData(status.PermitIndex).TrackName), status.StartTime});
  }
  // The flag chooses track order while the Sort Track key is active, and time order otherwise.
  SortEntries(entries, Sort() == kByTrack);

  std::vector<list::Row> rows;
  for (const SortEntry& entry : entries) {
    // The status is read again, because each entry keeps only the slot, name and start time.
    const PermitStatus status = store_.GetPermitStatus(entry.Slot);
    const PermitData permit = store_.GetPermitData(status.PermitIndex);
    int span = permit.EndMinutes - permit.StartMinutes;
    // The span wraps past midnight: from 1380 to 60 gives -1320, plus 1440, which makes 120
    // minutes.
    if (span < 0) span += 1440;
    // What remains is the span less the granted minutes, never below 0: a span of 120 with 150
    // granted gives 0.
    const int32_t needed = std::max<int32_t>(0, span - status.MinutesGranted);
    rows.push_back(list::Row{entry.Slot,
                             {QString::number(status.PermitIndex), PermitStatusText(status.State),
                              RecordText(entry.Name), ClockTimeText(status.StartTime), ClockTimeText(status.EndTime),
                              QString::number(needed), RecordText(permit.Requestor), RecordText(permit.Reason)}});
  }
  return rows;
}

void TPermitActive::Authorize() {
  // Playback mode is refused before the selection is even looked at.
  if (store_.OperatingMode == kPlaybackMode) {
    store_.ShowMessage("You cannot authorize a block permit while you are in playback mode.", MessageIcon::Error);
    List()->setFocus();
    return;
  }
  // A negative slot means no single row was chosen. SelectedRecord is handed the message for each
  // of those two cases.
  const int slot = SelectedRecord(kNoPermitSelected, kManyPermitsSelected);
  if (slot < 0) return;
  const int16_t state = store_.GetPermitStatus(slot).State;
  // Only permits outside these three states reach the engine. An active permit gets its own
  // message.
  if (state == kPermitAuthorized || state == kPermitPending || state == kPermitActive) {
    store_.ShowMessage(state == kPermitActive ? "The block permit selected is currently active."
                                              : "The block permit selected is already authorized.",
                       MessageIcon::Error);
    List()->setFocus();
    return;
  }
  engine_.AuthorizeBlockPermit(slot, 0);
}

void TPermitActive::RightClicked() {
  // The press has already selected the row under the pointer; exactly one row authorizes it.
  const auto rows = List()->selectionModel()->selectedRows();
  // Several selected rows are reported before the empty case is checked.
  if (rows.size() > 1) {
    store_.ShowMessage(kManyPermitsSelected, MessageIcon::Error);
    List()->setFocus();
    return;
  }
  if (rows.isEmpty()) {
    store_.ShowMessage(kNoPermitSelected, MessageIcon::Error);
    List()->setFocus();
    return;
  }
  // Authorize checks the playback mode and the selection again through SelectedRecord.
  Authorize();
}

// ------------------------------------------------------------------------------------------ slow orders

namespace {

std::vector<list::Column> SlowActiveColumns() {
  // These six columns are fixed; SlowOrderColumns appends the speed columns after them.
  return {{"Number", Qt::AlignRight},      {"Status", Qt::AlignRight},      {"Track/Block/Switch Name", Qt::AlignLeft},
          {"Permanent", Qt::AlignHCenter}, {"From Time", Qt::AlignHCenter}, {"To Time", Qt::AlignHCenter}};
}

}  // namespace

TSlowActive::TSlowActive(Corvane3Data& store, QWidget* parent)
    : TActiveList(store,
                  // The speed columns are those of the train types in use when the window opens.
                  list::FrameSpec{"TTSlow", "Active Slow Order List", 13, 17,
                                  SlowOrderColumns(store, SlowActiveColumns(), TrainTypesInUse(store)),
                                  "active slow orders", /*KeepsSelection=*/false},
                  parent),
      types_(TrainTypesInUse(store)) {
  AddFirstRowButtons();
  AddFilters({{res::IDC_FILTER_PENDING, "Pending"}, {res::IDC_FILTER_ACTIVE, "Active"}});
}

std::vector<list::Row> TSlowActive::Fill() {
  std::vector<SortEntry> entries;
  for (int slot = 0; slot < kMaxSlowStatus; ++slot) {
    const SlowStatus status = store_.GetSlowStatus(slot);
    // InForce 0 falls in the Pending box (group 0) and 1 in the Active box (group 1). Any other
    // value gives -1 and shows only under All.
    if (status.InUse == 0 || !Passes(status.InForce == 0 ? 0 : status.InForce == 1 ? 1 : -1)) continue;
    entries.push_back({slot, FieldText(store_.GetSlowData(status.SlowIndex).Location), status.StartTime});
  }
  SortEntries(entries, Sort() == kByTrack);

  std::vector<list::Row> rows;
  for (const SortEntry& entry : entries) {
    const SlowStatus status = store_.GetSlowStatus(entry.Slot);
    const SlowData order = store_.GetSlowData(status.SlowIndex);
    list::Row row{entry.Slot,
                  {QString::number(status.SlowIndex), status.InForce == 1 ? "Active" : "Pending",
                   RecordText(entry.Name), order.Permanent == 1 ? "Yes" : "No", ClockTimeText(status.StartTime),
                   status.EndTime == -1 ? QString("Permanent") : ClockTimeText(status.EndTime)}};
    // One speed text is appended per kept train type, after the six fixed cells.
    for (QString& speed : SlowSpeedTexts(order, types_)) row.Texts.push_back(std::move(speed));
    rows.push_back(std::move(row));
  }
  return rows;
}
