/*
 * Builds the start time list and the read-only display of one start time. Fill scans every start
 * slot twice. The first pass finds how many train columns to show. The second pass normalises each
 * start in use, writes it back to the store and collects it, ordered by its start minutes. Edit
 * takes the single selected row's slot, opens TStartInfo over the list and rebuilds the list when
 * the dialog ends with OK. In TStartInfo each train is one tab-separated line that
 * ShowSelectedEntry splits back into the entry fields, so the two must keep the same field order.
 */
#include "lists/start_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "dialogs/dialog_kit.h"
#include "lists/list_commands.h"
#include "lists/list_text.h"
#include "platform/controls.h"
#include "resources/territory_list_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/start_entries.h"

namespace {

// Passed to ActOnSelectedRow for the case where no row is selected when View is used.
constexpr const char* kNoneSelected =
    "A start time has not be selected.  Select a start time by placing the mouse pointer on the name and then "
    "click the mouse left or right button.";
constexpr const char* kMoreThanOne = "More than one start time has been selected.  Please select only one start time.";
// The number of columns before the train columns in StartColumns; Fill uses it as the offset of
// the first train column when hiding columns.
constexpr int kFixedColumns = 5;
// Indexed like StartTime::Days, with position 0 as Sunday.
constexpr const char* kDayNames[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

using start_entries::Entry;
using start_entries::EntryAt;
using start_entries::kNoTrain;

// Minutes of the day as HH:MM; for example 545 gives 9 and 5, shown as "09:05". Callers leave out
// an end time of -1 rather than passing it here.
QString TimeText(int minutes) { return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60); }

// Zero is Left and any other value is Right.
QString DirectionText(uint8_t direction) { return direction == 0 ? "Left" : "Right"; }

// "%s-%d": the train's ID and its slot.
QString TrainReference(Corvane3Data& store, uint16_t train) {
  // A train number at or beyond kMaxTrains keeps its number but gets an empty ID, so the result
  // starts with the dash; for example train 3 with ID X12 gives "X12-3".
  const QString id = train < kMaxTrains ? ListText(FieldText(store.GetTrainData(train).TrainId)) : QString();
  return QString("%1-%2").arg(id).arg(train);
}

// The order here must match the order of row.Texts in Fill: five fixed columns, then one column
// per train position.
std::vector<list::Column> StartColumns() {
  std::vector<list::Column> columns{{"Start Time", Qt::AlignLeft},
                                    {"Start Day", Qt::AlignLeft},
                                    {"End", Qt::AlignHCenter},
                                    {"End Time", Qt::AlignLeft},
                                    {"After (days)", Qt::AlignRight}};
  for (int k = 0; k < kStartTimeTrains; ++k) columns.push_back({"Train/Block/Direction", Qt::AlignLeft});
  return columns;
}

}  // namespace

TTStart::TTStart(Corvane3Data& store, QWidget* parent)
    : TListFrame(store,
                 list::FrameSpec{"TTStart", "Start Times", 7, 11, StartColumns(), "start times window",
                                 /*KeepsSelection=*/true},
                 parent) {
  connect(AddButton(res::CM_LIST_EDIT, "View"), &QPushButton::clicked, this, &TTStart::Edit);
  AddSaveColumnWidthsButton();
  AddHelpButton();
  OnListRightClick(*this, [this] { Edit(); });
  OnListDoubleClick(*this, [this] { Edit(); });
}

std::vector<list::Row> TTStart::Fill() {
  // The entry columns are counted before the entries are put in order: the highest position used.
  int columns = 1;
  // First pass: only start times in use count.
  for (int slot = 0; slot < kMaxStartTimes; ++slot) {
    const StartTime start = store_.GetStartTime(slot);
    if (start.InUse == 0) continue;
    for (int k = 0; k < kStartTimeTrains; ++k) {
      // The count is the highest position holding a train plus one, not the number of trains; a
      // start whose only train is at position 3 makes 4 columns. With no trains at all, one column
      // stays.
      if (start.TrainIndex[k] != kNoTrain) columns = std::max(columns, k + 1);
    }
  }
  entryColumns_ = columns;
  // Train columns past the count are hidden, so the five fixed columns are never touched.
  for (int k = 0; k < kStartTimeTrains; ++k) List()->setColumnHidden(kFixedColumns + k, k >= columns);

  std::vector<std::pair<int, StartTime>> listed;
  for (int slot = 0; slot < kMaxStartTimes; ++slot) {
    StartTime start = store_.GetStartTime(slot);
    if (start.InUse == 0) continue;
    // Each rebuild writes the normalised entries back to the store, so filling the list also
    // changes stored start times.
    NormaliseStartEntries(start);
    store_.UpdateStartTime(slot, start);
    listed.emplace_back(slot, start);
  }
  // Rows are ordered by Word1, the start minutes shown in the first column.
  SortKeepingOrder(listed, [](const auto& a, const auto& b) { return a.second.Word1 < b.second.Word1; });

  std::vector<list::Row> rows;
  for (const auto& [slot, start] : listed) {
    const int16_t minutes = start.Word1;
    // A nonzero Byte462 means the start has an end; without it the end time and day count are
    // shown empty.
    const bool ends = start.Byte462 != 0;
    const int16_t endMinutes = start.Word460;
    const int16_t afterDays = start.Word463;
    QString days;
    // The day flags are joined in week order; flags set for Monday, Wednesday and Friday give
    // "MoWeFr".
    for (int day = 0; day < 7; ++day) {
      if (start.Days[day] != 0) days += kDayNames[day];
    }
    list::Row row;
    // The record is the store slot, not the row's position after sorting, so Edit reaches the
    // right start time.
    row.Record = slot;
    row.Texts = {TimeText(minutes), days, YesNo(ends), ends && endMinutes != -1 ? TimeText(endMinutes) : QString(),
                 ends ? QString::number(afterDays) : QString()};
    // Only as many train texts as visible columns are made; positions past the count hold no train
    // after the first pass.
    for (int k = 0; k < columns; ++k) {
      const Entry entry = EntryAt(start, k);
      // For example train 3 with ID X12, block 7 and direction 1 reads "X12-3/0007/Right". The
      // block is cast to int16_t, so a stored value above 32767 prints as negative.
      row.Texts.push_back(entry.Train == kNoTrain
                              ? QString()
                              : QString::asprintf("%s/%04d/%s", qPrintable(TrainReference(store_, entry.Train)),
                                                  static_cast<int16_t>(entry.Block),
                                                  qPrintable(DirectionText(entry.Direction))));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void TTStart::Edit() {
  // The lambda runs only when exactly one row is selected; otherwise the matching message is
  // shown. Its argument is the row's Record, the store slot.
  ActOnSelectedRow(*this, store_, "TTStart::Edit", kNoneSelected, kMoreThanOne, [this](int32_t slot) {
    TStartInfo display(parentWidget(), store_, store_.GetStartTime(slot));
    // The list is rebuilt only after OK. Cancel leaves it as it was.
    if (RunOverList(*this, display) == QDialog::Accepted) ListBuild();
  });
}

TStartInfo::TStartInfo(QWidget* parent, Corvane3Data& store, const StartTime& start) : QDialog(parent), store_(store) {
  SetControlId(this, res::IDD_START_INFO);
  setWindowTitle("Start Time Data");
  setModal(true);
  // These fields are read the same way Fill reads them, so the dialog and the list row agree.
  const bool ends = start.Byte462 != 0;
  const int16_t endMinutes = start.Word460;
  const int16_t afterDays = start.Word463;

  auto* form = new QFormLayout;
  form->addRow("Start time", MakeTimeField(this, res::IDC_START_TIME, TimeText(start.Word1)));
  auto* days = new QGridLayout;
  constexpr const char* kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int day = 0; day < 7; ++day) {
    auto* box = new QCheckBox(kDays[day], this);
    SetControlId(box, res::IDC_START_SUNDAY + day);
    // A box is checked only when its flag is exactly 1.
    box->setChecked(start.Days[day] == 1);
    // Four boxes per row: Sunday to Wednesday on the first row, Thursday to Saturday on the
    // second.
    days->addWidget(box, day / 4, day % 4);
  }
  form->addRow("Scheduled for:", days);
  auto* noEnd = new QCheckBox("No end time", this);
  SetControlId(noEnd, res::IDC_START_NO_END);
  noEnd->setChecked(!ends);
  form->addRow(noEnd);
  form->addRow("End time", MakeTimeField(this, res::IDC_START_END_TIME,
                                         ends && endMinutes != -1 ? TimeText(endMinutes) : QString()));
  form->addRow("after",
               MakeNumberField(this, res::IDC_START_END_DAYS, ends ? QString::number(afterDays) : QString(), 2));

  auto* trains = new QListWidget(this);
  SetControlId(trains, res::IDC_START_TRAINS);
  for (int k = 0; k < kStartTimeTrains; ++k) {
    const Entry entry = EntryAt(start, k);
    if (entry.Train == kNoTrain) continue;
    // Six tab-separated fields: reference, block, direction, crew time, work area, entry point.
    // ShowSelectedEntry maps them by position, so its ids table must follow any change here.
    trains->addItem(QString::asprintf("%s\t%04d\t%s\t%03d\t%d\t%d", qPrintable(TrainReference(store, entry.Train)),
                                      static_cast<int16_t>(entry.Block), qPrintable(DirectionText(entry.Direction)),
                                      entry.CrewTime, entry.WorkArea, entry.EntryPoint));
  }
  form->addRow("Train location at start time", trains);
  // These entry fields start empty and are filled only when a train line is chosen.
  form->addRow("Train", MakeTextField(this, res::IDC_START_TRAIN, "", 20));
  form->addRow("Start block", MakeTextField(this, res::IDC_START_BLOCK, "", 4));
  form->addRow("Crew time", MakeNumberField(this, res::IDC_START_CREW_TIME, "", 3));
  auto* left = new QRadioButton("Left", this);
  auto* right = new QRadioButton("Right", this);
  SetControlId(left, res::IDC_START_LEFT);
  SetControlId(right, res::IDC_START_RIGHT);
  (start.Bytes210[0] == 0 ? left : right)->setChecked(true);
  auto* direction = new QHBoxLayout;
  direction->addWidget(left);
  direction->addWidget(right);
  direction->addStretch();
  form->addRow("Start direction", direction);
  form->addRow("Start at work area", MakeNumberField(this, res::IDC_START_WORK_AREA, "", 2));
  form->addRow("Start at multiple entry point", MakeNumberField(this, res::IDC_START_ENTRY_POINT, "", 2));
  // Connected after every field exists, because ShowSelectedEntry looks the fields up by control
  // ID.
  connect(trains, &QListWidget::itemSelectionChanged, this, &TStartInfo::ShowSelectedEntry);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(DialogButtons(*this, false, [this] { ShowHelp(store_, "start times dialog"); }));
}

void TStartInfo::ShowSelectedEntry() {
  auto field = [this](int id) { return FindControl<QLineEdit>(this, id); };
  const QList<QListWidgetItem*> selected = FindControl<QListWidget>(this, res::IDC_START_TRAINS)->selectedItems();
  // With no selection the five text fields are cleared, but the direction buttons keep their
  // state.
  if (selected.isEmpty()) {
    for (int id : {res::IDC_START_TRAIN, res::IDC_START_BLOCK, res::IDC_START_CREW_TIME, res::IDC_START_WORK_AREA,
                   res::IDC_START_ENTRY_POINT}) {
      field(id)->clear();
    }
    return;
  }
  const QStringList fields = selected.front()->text().split('\t');
  auto* left = FindControl<QRadioButton>(this, res::IDC_START_LEFT);
  auto* right = FindControl<QRadioButton>(this, res::IDC_START_RIGHT);
  // A line with fewer than two fields clears the train and block fields and unchecks both
  // direction buttons.
  if (fields.size() < 2) {
    field(res::IDC_START_TRAIN)->clear();
    field(res::IDC_START_BLOCK)->clear();
    for (QRadioButton* button : {left, right}) {
      // A checked auto-exclusive radio button cannot be unchecked, so exclusivity is turned off
      // around setChecked(false).
      button->setAutoExclusive(false);
      button->setChecked(false);
      button->setAutoExclusive(true);
    }
    return;
  }
  // Position 2 is the direction, which goes to the radio buttons rather than a text field, so its
  // id is unused.
  const int ids[] = {res::IDC_START_TRAIN,     res::IDC_START_BLOCK,     0,
                     res::IDC_START_CREW_TIME, res::IDC_START_WORK_AREA, res::IDC_START_ENTRY_POINT};
  // Fields past the sixth are ignored. When fewer come, the later fields keep their old text. For
  // example "X12-3\t0007\tRight\t015\t2\t0" fills train X12-3, block 0007, crew time 015, work
  // area 2, entry point 0, and checks Right.
  for (qsizetype i = 0; i < fields.size() && i < 6; ++i) {
    if (i == 2) {
      (fields[i].startsWith("Left") ? left : right)->setChecked(true);
    } else {
      field(ids[i])->setText(fields[i]);
    }
  }
}

void TStartInfo::keyPressEvent(QKeyEvent* event) {
  // The display has no OK button; Enter is its OK.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  // Other keys keep QDialog's handling; for example Escape rejects the dialog.
  QDialog::keyPressEvent(event);
}

// Enter and OK both come here: RefuseReadOnlyChange runs first, then the dialog closes as
// Accepted, which makes Edit rebuild the list.
void TStartInfo::accept() {
  RefuseReadOnlyChange(store_);
  QDialog::accept();
}
