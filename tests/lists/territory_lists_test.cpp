// The read-only territory lists (entrance/exit locations, wayside detectors,
// start times) and the train type list with its dialog: rows, orders, the
// mouse commands and the displays they open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cstring>

#include "lists/detector_list.h"
#include "lists/entexit_list.h"
#include "lists/start_list.h"
#include "lists/train_type_list.h"
#include "platform/controls.h"
#include "resources/strings.h"
#include "resources/territory_list_ids.h"
#include "store/fixed_text.h"
#include "store/settings_files.h"
#include "tests/shell/gui_app.h"
#include "tests/store/track_file_test_util.h"
#include "tests/support/store_fixture.h"

namespace {

// Only the columns the view shows are read, so a start row's size counts its fixed columns plus
// the entry columns in use.
QStringList RowTexts(const TListFrame& frame, int row) {
  QStringList texts;
  const QAbstractItemModel* model = frame.List()->model();
  for (int column = 0; column < model->columnCount(); ++column) {
    if (!frame.List()->isColumnHidden(column)) texts << model->index(row, column).data().toString();
  }
  return texts;
}

// Reads one model column top to bottom, hidden or not.
QStringList Column(const TListFrame& frame, int column) {
  QStringList texts;
  const QAbstractItemModel* model = frame.List()->model();
  for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
  return texts;
}

// A mouse event on the list: at a row, or (row -1) below the last row.
void Mouse(const TListFrame& frame, int row, Qt::MouseButton button, QEvent::Type type) {
  QTableView* view = frame.List();
  // Row -1 aims 5 pixels in and 3 above the viewport's foot. That point is below the last row only
  // while the rows leave room, which is why the tests that use it size the window to 600 by 300.
  const QPoint at =
      row >= 0 ? view->visualRect(view->model()->index(row, 0)).center() : QPoint(5, view->viewport()->height() - 3);
  QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
  // Sent to the viewport, which receives the table's mouse input, with a global position mapped
  // from the same point.
  QApplication::sendEvent(view->viewport(), &event);
}

int SelectedRow(const TListFrame& frame) {
  const QModelIndexList rows = frame.List()->selectionModel()->selectedRows();
  // -1 unless exactly one row is selected.
  return rows.size() == 1 ? rows.front().row() : -1;
}

// Reads a line edit found by its control id; the control must exist.
QString FieldOf(QWidget* dialog, int id) { return FindControl<QLineEdit>(dialog, id)->text(); }

class TerritoryListsTest : public StoreFixture {
 protected:
  TerritoryListsTest() {
    // A QApplication has to exist before any widget is built.
    EnsureQApplication();
    store().SetDefaultWindowColumns();
  }

  // Writes an entrance/exit location. Its priority is the slot's last digit, so slot 4 lists as 4.
  void Location(int slot, const char* name, int16_t block, int16_t side, int32_t capacity, uint8_t yard = 0,
                uint8_t permission = 0) {
    OrgData org = store().GetOrgData(slot);
    org.InUse = 1;
    SetFieldText(org.Name, name);
    org.Block = block;
    // Side 0 lists as Left and any other value as Right: MID, with side 7, shows Right.
    org.Side = side;
    org.Priority = static_cast<int16_t>(slot % 10);
    // yard fills the Yes/No column before the capacity, and permission fills the last one. A
    // capacity of -1 lists as an empty cell, as on the WEST row at block 12.
    org.CapacityLimited = yard;
    org.Capacity = capacity;
    org.PermissionRequired = permission;
    store().UpdateOrgData(slot, org);
  }
  // A detector that does not warn lists an empty warning delay, as Alder does.
  void Detector(int slot, const char* name, bool warns, int16_t warningDelay, int16_t problemDelay) {
    DetectorData detector = store().GetDetectorData(slot);
    detector.InUse = 1;
    SetFieldText(detector.Description, name);
    detector.RaisesAlarm = warns ? 1 : 0;
    detector.AlarmCheckMinutes = warningDelay;
    detector.RepairMinutes = problemDelay;
    store().UpdateDetectorData(slot, detector);
  }
  // The start list and its display name a train by this id and its slot, as in NB2-2.
  void Train(int slot, const char* id) {
    TrainData train = store().GetTrainData(slot);
    train.InUse = 1;
    SetFieldText(train.TrainId, id);
    store().UpdateTrainData(slot, train);
  }
  // One start entry: the position in the entry arrays, the train slot, the block (stored in
  // PairedIndex), and the direction, where 0 lists as Left and 1 as Right.
  struct Entry {
    int Position;
    uint16_t Train;
    uint16_t Block;
    uint8_t Direction;
  };
  void Start(int slot, int16_t minutes, std::array<uint8_t, 7> days, std::initializer_list<Entry> entries,
             int16_t endMinutes = -1, uint8_t ends = 0, int16_t afterDays = 0) {
    StartTime start = store().GetStartTime(slot);
    start.InUse = 1;
    start.Word1 = minutes;
    std::memcpy(start.Days, days.data(), 7);
    // Setting every byte to 0xFF makes each unused TrainIndex 0xFFFF; the other entry arrays are
    // left as stored.
    std::memset(start.TrainIndex, 0xFF, sizeof start.TrainIndex);
    for (const Entry& entry : entries) {
      start.TrainIndex[entry.Position] = entry.Train;
      start.PairedIndex[entry.Position] = entry.Block;
      start.Bytes210[entry.Position] = entry.Direction;
      // The remaining fields are derived from the position (100 + position, position, and position
      // + 1), so a moved entry can be traced to where it was set.
      start.Words260[entry.Position] = static_cast<int16_t>(100 + entry.Position);
      start.Bytes360[entry.Position] = static_cast<uint8_t>(entry.Position);
      start.Bytes410[entry.Position] = static_cast<uint8_t>(entry.Position + 1);
    }
    // endMinutes 1080, ends 1 and afterDays 2 list as Yes, 18:00 and 2. The defaults -1, 0 and 0
    // list as No and two empty cells.
    start.Word460 = endMinutes;
    start.Byte462 = ends;
    start.Word463 = afterDays;
    store().UpdateStartTime(slot, start);
  }
  // Every type gets the same startup time, reverse speed and loco pictures; only the caboose
  // picture can be chosen.
  void Type(int slot, const char* name, uint8_t kind, const char* caboose = "Red Caboose (internal bitmap)") {
    TrainType type = store().GetTrainType(slot);
    type.InUse = 1;
    SetFieldText(type.Name, name);
    type.Kind = kind;
    type.DualCab = 1;
    type.StartupSeconds = 45;
    type.ReverseSpeed = 15;
    SetFieldText(type.BitmapFiles[0], "Red Diesel Left (internal bitmap)");
    SetFieldText(type.BitmapFiles[1], "Red Diesel Right (internal bitmap)");
    SetFieldText(type.BitmapFiles[2], caboose);
    store().UpdateTrainType(slot, type);
  }
  // Frees every train type slot, so a list or dialog holds only the types the test then writes.
  void ClearTypes() {
    for (int slot = 0; slot < kMaxTrainTypes; ++slot) {
      TrainType type = store().GetTrainType(slot);
      type.InUse = 0;
      store().UpdateTrainType(slot, type);
    }
  }
  // The texts of the message boxes shown so far, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }
};

TEST_F(TerritoryListsTest, LocationsAreListedByNameThenBlock) {
  // Built before any location is written, so the list has no rows.
  TTEntExit empty(store(), nullptr);
  empty.show();
  EXPECT_EQ(empty.List()->model()->rowCount(), 0);

  Location(0, "WEST", 12, 0, -1, 1, 1);
  Location(1, "EAST", 40, 1, 0);
  Location(2, "WEST", 3, 1, 12);
  Location(3, "", 7, 0, 5);  // in use without a name: not listed
  Location(4, "MID", 9, 7, 30, 1);
  TTEntExit window(store(), nullptr);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Entrance/Exit Locations");
  EXPECT_EQ(RowTexts(window, 0).size(), 7);
  EXPECT_EQ(window.List()->model()->headerData(5, Qt::Horizontal).toString(), "24 Hour Capacity");
  // Sorted by name and then by block as a number: EAST, MID, WEST 3, WEST 12, whatever their
  // slots.
  ASSERT_EQ(window.List()->model()->rowCount(), 4);
  EXPECT_EQ(RowTexts(window, 0), (QStringList{"EAST", "40", "Right", "1", "No", "0", "No"}));
  EXPECT_EQ(RowTexts(window, 1), (QStringList{"MID", "9", "Right", "4", "Yes", "30", "No"}));
  EXPECT_EQ(RowTexts(window, 2), (QStringList{"WEST", "3", "Right", "2", "No", "12", "No"}));
  EXPECT_EQ(RowTexts(window, 3), (QStringList{"WEST", "12", "Left", "0", "Yes", "", "Yes"}));
  EXPECT_NE(FindControl<QPushButton>(&window, 1047), nullptr);
  EXPECT_NE(FindControl<QPushButton>(&window, 141), nullptr);
  // Opening the list leaves the store's current operation caption empty.
  EXPECT_EQ(FieldText(store().CurrentOperation, kCaptionChars), "");

  // A right click only selects the row under the pointer.
  Mouse(window, 2, Qt::RightButton, QEvent::MouseButtonPress);
  EXPECT_EQ(SelectedRow(window), 2);
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(TerritoryListsTest, DetectorsAreListedByNameWhateverTheirSlots) {
  Detector(0, "Mill Creek", true, 5, 40);
  // In use but unnamed, so not listed.
  Detector(3, "", true, 1, 1);
  Detector(7, "Alder", false, 9, 25);
  TTDetector window(store(), nullptr);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Wayside Detector Data");
  ASSERT_EQ(window.List()->model()->rowCount(), 2);
  // Alder, in slot 7, lists before Mill Creek, in slot 0.
  EXPECT_EQ(RowTexts(window, 0), (QStringList{"Alder", "No", "", "25"}));
  EXPECT_EQ(RowTexts(window, 1), (QStringList{"Mill Creek", "Yes", "5", "40"}));

  // Four widths under the list's column program, 0 for every column it does not have.
  window.List()->setColumnWidth(2, 77);
  // The button with id 1047 stores the list's column widths, as in the start list test.
  FindControl<QPushButton>(&window, 1047)->click();
  // The width set on column 2 is stored as it is.
  EXPECT_EQ(store().GetColumnSize(6, 2), 77u);
  EXPECT_GT(store().GetColumnSize(6, 3), 0u);
  for (int column = 4; column < kNarrowedMarkSlot; ++column) EXPECT_EQ(store().GetColumnSize(6, column), 0u);
  EXPECT_TRUE(IsNarrowedMark(store().GetColumnSize(6, kNarrowedMarkSlot)));
}

TEST_F(TerritoryListsTest, RightClickOnADetectorShowsItsDisplayThatRefusesChanges) {
  Detector(0, "Mill Creek", true, 5, 40);
  Detector(7, "Alder", false, 9, 25);
  TTDetector window(store(), nullptr);
  window.resize(600, 300);
  window.show();

  // Beside the rows: nothing is selected, and the click says so in its own words.
  Mouse(window, -1, Qt::RightButton, QEvent::MouseButtonPress);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "A wayside detector has not be selected.  Select a wayside detector by placing the mouse "
                            "pointer on the wayside detector and then click the left mouse button."}));
  messages.Calls.clear();

  bool hidden = false;
  QStringList shown;
  // Runs while the display is open as a modal. It records that the list window hid itself, reads
  // the three fields, then edits the name and presses the button with id 1.
  WhenModalOpens([&](QWidget* display) {
    ASSERT_NE(display, nullptr);
    hidden = window.isHidden();
    EXPECT_EQ(display->objectName(), "29");
    for (int id : {res::IDC_DETECTOR_NAME, res::IDC_DETECTOR_WARNING_DELAY, res::IDC_DETECTOR_PROBLEM_DELAY}) {
      shown << FieldOf(display, id);
    }
    EXPECT_TRUE(FindControl<QCheckBox>(display, res::IDC_DETECTOR_WARNING)->isChecked());
    FindControl<QLineEdit>(display, res::IDC_DETECTOR_NAME)->setText("Renamed");
    FindControl<QPushButton>(display, 1)->click();
  });
  // Row 1 is Mill Creek, since Alder sorts first.
  Mouse(window, 1, Qt::RightButton, QEvent::MouseButtonPress);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(shown, (QStringList{"Mill Creek", "5", "40"}));
  // The edit is refused with the read-only notice, and the store keeps the old name.
  EXPECT_EQ(Messages(), std::vector<std::string>{res::kReadOnlyDisplay});
  EXPECT_EQ(FieldText(store().GetDetectorData(0).Description), "Mill Creek");
  // The list comes back with the clicked row still selected.
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(SelectedRow(window), 1);
  EXPECT_EQ(FieldText(store().CurrentOperation, kCaptionChars), "");
}

TEST_F(TerritoryListsTest, StartEntriesMoveToTheFrontInTrainOrder) {
  // Entries at positions 0, 3 and 7, for trains 9, 2 and 5.
  Start(4, 300, territory::kEveryDay, {{0, 9, 120, 1}, {3, 2, 130, 0}, {7, 5, 140, 1}});
  StartTime start = store().GetStartTime(4);
  // Sorting by train moves train 2 from position 3 to 0, train 5 from 7 to 1, and train 9 from 0
  // to 2.
  NormaliseStartEntries(start);
  const uint16_t trains[] = {start.TrainIndex[0], start.TrainIndex[1], start.TrainIndex[2], start.TrainIndex[3]};
  EXPECT_EQ(std::vector<uint16_t>(trains, trains + 4), (std::vector<uint16_t>{2, 5, 9, 0xFFFF}));
  // All six fields moved with their train.
  EXPECT_EQ(+start.PairedIndex[0], 130);
  EXPECT_EQ(+start.Bytes210[0], 0);
  // 103 is 100 + 3, the position train 2 came from.
  EXPECT_EQ(+start.Words260[0], 103);
  // Train 5's Bytes360 still holds its old position 7, and train 9's Bytes410 holds 0 + 1.
  EXPECT_EQ(+start.Bytes360[1], 7);
  EXPECT_EQ(+start.Bytes410[2], 1);
  // From the first free position on, every field is reset to all ones, which is -1 for the signed
  // Words260.
  for (int k = 3; k < kStartTimeTrains; ++k) {
    EXPECT_EQ(+start.PairedIndex[k], 0xFFFF) << k;
    EXPECT_EQ(+start.Bytes210[k], 0xFF) << k;
    EXPECT_EQ(+start.Words260[k], -1) << k;
    EXPECT_EQ(+start.Bytes360[k], 0xFF) << k;
    EXPECT_EQ(+start.Bytes410[k], 0xFF) << k;
  }
}

TEST_F(TerritoryListsTest, StartTimesAreListedByTimeWithAColumnPerEntry) {
  Train(2, "NB2");
  Train(5, "SB5");
  Train(9, "X9");
  // Slots 5 and 9 both start at 06:00 and list in slot order, 5 before 9; slot 2, at 05:30, lists
  // first.
  Start(9, 360, territory::kEveryDay, {{0, 9, 120, 1}});
  // Positions 0, 3 and 7: the highest, 7, gives eight entry columns.
  Start(2, 330, territory::kWeekdays, {{0, 9, 120, 1}, {3, 2, 37, 0}, {7, 5, 140, 1}});
  Start(5, 360, {1, 0, 0, 0, 0, 0, 1}, {}, 1080, 1, 2);
  TTStart window(store(), nullptr);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Start Times");

  // Counted before the entries moved: eight columns, then three.
  EXPECT_EQ(window.EntryColumns(), 8);
  ASSERT_EQ(window.List()->model()->rowCount(), 3);
  EXPECT_EQ(Column(window, 0), (QStringList{"05:30", "06:00", "06:00"}));
  const QStringList first = RowTexts(window, 0);
  ASSERT_EQ(first.size(), 5 + 8);
  // After the five fixed columns, entries list in train order as train-slot/block in four
  // digits/direction.
  EXPECT_EQ(first.mid(0, 8), (QStringList{"05:30", "MoTuWeThFr", "No", "", "", "NB2-2/0037/Left", "SB5-5/0140/Right",
                                          "X9-9/0120/Right"}));
  // The five entry columns past the third are empty.
  EXPECT_EQ(first.mid(8), (QStringList(5, "")));
  EXPECT_EQ(RowTexts(window, 1).mid(0, 6), (QStringList{"06:00", "SuSa", "Yes", "18:00", "2", ""}));
  EXPECT_EQ(window.List()->model()->headerData(5, Qt::Horizontal).toString(), "Train/Block/Direction");

  // The first build wrote the sorted entries back to the store, as the check on slot 2 below
  // shows, so a rebuild counts only positions 0 to 2.
  window.ListBuild();
  EXPECT_EQ(window.EntryColumns(), 3);
  EXPECT_EQ(RowTexts(window, 0).size(), 5 + 3);
  EXPECT_EQ(+store().GetStartTime(2).TrainIndex[2], 9);
  // Save Column Widths: hidden entry columns have no width.
  FindControl<QPushButton>(&window, 1047)->click();
  // Column 7 is the third entry column and keeps its width; column 8 is hidden and stores 0.
  EXPECT_GT(store().GetColumnSize(11, 7), 0u);
  EXPECT_EQ(store().GetColumnSize(11, 8), 0u);
}

TEST_F(TerritoryListsTest, ViewShowsTheStartTimeAndEnterRefusesChanges) {
  Train(2, "NB2");
  Train(9, "X9");
  Start(0, 330, territory::kWeekdays, {{0, 9, 120, 1}, {1, 2, 37, 0}});
  TTStart window(store(), nullptr);
  window.resize(600, 300);
  window.show();

  // With no row selected (the list opens on its first), a double-click beside the rows selects nothing.
  window.List()->clearSelection();
  Mouse(window, -1, Qt::LeftButton, QEvent::MouseButtonPress);
  Mouse(window, -1, Qt::LeftButton, QEvent::MouseButtonDblClick);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "A start time has not be selected.  Select a start time by placing the mouse pointer on "
                            "the name and then click the mouse left or right button."}));
  messages.Calls.clear();

  QStringList shown;
  bool rightChecked = false;
  // The display lists each entry as train, block, direction and the three derived fields,
  // separated by tabs.
  WhenModalOpens([&](QWidget* display) {
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->objectName(), "6");
    EXPECT_EQ(FindControl<QPushButton>(display, 1), nullptr);  // Enter is the display's OK
    auto* trains = FindControl<QListWidget>(display, res::IDC_START_TRAINS);
    for (int i = 0; i < trains->count(); ++i) shown << trains->item(i)->text();
    shown << FieldOf(display, res::IDC_START_TIME) << FieldOf(display, res::IDC_START_END_TIME);
    // The end time is empty with its no-end box checked, since this start keeps the default end
    // fields.
    EXPECT_TRUE(FindControl<QCheckBox>(display, res::IDC_START_NO_END)->isChecked());
    // Weekdays: the box after Sunday's, Monday's, is checked and Sunday's is not.
    EXPECT_TRUE(FindControl<QCheckBox>(display, res::IDC_START_SUNDAY + 1)->isChecked());
    EXPECT_FALSE(FindControl<QCheckBox>(display, res::IDC_START_SUNDAY)->isChecked());
    trains->setCurrentRow(0);  // NB2, leftwards
    // Selecting an entry fills the single fields; the derived values 101, 1 and 2 show as crew
    // time, work area and entry point.
    shown << FieldOf(display, res::IDC_START_TRAIN) << FieldOf(display, res::IDC_START_BLOCK)
          << FieldOf(display, res::IDC_START_CREW_TIME) << FieldOf(display, res::IDC_START_WORK_AREA)
          << FieldOf(display, res::IDC_START_ENTRY_POINT);
    EXPECT_TRUE(FindControl<QRadioButton>(display, res::IDC_START_LEFT)->isChecked());
    trains->setCurrentRow(1);
    // Selecting X9 turns the direction to Right.
    rightChecked = FindControl<QRadioButton>(display, res::IDC_START_RIGHT)->isChecked();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return closes the display, which answers with the read-only notice.
    QApplication::sendEvent(display, &enter);
  });
  window.List()->selectRow(0);
  // Opens the display for the selected row.
  FindControl<QPushButton>(&window, res::CM_LIST_EDIT)->click();
  EXPECT_EQ(shown, (QStringList{"NB2-2\t0037\tLeft\t101\t1\t2", "X9-9\t0120\tRight\t100\t0\t1", "05:30", "", "NB2-2",
                                "0037", "101", "1", "2"}));
  EXPECT_TRUE(rightChecked);
  EXPECT_EQ(Messages(), std::vector<std::string>{res::kReadOnlyDisplay});
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(SelectedRow(window), 0);
}

TEST_F(TerritoryListsTest, TrainTypesAreListedByDescription) {
  ClearTypes();
  // Kinds 0 and 1 list as Freight and Passenger.
  Type(6, "Coal", 0);
  Type(1, "Amtrak", 1);
  // Unnamed, so not listed.
  Type(2, "", 0);
  TTTrainType window(store(), nullptr);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Train Type");
  ASSERT_EQ(window.List()->model()->rowCount(), 2);
  // Amtrak sorts before Coal, and DualCab 1 lists as Yes.
  EXPECT_EQ(RowTexts(window, 0),
            (QStringList{"Amtrak", "Passenger", "Yes", "45", "15", "Red Diesel Left (internal bitmap)",
                         "Red Diesel Right (internal bitmap)", "Red Caboose (internal bitmap)"}));
  EXPECT_EQ(RowTexts(window, 1)[0], "Coal");
  EXPECT_EQ(RowTexts(window, 1)[1], "Freight");
}

TEST_F(TerritoryListsTest, TrainTypeDialogStoresOnlyThePictureNames) {
  ClearTypes();
  Type(3, "Coal", 0);
  TTrainType dialog(nullptr, store(), 3);
  dialog.show();
  auto* category = FindControl<QComboBox>(&dialog, res::IDC_TYPE_CATEGORY);
  EXPECT_EQ(category->currentText(), "Freight");
  EXPECT_EQ(category->count(), 8);  // the empty category names are not offered
  EXPECT_EQ(FieldOf(&dialog, res::IDC_TYPE_REVERSE_SPEED), "15");

  auto* caboose = FindControl<QLineEdit>(&dialog, res::IDC_TYPE_CABOOSE);
  // A path longer than its field shows its start, where its folder is told.
  EXPECT_EQ(caboose->cursorPosition(), 0);
  EXPECT_EQ(FindControl<QLineEdit>(&dialog, res::IDC_TYPE_LOCO_LEFT)->cursorPosition(), 0);
  caboose->clear();
  // A reverse speed of 99 is typed in; it is never stored.
  FindControl<QLineEdit>(&dialog, res::IDC_TYPE_REVERSE_SPEED)->setText("99");
  FindControl<QPushButton>(&dialog, 1)->click();
  // An empty caboose name is refused: focus returns to it, the dialog stays open and the store is
  // unchanged.
  EXPECT_EQ(Messages(), std::vector<std::string>{"You must enter a caboose bitmap file name."});
  EXPECT_EQ(dialog.focusWidget(), caboose);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(FieldText(store().GetTrainType(3).BitmapFiles[2]), "Red Caboose (internal bitmap)");

  messages.Calls.clear();
  caboose->setText("/pictures/coal caboose.bmp");
  // A new description is typed too, and it is not stored either.
  FindControl<QLineEdit>(&dialog, res::IDC_TYPE_DESCRIPTION)->setText("Renamed");
  FindControl<QPushButton>(&dialog, 1)->click();
  ASSERT_EQ(messages.Calls.size(), 1u);
  // Once the pictures are taken, the notice is an information box, not an error.
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Information);
  EXPECT_EQ(messages.Calls[0].Caption, FieldText(store().Captions[0], kCaptionChars)) << "a notice: the title";
  EXPECT_EQ(messages.Calls[0].Text,
            "Before these bitmap changes will take affect, you must save the track file under a new name "
            "(File/Save Territory Track File menu item) and then load the new track territory you just saved.");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Only the picture names reach the store: the name stays Coal and the reverse speed stays 15.
  const TrainType stored = store().GetTrainType(3);
  EXPECT_EQ(FieldText(stored.BitmapFiles[2]), "/pictures/coal caboose.bmp");
  EXPECT_EQ(FieldText(stored.BitmapFiles[0]), "Red Diesel Left (internal bitmap)");
  EXPECT_EQ(FieldText(stored.Name), "Coal");
  EXPECT_EQ(+stored.ReverseSpeed, 15);
}

TEST_F(TerritoryListsTest, BrowseTakesBitmapsOnly) {
  ClearTypes();
  Type(0, "Coal", 0, "caboose.bmp");
  // A path longer than 119 characters: the whole field counts.
  const std::filesystem::path pictures = folder() / std::string(120, 'p');
  const std::string picture = (pictures / "small.bmp").string();
  std::filesystem::create_directories(pictures);
  // A real 16 by 14 bitmap inside the long folder, and beside it a text file with a .bmp name.
  track_test::WriteBytes(picture, track_test::MakeBitmap(16, 14));
  track_test::WriteBytes(folder() / "notes.bmp", {'t', 'e', 'x', 't', '\n'});
  TTrainType dialog(nullptr, store(), 0);
  auto* caboose = FindControl<QLineEdit>(&dialog, res::IDC_TYPE_CABOOSE);

  // A bare name starts in the program's folder; a file that is no bitmap is left out without a word.
  shell.OpenFileAnswers = {(folder() / "notes.bmp").string()};
  FindControl<QPushButton>(&dialog, res::IDC_TYPE_BROWSE_CABOOSE)->click();
  ASSERT_EQ(shell.OpenFileRequests.size(), 1u);
  EXPECT_EQ(shell.OpenFileRequests[0].InitialFolder, folder().string());
  // The stored bare name is offered as it is.
  EXPECT_EQ(shell.OpenFileRequests[0].InitialName, "caboose.bmp");
  EXPECT_EQ(shell.OpenFileRequests[0].Filter, "Bitmap Files (*.bmp)|*.bmp");
  // The text file is refused, so the field keeps caboose.bmp.
  EXPECT_EQ(caboose->text(), "caboose.bmp");
  EXPECT_TRUE(messages.Calls.empty());

  // A bitmap of another size is taken (its size is checked when the track file is saved); the next
  // browse starts in its folder with the whole path, however long.
  shell.OpenFileAnswers = {picture};
  FindControl<QPushButton>(&dialog, res::IDC_TYPE_BROWSE_CABOOSE)->click();
  // The whole path, over 119 characters, goes into the field.
  EXPECT_EQ(caboose->text().toStdString(), picture);
  FindControl<QPushButton>(&dialog, res::IDC_TYPE_BROWSE_CABOOSE)->click();  // cancelled
  // Three requests: the cancelled one is still counted.
  ASSERT_EQ(shell.OpenFileRequests.size(), 3u);
  // The browse after a full path starts in that path's folder and offers the path as its name.
  EXPECT_EQ(shell.OpenFileRequests[2].InitialFolder, pictures.string());
  EXPECT_EQ(shell.OpenFileRequests[2].InitialName, picture);
  // Cancelling leaves the field as it was.
  EXPECT_EQ(caboose->text().toStdString(), picture);
}

}  // namespace
