// Data > Train Schedule in the running program: the train data window, its
// views, sorts and commands, the train property sheet it opens, and a train
// edited there that a saved track file brings back. Also the read-only sheet
// that the core opens for a running train.
//
//   W1 =====B0 (platform Central)===== E1
#include "lists/train_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "dialogs/qt_dialog_service.h"
#include "dialogs/train_sheet.h"
#include "engine/engine.h"
#include "engine/train_commands.h"
#include "platform/controls.h"
#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "resources/train_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/pdf_text.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/territory_builder.h"

namespace {

using territory::End;

// The sheet's OK and Cancel buttons carry these control ids, so Click finds them the same way it
// finds any other control.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Each test gets a fresh application in a short temporary folder and a fake message service that
// records every message box and can be scripted with answers. It also gets a one-block territory,
// built in the constructor, with four freight trains whose slot indexes are kept in t203, t101,
// t102 and t150.
class TrainWindowTest : public ::testing::Test {
 protected:
  // The steps run in this order: the QApplication first, then the app, then its main window, and
  // only then is TheStore pointed at the app's store. The messages that start-up raised are
  // cleared so that each test sees only its own.
  TrainWindowTest() {
    EnsureQApplication();
    app_ = std::make_unique<TCorvane3App>(QStringList{folder_.filePath("corvane3")}, &messages);
    app_->InitMainWindow();
    TheStore = &app_->Store();
    QCoreApplication::processEvents();  // the start-up load, before the territory is built
    messages.Calls.clear();

    // One block, B0, runs from (2,4) to (11,4). W1 is at its left end and E1 at its right end, and
    // platform Central is on the block.
    territory::TerritoryBuilder t(store());
    const int b0 = t.Block({.Name = "B0", .From = {2, 4}, .To = {11, 4}});
    t.Location("W1", b0, End::Left);
    t.Location("E1", b0, End::Right);
    t.Platform("Central", b0);
    const int freight = t.TrainType("Freight");
    // Every train is a Freight that enters at W1 and leaves at E1. Only the id, direction and
    // entrance minutes differ, and the description is always "Train " followed by the id.
    auto train = [&](const char* id, uint8_t direction, int minutes) {
      return t.Train({.Id = id,
                      .Type = freight,
                      .Entrance = "W1",
                      .Exit = "E1",
                      .EntranceMinutes = minutes,
                      .Direction = direction,
                      .Description = std::string("Train ") + id});
    };
    // Minutes count from midnight, so 8 * 60 = 480 is 08:00, which the General view later shows
    // for 203. Slots are taken in this order, which gives the references "203-0", "101-1", "102-2"
    // and "150-3": the id, a dash, then the slot index.
    t203 = train("203", 0, 8 * 60);
    t101 = train("101", 1, 9 * 60);
    t102 = train("102", 1, 7 * 60);
    t150 = train("150", 0, 6 * 60);
    t.StartTime(5 * 60, {{.Train = t150}});  // a territory saves only with a start time
    t.Finish();
    // The units are set to feet so that the length rule in the Add test reads "at least 50 feet".
    TerritoryOptions units = store().GetTerritoryOptions();
    units.Units = 1;  // feet
    store().UpdateTerritoryOptions(units);
  }
  Corvane3Data& store() { return *TheStore; }
  // The Train Schedule command goes through the main frame's dispatcher. The window comes from
  // TheDataWindows and is null if the cast fails. A second call returns the same window, as the
  // General view test checks.
  TTTrainWindow* Open() {
    EXPECT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_TRAIN_SCHEDULE));
    return qobject_cast<TTTrainWindow*>(TheDataWindows.TrainData.data());
  }
  QPushButton* Button(int id) { return FindControl<QPushButton>(window, id); }
  // Cell returns the display text at a model index. Column reads one column top to bottom in the
  // model's current order, so it shows the sort order and, in the Multiple Entries view, one entry
  // per row.
  QString Cell(int row, int column) { return window->List()->model()->index(row, column).data().toString(); }
  std::vector<QString> Column(int column) {
    std::vector<QString> cells;
    for (int row = 0; row < window->List()->model()->rowCount(); ++row) cells.push_back(Cell(row, column));
    return cells;
  }
  // The headers are read from the model, not the view, so they change when a view button rebuilds
  // the columns.
  std::vector<QString> Headers() {
    std::vector<QString> headers;
    const QAbstractItemModel* model = window->List()->model();
    for (int i = 0; i < model->columnCount(); ++i) headers.push_back(model->headerData(i, Qt::Horizontal).toString());
    return headers;
  }
  // The reference is matched against column 0. The first matching row wins, which matters in views
  // where one train has several rows, and -1 means no row has that reference.
  int RowOf(const QString& reference) {
    for (int row = 0; row < window->List()->model()->rowCount(); ++row) {
      if (Cell(row, 0) == reference) return row;
    }
    return -1;
  }
  void Select(const QString& reference) {
    const int row = RowOf(reference);
    // An ASSERT inside a void helper returns only from the helper. The calling test goes on
    // running, but it is already marked failed.
    ASSERT_GE(row, 0) << reference.toStdString();
    window->List()->selectRow(row);
  }
  // Runs `act` on the train property sheet that the button opens.
  void InSheet(int button, std::function<void(TTrainSheet*)> act) {
    // The callback must be registered before the click, because the click returns only after the
    // modal sheet has closed. opened stays false if no modal opens, or if the modal is not a
    // TTrainSheet, since the ASSERT returns before opened is set.
    bool opened = false;
    WhenModalOpens([&opened, act](QWidget* modal) {
      auto* sheet = qobject_cast<TTrainSheet*>(modal);
      ASSERT_NE(sheet, nullptr);
      opened = true;
      act(sheet);
    });
    Button(button)->click();
    EXPECT_TRUE(opened);
  }
  // A control in a page, or in a sheet: its General page first (ids repeat from page to page), then its buttons.
  template <class Control>
  static Control* In(QWidget* where, int id) {
    // When a sheet is passed, its General page (Page(0)) is searched first. If the control is not
    // there, or if a plain page was passed, the whole widget is searched instead.
    if (auto* sheet = qobject_cast<TTrainSheet*>(where)) {
      if (Control* control = FindControl<Control>(sheet->Page(0), id)) return control;
    }
    return FindControl<Control>(where, id);
  }
  // The item is chosen by its visible text. The test fails if the combo box has no item with that
  // text.
  static void Choose(QWidget* sheet, int id, const QString& text) {
    auto* list = In<QComboBox>(sheet, id);
    const int at = list->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    list->setCurrentIndex(at);
  }
  // Type sets the text directly, without key events. Click presses the button, and a refused OK
  // leaves the sheet open.
  static void Type(QWidget* sheet, int id, const QString& text) { In<QLineEdit>(sheet, id)->setText(text); }
  static void Click(QWidget* sheet, int id) { In<QPushButton>(sheet, id)->click(); }
  // Texts returns the text of each recorded message box in the order shown. Clearing
  // messages.Calls resets it.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }
  // Every one of the kMaxTrains slots is counted if its InUse is nonzero. After the fixture the
  // count is 4.
  int TrainsInUse() {
    int count = 0;
    for (int i = 0; i < kMaxTrains; ++i) count += store().GetTrainData(i).InUse != 0;
    return count;
  }

  // Members are built in declaration order. So folder_ and messages exist before app_, which uses
  // the folder's path and a pointer to messages, and app_ is destroyed before either of them.
  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
  TTTrainWindow* window = nullptr;
  // These hold the slot indexes the builder returns. They stay -1 only until the constructor has
  // run.
  int t203 = -1, t101 = -1, t102 = -1, t150 = -1;
};

TEST_F(TrainWindowTest, TheMenuItemOpensTheGeneralViewWithItsButtonsAndColumns) {
  ASSERT_TRUE(TheMainFrame->Commands().IsEnabled(res::CM_TRAIN_SCHEDULE));
  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Train Data - General");
  // The General view has exactly thirteen buttons, and every one of them is enabled at first.
  EXPECT_EQ(window->findChildren<QPushButton*>().size(), 13);
  for (const int id : {1054, 1055, 1056, 1057, 1047, 141, 1058, 1059, 1060, 1061, 1062, 1050, 1049}) {
    ASSERT_NE(Button(id), nullptr) << id;
    EXPECT_TRUE(Button(id)->isEnabled()) << id;
  }
  EXPECT_EQ(Headers(),
            (std::vector<QString>{"Train Id", "Description", "Type", "Direction", "Length", "Entrance", "Entrance time",
                                  "Days of Week", "Created from", "Exit", "Becomes", "At location", "After(minutes)",
                                  "Splits into", "Scheduled", "Crew Time"}));
  // The default order is by train id, even though 203 was built first.
  EXPECT_EQ(Column(0), (std::vector<QString>{"101-1", "102-2", "150-3", "203-0"}));

  // Clearing Days[0] and Days[3] leaves "MoTuThFrSa" in the Days of Week cell. The change place is
  // a platform name that no platform has, so At location shows empty while After(minutes) still
  // shows 5.
  TrainData train = store().GetTrainData(t203);
  train.Days[0] = train.Days[3] = 0;
  train.BecomeMinutes = 5;
  train.ChangePlaceKind = 'P';
  SetFieldText(train.ChangePlaceName, "Gone");  // no such platform
  store().UpdateTrainData(t203, train);
  // Changes written straight to the store appear only after BuildData refills the list.
  window->BuildData();
  const int row = RowOf("203-0");
  // Direction 0 shows as "Left". The length of 1000 and the crew time of 02:00 come from the
  // builder, since the train lambda sets neither.
  const std::vector<QString> cells{"203-0", "Train 203", "Freight", "Left", "1000", "W1", "08:00", "MoTuThFrSa",
                                   "",      "E1",        "",        "",     "5",    "",   "Yes",   "02:00"};
  for (int column = 0; column < 16; ++column) EXPECT_EQ(Cell(row, column), cells[column]) << column;

  EXPECT_EQ(Open(), window);
  // Button 141 is Help, and it shows only the not-available message.
  FindControl<QPushButton>(window, 141)->click();
  EXPECT_EQ(Texts(), std::vector<std::string>{res::kHelpNotAvailable});
}

TEST_F(TrainWindowTest, AddRefusesWrongAnswersAndCancelLeavesNoNewTrain) {
  window = Open();
  QString caption;
  std::vector<std::string> seen;
  InSheet(res::CM_TRAIN_ADD, [&](TTrainSheet* sheet) {
    caption = sheet->windowTitle();
    // The train window is hidden while the sheet is open and is shown again once the sheet closes.
    EXPECT_FALSE(window->isVisible());
    // This sequence of OK presses triggers each refusal in turn. The first is an empty form, then
    // a length of 49 with feet units, then a scheduled entrance time together with a Created from
    // train. Each refusal leaves the sheet open, and Cancel then adds nothing.
    Click(sheet, kOk);
    Type(sheet, res::IDC_TRAIN_ID, "300");
    Choose(sheet, res::IDC_TRAIN_ENTRANCE, "W1");
    Type(sheet, res::IDC_TRAIN_ENTRANCE_TIME, "6:00");
    Type(sheet, res::IDC_TRAIN_LENGTH, "49");
    Click(sheet, kOk);
    Type(sheet, res::IDC_TRAIN_LENGTH, "50");
    Choose(sheet, res::IDC_TRAIN_CREATED_FROM, "101-1");
    Click(sheet, kOk);
    EXPECT_TRUE(sheet->isVisible());
    Click(sheet, kCancel);
  });
  EXPECT_EQ(caption, "Add New Train");
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "You must specify a train ID.", "A train must be at least 50 feet long.",
                         "A train cannot be scheduled to arrive on the territory at a specified time and also be "
                         "created from another train."}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(TrainsInUse(), 4);
  EXPECT_EQ(window->List()->model()->rowCount(), 4);

  // Added with OK, the train is in the list.
  InSheet(res::CM_TRAIN_ADD, [&](TTrainSheet* sheet) {
    Type(sheet, res::IDC_TRAIN_ID, "300");
    Choose(sheet, res::IDC_TRAIN_ENTRANCE, "W1");
    Type(sheet, res::IDC_TRAIN_ENTRANCE_TIME, "6:00");
    Choose(sheet, res::IDC_TRAIN_EXIT, "E1");
    Click(sheet, kOk);
  });
  EXPECT_EQ(TrainsInUse(), 5);
  EXPECT_GE(RowOf("300-4"), 0);
  EXPECT_TRUE(store().TrackDataChanged());
}

TEST_F(TrainWindowTest, CreatedFromShowsOnTheParentsRowAndDeletingTheChildClearsIt) {
  window = Open();
  Select("102-2");
  QString caption;
  InSheet(res::CM_TRAIN_EDIT, [&](TTrainSheet* sheet) {
    caption = sheet->windowTitle();
    // The entrance must be cleared first, because a train that enters at a set time cannot also be
    // created from another train.
    Choose(sheet, res::IDC_TRAIN_ENTRANCE, "(none)");
    Choose(sheet, res::IDC_TRAIN_CREATED_FROM, "101-1");
    Click(sheet, kOk);
  });
  // The caption quotes the reference, two spaces, then the description.
  EXPECT_EQ(caption, "Edit Train \"102-2  Train 102\"");
  // The streamed Calls[0] is evaluated only when the assertion fails, which is exactly when Calls
  // is not empty.
  ASSERT_TRUE(messages.Calls.empty()) << messages.Calls[0].Text;
  // Column 10 is Becomes, 9 is Exit and 8 is Created from. The parent's row names its child and
  // shows no exit, even though 101 was built with exit E1.
  EXPECT_EQ(Cell(RowOf("101-1"), 10), "102-2");
  EXPECT_EQ(Cell(RowOf("101-1"), 9), "");
  EXPECT_EQ(Cell(RowOf("102-2"), 8), "101-1");
  // After an edit, selection stays on the same train rather than the same row index.
  EXPECT_EQ(window->List()->currentIndex().row(), RowOf("102-2"));  // the edited row stays selected

  Select("150-3");
  InSheet(res::CM_TRAIN_EDIT, [&](TTrainSheet* sheet) {
    Choose(sheet, res::IDC_TRAIN_ENTRANCE, "(none)");
    Choose(sheet, res::IDC_TRAIN_CREATED_FROM, "101-1");
    Click(sheet, kOk);
  });
  // A second child of the same parent appears under Splits into (column 13), and Becomes keeps
  // 102-2.
  EXPECT_EQ(Cell(RowOf("101-1"), 13), "150-3");

  Select("102-2");
  // Answering No keeps all four trains. Both prompts show the same Question message.
  messages.ScriptAnswers({MessageResult::No});
  Button(res::CM_TRAIN_DELETE)->click();
  EXPECT_EQ(TrainsInUse(), 4);
  messages.ScriptAnswers({MessageResult::Yes});
  Button(res::CM_TRAIN_DELETE)->click();
  EXPECT_EQ(Texts(), std::vector<std::string>(2, "Are you sure you want to delete train \"102-2  Train 102\"."));
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Question);
  EXPECT_EQ(RowOf("102-2"), -1);
  // Deleting the child clears the parent's Becomes cell and sets its BecomesTrain back to -1.
  // Unary plus makes the comparison and the printed value use an int.
  EXPECT_EQ(Cell(RowOf("101-1"), 10), "");
  EXPECT_EQ(+store().GetTrainData(t101).BecomesTrain, -1);
}

TEST_F(TrainWindowTest, SortsAndViewsShowTheirOrderAndColumns) {
  window = Open();
  // Sorting by time puts direction 1 (Right) first, then direction 0, each by entrance minutes.
  // That gives 102 at 420 and 101 at 540, then 150 at 360 and 203 at 480.
  Button(res::CM_TRAIN_SORT_TIME)->click();
  EXPECT_EQ(Column(0), (std::vector<QString>{"102-2", "101-1", "150-3", "203-0"}));
  Button(res::CM_TRAIN_SORT_ID)->click();
  EXPECT_EQ(Column(0), (std::vector<QString>{"101-1", "102-2", "150-3", "203-0"}));

  // 101 leaves twice more and works in two areas; 150 stops at the platform.
  TrainData train = store().GetTrainData(t101);
  SetFieldText(train.Multiple[0].LegExit, "E1");
  SetFieldText(train.Multiple[0].NextEntrance, "W1");
  train.Multiple[0].ReentryMinutes = 30;
  SetFieldText(train.Multiple[0].Text8, "101A");
  train.Multiple[0].Word19 = 0;
  // -1 in CrewMinutes and NewLength shows as empty New Crew Time and New Length cells, which are
  // columns 10 and 11 of the first row.
  train.Multiple[0].CrewMinutes = -1;  // no new crew time
  train.Multiple[0].NewLength = -1;    // no new length
  SetFieldText(train.Multiple[3].LegExit, "W1");
  train.Multiple[3].Byte21 = 1;
  SetFieldText(train.LocalWork[0].AreaName, "Yard");
  train.LocalWork[0].Minutes = 45;
  train.LocalWork[0].DirectionAfter = 1;
  train.LocalWork[0].NewLength = 600;
  // A work area with only a name gets a row whose New Length cell is empty.
  SetFieldText(train.LocalWork[1].AreaName, "Mill");
  store().UpdateTrainData(t101, train);
  train = store().GetTrainData(t150);
  // 6 * 60 + 20 shows as "06:20", and the 90-second dwell follows after a dash in the Central
  // column.
  train.Stations[0].Minutes = 6 * 60 + 20;
  train.Stations[0].DwellSeconds = 90;
  store().UpdateTrainData(t150, train);

  Button(res::CM_TRAIN_VIEW_MULTIPLE)->click();
  EXPECT_EQ(window->windowTitle(), "Train Data - Multiple Entries");
  EXPECT_EQ(Headers(),
            (std::vector<QString>{"Train Id", "Description", "Type", "Direction", "Entrance", "Exit", "Delay",
                                  "New Train ID", "New Type", "New Direction", "New Crew Time", "New Length"}));
  // 101 lists one row per multiple entry, and each other train lists one row even with no entries.
  EXPECT_EQ(Column(0), (std::vector<QString>{"101-1", "101-1", "102-2", "150-3", "203-0"}));
  const std::vector<QString> first{"101-1", "Train 101", "Freight", "Right",   "W1", "E1",
                                   "30",    "101A",      "Freight", "Forward", "",   ""};
  for (int column = 0; column < 12; ++column) EXPECT_EQ(Cell(0, column), first[column]) << column;
  // The second row of the same train leaves its Description empty. Its Exit is the W1 set in
  // Multiple[3].
  EXPECT_EQ(Cell(1, 1), "");
  EXPECT_EQ(Cell(1, 5), "W1");
  EXPECT_EQ(Cell(1, 9), "Reverse");

  // Edit on a train's second row edits that train.
  window->List()->selectRow(1);
  QString caption;
  InSheet(res::CM_TRAIN_EDIT, [&](TTrainSheet* sheet) {
    caption = sheet->windowTitle();
    Click(sheet, kCancel);
  });
  EXPECT_EQ(caption, "Edit Train \"101-1  Train 101\"");

  Button(res::CM_TRAIN_VIEW_WORK)->click();
  EXPECT_EQ(window->windowTitle(), "Train Data - Work Schedule");
  EXPECT_EQ(Headers(), (std::vector<QString>{"Train Id", "Description", "Type", "Direction", "Work Area",
                                             "Time in Area", "New Direction", "New Length"}));
  EXPECT_EQ(Column(4), (std::vector<QString>{"Yard", "Mill", "", "", ""}));
  EXPECT_EQ(Cell(0, 5), "45");
  EXPECT_EQ(Cell(0, 6), "Right");
  EXPECT_EQ(Cell(0, 7), "600");
  EXPECT_EQ(Cell(1, 7), "");

  // Widths are saved per view.
  window->List()->setColumnWidth(0, 133);
  // The saved width is stored under the view's own id and the column index.
  Button(res::CM_TRAIN_SAVE_WIDTHS)->click();
  EXPECT_EQ(store().GetColumnSize(TTTrainWindow::WorkSchedule, 0), 133u);

  // A gap among the platform slots shifts no column: headers and cells come from the platforms in use.
  PlatformData platform = store().GetPlatformData(2);
  // Platform slot 2 is put in use as North, which puts Stations[2] of train 203 in the North
  // column. The passenger headers show only the platforms in use.
  platform.InUse = 1;
  SetFieldText(platform.Name, "North");
  store().UpdatePlatformData(2, platform);
  train = store().GetTrainData(t203);
  train.Stations[2].Minutes = 8 * 60 + 5;
  store().UpdateTrainData(t203, train);
  Button(res::CM_TRAIN_VIEW_PASSENGER)->click();
  EXPECT_EQ(window->windowTitle(), "Train Data - Passenger Schedule");
  EXPECT_EQ(Headers(), (std::vector<QString>{"Train Id", "Description", "Central", "North"}));
  EXPECT_EQ(Cell(RowOf("150-3"), 2), "06:20 - 90");
  EXPECT_EQ(Cell(RowOf("150-3"), 3), "");
  // The 30 after the dash is the dwell the builder gave 203, since this test sets only its
  // minutes.
  EXPECT_EQ(Cell(RowOf("203-0"), 3), "08:05 - 30");

  Button(res::CM_TRAIN_VIEW_GENERAL)->click();
  EXPECT_EQ(window->windowTitle(), "Train Data - General");
  // Going back to General restores its sixteen columns.
  EXPECT_EQ(Headers().size(), 16u);
}

// On a fresh window-column file the window opens with room for fifteen rows and its Passenger Schedule
// shows each time whole; a width the user saved still stands.
TEST_F(TrainWindowTest, AFreshWindowHasRoomForItsRowsAndShowsItsTimesWhole) {
  // A dwell of 1800 makes this the widest Passenger cell, "06:20 - 1800".
  TrainData train = store().GetTrainData(t150);
  train.Stations[0].Minutes = 6 * 60 + 20;
  train.Stations[0].DwellSeconds = 1800;
  store().UpdateTrainData(t150, train);
  window = Open();
  ASSERT_NE(window, nullptr);
  QTableView* list = window->List();
  // The visible row count is the viewport height divided by the default row height. The range of
  // 15 to 17 allows for rounding in the window's size.
  const int rows = (list->viewport()->height()) / list->verticalHeader()->defaultSectionSize();
  EXPECT_GE(rows, 15);
  EXPECT_LE(rows, 17);

  Button(res::CM_TRAIN_VIEW_PASSENGER)->click();
  const QString cell = Cell(RowOf("150-3"), 2);
  ASSERT_EQ(cell, "06:20 - 1800");
  // The column must be wider than the text's pixel advance, so the time shows in full.
  EXPECT_GT(list->columnWidth(2), list->fontMetrics().horizontalAdvance(cell)) << "the time is not cut";

  // A width saved to 41 survives switching views and overrides the fit-to-text width.
  list->setColumnWidth(2, 41);
  Button(res::CM_TRAIN_SAVE_WIDTHS)->click();
  Button(res::CM_TRAIN_VIEW_GENERAL)->click();
  Button(res::CM_TRAIN_VIEW_PASSENGER)->click();
  EXPECT_EQ(list->columnWidth(2), 41) << "the saved width wins";
}

TEST_F(TrainWindowTest, TheSelectionRulesAndTheLimitOfAThousandTrains) {
  window = Open();
  window->List()->clearSelection();
  // With no selection, Edit and Delete each show the not-selected message once.
  Button(res::CM_TRAIN_EDIT)->click();
  Button(res::CM_TRAIN_DELETE)->click();
  EXPECT_EQ(Texts(), std::vector<std::string>(
                         2,
                         "A train has not be selected.  Select a train by placing the mouse pointer on the Train "
                         "ID and then click the mouse left or right button."));
  messages.Calls.clear();

  // The empty loop relies on each call taking the slot it returns. It stops when none is free, and
  // the final count of 1000 confirms that every slot is in use.
  while (store().FindFreeTrainData() >= 0) {
  }
  // Add at the limit shows the limit message. Copy to New shows it again, which makes two.
  Button(res::CM_TRAIN_ADD)->click();
  // Copy to New, from the list's pop-up menu.
  Select("150-3");
  // Emitting the signal opens the list's pop-up menu as a right click at (5,5) would. The action
  // named "1063" is Copy to New.
  emit window->List()->customContextMenuRequested(QPoint(5, 5));
  ASSERT_NE(window->PopupMenu(), nullptr);
  std::vector<QString> items;
  for (QAction* action : window->PopupMenu()->actions()) items.push_back(action->text());
  EXPECT_EQ(items, (std::vector<QString>{"New", "Copy to New", "Edit", "Delete"}));
  window->PopupMenu()->findChild<QAction*>("1063")->trigger();
  // The command runs from the event loop after the trigger returns, so processEvents lets it run
  // before the checks.
  QCoreApplication::processEvents();
  const std::string limit =
      "The maximum number of trains allowed is 1000.  You have reached this limit.  You cannot add another until you "
      "delete an existing train.";
  EXPECT_EQ(Texts(), (std::vector<std::string>{limit, limit}));
  EXPECT_EQ(TrainsInUse(), 1000);
}

TEST_F(TrainWindowTest, ACancelledCopyStaysWithItsOwnId) {
  window = Open();
  Select("101-1");
  emit window->List()->customContextMenuRequested(QPoint(5, 5));
  QString caption;
  // The command runs once the menu has closed: the sheet opens after the trigger is handled.
  window->PopupMenu()->findChild<QAction*>("1063")->trigger();
  // The callback can be registered after the trigger because the sheet opens only once
  // processEvents runs the command.
  WhenModalOpens([&caption](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    caption = modal->windowTitle();
    Click(modal, kCancel);
  });
  QCoreApplication::processEvents();
  // A cancelled copy still keeps its new train. That train takes the first free slot, 4, with the
  // id "Train 4", and the track data is marked changed.
  EXPECT_EQ(caption, "Copy old train \"101-1  Train 101\" data to new train \"Train 4-4\"");
  EXPECT_EQ(FieldText(store().GetTrainData(4).TrainId), "Train 4");
  EXPECT_GE(RowOf("Train 4-4"), 0);
  EXPECT_TRUE(store().TrackDataChanged());
}

TEST_F(TrainWindowTest, AnEditedTrainComesBackFromTheSavedTrackFile) {
  window = Open();
  Select("203-0");
  InSheet(res::CM_TRAIN_EDIT, [&](TTrainSheet* sheet) {
    Type(sheet, res::IDC_TRAIN_DESCRIPTION, "Night freight");
    Type(sheet, res::IDC_TRAIN_LENGTH, "1500");
    // "2230" without a colon is read as 22:30, which is 22 * 60 + 30 = 1350 minutes.
    Type(sheet, res::IDC_TRAIN_ENTRANCE_TIME, "2230");
    Click(sheet, kOk);
  });
  ASSERT_TRUE(messages.Calls.empty()) << messages.Calls[0].Text;
  ASSERT_TRUE(store().TrackDataChanged());

  const std::string path = folder_.filePath("edited.trk").toStdString();
  // A result of 0 from Write and Load is success. InitTerritoryData empties the store in between,
  // so every value checked afterwards comes from the file.
  ASSERT_EQ(TrackFile(store()).Write(path, 0), 0);
  store().InitTerritoryData();
  ASSERT_EQ(TrackFile(store()).Load(path, 0), 0);
  // The train comes back in the same slot, t203.
  const TrainData train = store().GetTrainData(t203);
  EXPECT_EQ(FieldText(train.TrainId), "203");
  EXPECT_EQ(FieldText(train.Description), "Night freight");
  EXPECT_EQ(+train.Length, 1500);
  EXPECT_EQ(+train.EntranceMinutes, 22 * 60 + 30);
}

TEST_F(TrainWindowTest, TheRunningTrainsSheetOpensReadOnlyThroughTheDialogService) {
  QString caption;
  bool readOnly = false;
  // Clearing the read-only id and pressing OK brings no message box and leaves the stored id
  // "101". The callback records the read-only check before typing.
  WhenModalOpens([&](QWidget* modal) {
    caption = modal->windowTitle();
    readOnly = FindControl<QLineEdit>(modal, res::IDC_TRAIN_ID)->isReadOnly() &&
               FindControl<QLineEdit>(modal, res::IDC_TRAIN_ID)->text() == "101";
    Type(modal, res::IDC_TRAIN_ID, "");
    Click(modal, kOk);
  });
  store().Dialogs().RunTrainSheet("View Train \"101 Train 101\"", t101, 1);
  EXPECT_EQ(caption, "View Train \"101 Train 101\"");
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(FieldText(store().GetTrainData(t101).TrainId), "101");
}

TEST_F(TrainWindowTest, PrintGivesTheTrainDataReportInTheListsOrder) {
  const QString pdf = folder_.filePath("trains.pdf");
  // The printer writes to a PDF file so the report's text can be read back.
  TheMainFrame->Printer().Device().setOutputFormat(QPrinter::PdfFormat);
  TheMainFrame->Printer().Device().setOutputFileName(pdf);
  window = Open();
  Button(res::CM_TRAIN_SORT_TIME)->click();
  Button(res::CM_TRAIN_PRINT)->click();
  const auto pages = PdfPages(pdf.toStdString());
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("Train Data"), std::string::npos);
  // By time: the trains running right first, each direction by entrance time.
  std::vector<size_t> at;
  // The "-slot" part of each reference is stripped off, and each bare id is looked for with a
  // space on each side. This requires the ids to appear in the same order as the time-sorted list.
  for (const QString& id : Column(0)) at.push_back(pages[0].find(" " + id.section('-', 0, 0).toStdString() + " "));
  for (size_t i = 0; i < at.size(); ++i) {
    ASSERT_NE(at[i], std::string::npos) << i;
    if (i > 0) {
      EXPECT_LT(at[i - 1], at[i]) << i;
    }
  }
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(TrainWindowTest, MultipleEntriesMadeInTheSheetListOneRowEach) {
  constexpr int kMultiplePage = 1;
  window = Open();
  Select("101-1");
  InSheet(res::CM_TRAIN_EDIT, [&](TTrainSheet* sheet) {
    // Page 1 of the sheet holds the Multiple Entries controls, and In searches the page passed to
    // it.
    ASSERT_TRUE(sheet->SelectPage(kMultiplePage));
    QWidget* page = sheet->Page(kMultiplePage);
    Choose(page, res::IDC_MULTIPLE_EXITS[0], "E1");
    // An exit with no new entrance is refused, the sheet stays open, and focus moves to the
    // matching entrance box.
    Click(sheet, kOk);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->focusWidget(), FindControl(page, res::IDC_MULTIPLE_ENTRANCES[0]));
    // Two complete entries give 101 two rows in the Multiple Entries view, and the second row
    // carries the id 101B.
    Choose(page, res::IDC_MULTIPLE_ENTRANCES[0], "W1");
    Choose(page, res::IDC_MULTIPLE_EXITS[1], "W1");
    Choose(page, res::IDC_MULTIPLE_ENTRANCES[1], "E1");
    Type(page, res::IDC_MULTIPLE_TRAIN_IDS[1], "101B");
    Click(sheet, kOk);
  });
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"A train cannot have an exit location without a corresponding new entrance."});

  Button(res::CM_TRAIN_VIEW_MULTIPLE)->click();
  std::vector<int> rows;
  for (int row = 0; row < window->List()->model()->rowCount(); ++row) {
    if (Cell(row, 0) == "101-1") rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Cell(rows[0], 1), "Train 101");
  EXPECT_EQ(Cell(rows[0], 5), "E1");
  EXPECT_EQ(Cell(rows[1], 1), "");
  EXPECT_EQ(Cell(rows[1], 5), "W1");
  EXPECT_EQ(Cell(rows[1], 7), "101B");
}

TEST_F(TrainWindowTest, ARunningTrainsPropertiesShowItsSheetAndOkChangesNothing) {
  // Status slot 0 is marked in use with train t101, and allowUnused lets an unused slot be
  // updated. With the first PopupTrains entry set to 0, the Properties command opens the sheet for
  // 101.
  TrainStatus running = store().GetTrainStatus(0);
  running.InUse = 1;
  running.TrainIndex = static_cast<int16_t>(t101);
  store().UpdateTrainStatus(0, running, /*allowUnused=*/1);
  Engine& engine = TheLayoutWindow->TheEngine();
  engine.Run().PopupTrains[0] = 0;
  const TrainData before = store().GetTrainData(t101);

  QString caption;
  bool readOnly = false;
  WhenModalOpens([&](QWidget* modal) {
    auto* sheet = qobject_cast<TTrainSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    caption = sheet->windowTitle();
    // Every page is selected before the checks. Read-only shows as a locked id box on page 0 and a
    // disabled first multiple exit on page 1.
    for (int page = 0; page < sheet->PageCount(); ++page) sheet->SelectPage(page);
    readOnly = FindControl<QLineEdit>(sheet->Page(0), res::IDC_TRAIN_ID)->isReadOnly() &&
               !FindControl(sheet->Page(1), res::IDC_MULTIPLE_EXITS[0])->isEnabled();
    Type(sheet->Page(0), res::IDC_TRAIN_LENGTH, "10");
    Click(sheet, kOk);
  });
  EXPECT_TRUE(engine.TrainCommand(train_menu::kProperties));
  EXPECT_EQ(caption, "View Train \"101 Train 101\"");
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls[0].Text;
  const TrainData after = store().GetTrainData(t101);
  // The whole record is compared byte by byte, so the length of 10 typed before OK was not stored.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
