/*
 * The slow order list window and the dialog that edits one order. TTSlow rebuilds its rows from
 * every in-use record in the store. Each row has six fixed columns, then a left and a right speed
 * column for each train type in use, and the printout is built from the chosen records. TSlowInfo
 * fills its controls from the store's blocks, switches, tracks and train types, then loads one
 * order (or defaults for a new one) in SetupWindow. Its accept checks each field in turn and
 * writes the order back only when all pass. Speeds live in two arrays inside SlowData, which are
 * copied in and out by byte offset.
 */
#include "lists/slow_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dialogs/dialog_kit.h"
#include "lists/printouts.h"
#include "lists/track_time_lists.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/permit_slow_ids.h"
#include "store/fixed_text.h"

namespace {

constexpr int kNameChars = 20;
constexpr int kSpeedDigits = 3;

// Copies a whole SlowSpeeds worth of bytes from offset, so the record must hold a full array
// there; LeftSpeeds and RightSpeeds pass the offsets of SpeedsFirst and SpeedsSecond.
SlowSpeeds SpeedsAt(const SlowData& order, size_t offset) {
  SlowSpeeds speeds;
  std::memcpy(speeds.data(), reinterpret_cast<const char*>(&order) + offset, sizeof speeds);
  return speeds;
}

void SetSpeedsAt(SlowData& order, size_t offset, const SlowSpeeds& speeds) {
  std::memcpy(reinterpret_cast<char*>(&order) + offset, speeds.data(), sizeof speeds);
}

// A speed of -1 marks a train type with no slow speed, and it is shown blank.
QString SpeedText(int16_t speed) { return speed == -1 ? QString() : QString::number(speed); }

DefinitionListTexts SlowTexts() {
  DefinitionListTexts t;
  t.Capacity = kMaxSlowData;
  t.TableFull = "The maximum of %d slow orders have been assigned.  You will have delete a slow order to add another.";
  t.EditNone = t.DeleteNone =
      "A slow order has not be selected.  Select a slow order by placing the mouse pointer on the name and then click "
      "the mouse left or right button.";
  t.EditMany = t.DeleteMany = t.PopupMany =
      "More than one slow order has been selected.  Please select only one slow order.";
  t.PopupNone =
      "A slow order has not be selected.  Select a slow order placing the mouse pointer on the slow order and then "
      "click the left mouse button.";
  return t;
}

// The columns every row starts with; SlowOrderColumns appends the speed columns after them.
std::vector<list::Column> FixedColumns() {
  return {{"Number", Qt::AlignRight},      {"Track/Block/Switch Name", Qt::AlignLeft},
          {"Permanent", Qt::AlignHCenter}, {"From Time", Qt::AlignHCenter},
          {"To Time", Qt::AlignHCenter},   {"Days of the Week", Qt::AlignLeft}};
}

}  // namespace

SlowSpeeds LeftSpeeds(const SlowData& order) { return SpeedsAt(order, offsetof(SlowData, SpeedsFirst)); }
SlowSpeeds RightSpeeds(const SlowData& order) { return SpeedsAt(order, offsetof(SlowData, SpeedsSecond)); }

// Indices in ascending order of the types whose InUse is nonzero. Columns, row texts and printed
// lines all follow this order.
std::vector<int> TrainTypesInUse(const Corvane3Data& store) {
  std::vector<int> types;
  for (int type = 0; type < kMaxTrainTypes; ++type) {
    if (store.GetTrainType(type).InUse != 0) types.push_back(type);
  }
  return types;
}

// Two columns per type, left then right: a type named "Freight" gives "Freight(Left)" and
// "Freight(Right)".
std::vector<list::Column> SlowOrderColumns(const Corvane3Data& store, std::vector<list::Column> columns,
                                           const std::vector<int>& types) {
  for (const int type : types) {
    const QString name = RecordText(store.GetTrainType(type).Name);
    columns.push_back({name + "(Left)", Qt::AlignRight});
    columns.push_back({name + "(Right)", Qt::AlignRight});
  }
  return columns;
}

// Two texts per type in the same order as SlowOrderColumns appends its columns. The texts line up
// with the headings only when both are given the same types list.
std::vector<QString> SlowSpeedTexts(const SlowData& order, const std::vector<int>& types) {
  const SlowSpeeds left = LeftSpeeds(order);
  const SlowSpeeds right = RightSpeeds(order);
  std::vector<QString> texts;
  for (const int type : types) {
    texts.push_back(SpeedText(left[static_cast<size_t>(type)]));
    texts.push_back(SpeedText(right[static_cast<size_t>(type)]));
  }
  return texts;
}

TTSlow::TTSlow(Corvane3Data& store, QWidget* parent)
    : TDefinitionList(store,
                      list::FrameSpec{"TTSlow", "Slow Orders", 5, 9, FixedColumns(), "slow order window",
                                      /*KeepsSelection=*/true},
                      SlowTexts(), parent) {}

// accept treats a negative result from the store's free-slot search as a full table.
int TTSlow::FindFree() { return store_.FindFreeSlowData(0); }

void TTSlow::Free(int slot) { store_.FreeSlowData(slot); }

// The chosen records, cut to kMaxSlowData and closed by -1 when fewer, as the printout's order
// list.
std::unique_ptr<TPrintout> TTSlow::MakePrintout(const std::vector<int32_t>& records) {
  return std::make_unique<TTPrintSlow>(store_, OrderListOf(records, kMaxSlowData));
}

bool TTSlow::RunDialog(int slot, QWidget* owner) {
  TSlowInfo dialog(owner, store_, slot);
  return RunWithFrameHidden(this, dialog);
}

// The types are read once and used for both the columns and every row, so each row has exactly as
// many texts as there are columns.
std::vector<list::Row> TTSlow::Fill() {
  // The train types may have changed since the last rebuild: the columns are made anew each time.
  const std::vector<int> types = TrainTypesInUse(store_);
  SetColumns(SlowOrderColumns(store_, FixedColumns(), types));

  std::vector<SortEntry> entries;
  for (int slot = 0; slot < kMaxSlowData; ++slot) {
    const SlowData order = store_.GetSlowData(slot);
    if (order.InUse != 0) entries.push_back({slot, FieldText(order.Location), order.StartMinutes});
  }
  // The entries carry the slot, the location name and the start minutes for SortEntries to order
  // them by.
  SortEntries(entries, Sort() == kByTrack);

  std::vector<list::Row> rows;
  for (const SortEntry& entry : entries) {
    const SlowData order = store_.GetSlowData(entry.Slot);
    const bool permanent = order.Permanent == 1;
    // A permanent order shows blank times and all seven days, whatever days its record holds.
    list::Row row{
        entry.Slot,
        {QString::number(entry.Slot), RecordText(entry.Name), permanent ? "Yes" : "No",
         permanent ? QString() : MinuteText(order.StartMinutes), permanent ? QString() : MinuteText(order.EndMinutes),
         permanent ? QString("SuMoTuWeThFrSa") : DaysText(DaysOf(order))}};
    for (QString& speed : SlowSpeedTexts(order, types)) row.Texts.push_back(std::move(speed));
    rows.push_back(std::move(row));
  }
  return rows;
}

// A negative slot means a new order: the number field stays empty and no record is read until
// accept.
TSlowInfo::TSlowInfo(QWidget* parent, Corvane3Data& store, int slot) : QDialog(parent), store_(store), slot_(slot) {
  setWindowTitle("Slow Order Data");
  setModal(true);

  name_ = new QComboBox(this);
  SetControlId(name_, res::IDC_SLOW_NAME);
  name_->setEditable(false);
  permanent_ = new QCheckBox("Permanent", this);
  SetControlId(permanent_, res::IDC_SLOW_PERMANENT);
  from_ = MakeTimeField(this, res::IDC_DEF_FROM_TIME, "");
  to_ = MakeTimeField(this, res::IDC_DEF_TO_TIME, "");

  auto* form = new QFormLayout;
  form->addRow("Number", MakeReadOnlyField(this, res::IDC_DEF_NUMBER, slot >= 0 ? QString::number(slot) : "", 5));
  form->addRow("Track/block/switch name", name_);
  form->addRow(permanent_);
  form->addRow("From time", from_);
  form->addRow("To time", to_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);

  auto* heading = new QLabel(this);
  SetControlId(heading, res::IDC_SLOW_HEADING);
  layout->addWidget(heading);
  // Types 0-4 on the left, 5-9 on the right: a label, a LEFT and a RIGHT field each.
  auto* grid = new QGridLayout;
  // Header row: group 0 puts its three titles in columns 0-2, group 1 in columns 3-5.
  for (int group = 0; group < 2; ++group) {
    const char* titles[3] = {"TRAIN TYPE", "LEFT", "RIGHT"};
    for (int i = 0; i < 3; ++i) {
      auto* title = new QLabel(titles[i], this);
      SetControlId(title, res::IDC_SLOW_GROUP_HEADINGS[group][i]);
      grid->addWidget(title, 0, group * 3 + i);
    }
  }
  // Type 7 goes to row 1 + 7 % 5 = 3 and column (7 / 5) * 3 = 3, with its LEFT and RIGHT fields in
  // columns 4 and 5.
  for (int type = 0; type < kMaxTrainTypes; ++type) {
    const int row = 1 + type % 5;
    const int column = (type / 5) * 3;
    auto* label = new QLabel(this);
    SetControlId(label, res::IDC_SLOW_TYPE_LABELS[type]);
    left_[type] = MakeNumberField(this, res::IDC_SLOW_LEFT_SPEEDS[type], "", kSpeedDigits);
    right_[type] = MakeNumberField(this, res::IDC_SLOW_RIGHT_SPEEDS[type], "", kSpeedDigits);
    left_[type]->setAlignment(Qt::AlignRight);
    right_[type]->setAlignment(Qt::AlignRight);
    grid->addWidget(label, row, column);
    grid->addWidget(left_[type], row, column + 1);
    grid->addWidget(right_[type], row, column + 2);
  }
  layout->addLayout(grid);
  days_ = MakeDayBoxes(this, layout);

  AddOkCancelHelp(this, layout, store_, "slow order dialog");
  SetupWindow();
}

void TSlowInfo::SetupWindow() {
  SlowData order{};
  if (slot_ >= 0) {
    order = store_.GetSlowData(slot_);
  } else {
    // A new order starts with no times, no speeds and every day set; SlowData{} alone would give
    // speeds of 0.
    order.StartMinutes = order.EndMinutes = -1;
    SlowSpeeds none;
    none.fill(-1);
    SetSpeedsAt(order, offsetof(SlowData, SpeedsFirst), none);
    SetSpeedsAt(order, offsetof(SlowData, SpeedsSecond), none);
    SetDays(order, DayFlags{1, 1, 1, 1, 1, 1, 1});
  }

  // The choices come in this order: in-use blocks that are not pass-through, as "Block 0012"; then
  // in-use switches; then tracks.
  QStringList entries;
  for (int block = 0; block < kMaxBlocks; ++block) {
    const BlockData data = store_.GetBlockData(block);
    if (data.InUse != 0 && data.PassThrough != 1) entries << QString::asprintf("Block %04d", block);
  }
  for (int item = 0; item < kMaxSwitches; ++item) {
    if (store_.GetSwitchData(item).InUse != 0) entries << QString::asprintf("Switch %04d", item);
  }
  for (const QString& track : TerritoryTrackNames(store_)) {
    const QString entry = "Track " + track;
    // A name that the order's field cannot hold whole would never match its track again.
    if (entry.size() <= kNameChars) entries << entry;
  }
  if (!FillNameList(name_, entries, FieldText(order.Location)) && slot_ >= 0) {
    // The block, switch or track has gone from the territory: the order forgets it at once.
    SetFieldText(order.Location, "");
    store_.UpdateSlowData(slot_, order);
  }

  permanent_->setChecked(order.Permanent == 1);
  ShowStoredText(from_, MinuteText(order.StartMinutes));
  ShowStoredText(to_, MinuteText(order.EndMinutes));
  // Units 1 gives MPH; any other value gives KPH.
  const bool miles = store_.GetTerritoryOptions().Units == 1;
  FindControl<QLabel>(this, res::IDC_SLOW_HEADING)->setText(QString("SLOW ORDER SPEEDS ") + (miles ? "MPH" : "KPH"));

  const SlowSpeeds left = LeftSpeeds(order);
  const SlowSpeeds right = RightSpeeds(order);
  // A type not in use shows a blank label and blank fields, even when the record holds speeds for
  // it. accept skips such types, so those stored speeds stay as they are.
  for (int type = 0; type < kMaxTrainTypes; ++type) {
    const TrainType train = store_.GetTrainType(type);
    const bool used = train.InUse != 0;
    FindControl<QLabel>(this, res::IDC_SLOW_TYPE_LABELS[type])->setText(used ? RecordText(train.Name) : QString());
    ShowStoredText(left_[type], used ? SpeedText(left[type]) : QString());
    ShowStoredText(right_[type], used ? SpeedText(right[type]) : QString());
  }
  const DayFlags days = DaysOf(order);
  for (size_t day = 0; day < days.size(); ++day) days_[day]->setChecked(days[day] == 1);
}

// Each failed check shows a message and returns: the dialog stays open, and the store is unchanged
// by accept.
void TSlowInfo::accept() {
  // For a new order, a full table is reported before any field is checked.
  if (slot_ < 0 && store_.FindFreeSlowData(0) < 0) {
    store_.ShowMessage(QString::asprintf("The maximum number of slow orders (%d) has been reached.  You cannot create "
                                         "another slow order until you delete one.",
                                         kMaxSlowData)
                           .toStdString(),
                       MessageIcon::Error);
    return;
  }
  // A new order starts clean: nothing of a deleted one that held the slot carries over.
  SlowData order = slot_ >= 0 ? store_.GetSlowData(slot_) : SlowData{};

  if (name_->currentIndex() < 0) {
    store_.ShowMessage("You must assign a track/block/switch to the slow order.", MessageIcon::Error);
    name_->setFocus();
    return;
  }
  SetFieldText(order.Location, RecordBytes(name_->currentText()));

  // A permanent order keeps no times: both become -1, and the time fields are not checked.
  if (permanent_->isChecked()) {
    order.Permanent = 1;
    order.StartMinutes = order.EndMinutes = -1;
  } else {
    order.Permanent = 0;
    if (!FieldChecks()
             .Add(from_, TimeFieldCheck(store_, "From Time"))
             .Add(to_, TimeFieldCheck(store_, "To Time"))
             .Run()) {
      return;
    }
    // The store's time value is narrowed to the record's 16-bit field.
    order.StartMinutes = static_cast<int16_t>(store_.GetTimeField(from_->text().toStdString(), ""));
    order.EndMinutes = static_cast<int16_t>(store_.GetTimeField(to_->text().toStdString(), ""));
  }

  // Speeds of types not in use, and fields left as shown, keep what the order holds.
  SlowSpeeds left = LeftSpeeds(order);
  SlowSpeeds right = RightSpeeds(order);
  // A new order's arrays come from a zeroed SlowData; without -1 here, every blank speed would be
  // stored as 0.
  if (slot_ < 0) {
    left.fill(-1);
    right.fill(-1);
  }
  FieldChecks speeds;
  for (int type = 0; type < kMaxTrainTypes; ++type) {
    if (store_.GetTrainType(type).InUse == 0) continue;
    // Each check is paired with the element of the local array it writes through its pointer. The
    // arrays outlive speeds.Run(), which runs the checks.
    for (const auto& pair : {std::pair{left_[type], &left[type]}, std::pair{right_[type], &right[type]}}) {
      int16_t* speed = pair.second;
      const QLineEdit* field = pair.first;
      speeds.Add(pair.first, [this, speed, field](const QString& text) {
        if (!TextEdited(field)) return true;
        if (text.isEmpty()) {
          *speed = -1;
          return true;
        }
        // atoi reads leading digits only: "abc" gives 0 and is refused, while "45mph" gives 45.
        const int value = std::atoi(text.toStdString().c_str());
        if (value < 1) {
          store_.ShowMessage("You must assign a speed greater than 0.", MessageIcon::Error);
          return false;
        }
        *speed = static_cast<int16_t>(value);
        return true;
      });
    }
  }
  // One refused speed stops everything before the arrays are copied into the order.
  if (!speeds.Run()) return;
  SetSpeedsAt(order, offsetof(SlowData, SpeedsFirst), left);
  SetSpeedsAt(order, offsetof(SlowData, SpeedsSecond), right);

  order.InUse = 1;
  const DayFlags days = CheckedDays(days_);
  // All seven boxes unchecked is refused: at least one day is needed.
  if (std::none_of(days.begin(), days.end(), [](uint8_t day) { return day != 0; })) {
    store_.ShowMessage("You must schedule the slow order for one day during the week.", MessageIcon::Error);
    days_[0]->setFocus();
    return;
  }
  SetDays(order, days);

  // A new order's slot is taken only now, after every check has passed. The backup is made before
  // the update, so it holds the tables as they were before this order was written.
  if (slot_ < 0) slot_ = store_.FindFreeSlowData(1);
  store_.BackupEditTables();
  store_.UpdateSlowData(slot_, order);
  QDialog::accept();
}
