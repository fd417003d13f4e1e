// The train lists in the running program: the active train list from "Trains"
// and from a train's Status, its filters, sorts and row commands; the arrival
// and platform lists; the one train OS report; the CTC train dialog.
#include "shell/train_lists.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "dialogs/train_dialog.h"
#include "dialogs/train_sheet.h"
#include "engine/engine.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/resource_ids.h"
#include "resources/train_list_ids.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/train_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/list_window_helpers.h"
#include "tests/support/fake_services.h"
#include "tests/support/running_clock.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/territory_builder.h"

namespace {

using territory::End;

// One train as Put writes it into a slot. Fields are given in order, so {"B", Moving, 9 * 3600, 0}
// means ETA 09:00 with the head on block 0. Unset fields leave the train off the layout, entering
// at "W", with no merged neighbours.
struct TrainSpec {
  const char* Id;
  uint8_t State;
  // For example 7 * 3600 + 5 * 60 = 25500 shows as "07:05". -1 leaves the ETA cell empty and sorts
  // the train after every train that has an ETA.
  int32_t Eta = -1;  // clock seconds
  // Put copies this to both the head and the rear block. -1 means off the layout, which leaves the
  // track name and direction cells empty.
  int16_t HeadBlock = -1;
  const char* Entrance = "W";
  // Ahead and Behind are slot numbers that become MergePrevious and MergeNext; -1 is no link. The
  // part-of-train test builds chains and a loop out of them.
  int16_t Ahead = -1;
  int16_t Behind = -1;
};

// Each test runs against a freshly shown program holding the same two-block territory. A test can
// call Exit and then Start again to check what the program keeps in its option file across a
// restart.
class TrainListsTest : public ::testing::Test {
 protected:
  TrainListsTest() { Start(); }

  //   y=150  ==B0 "Alder" (2..100)==   ==B1 (110..190)==   W beyond B0's left end, E beyond B1's right end
  void Start() {
    // Destroys any earlier program before the next one is built, so that only one instance is
    // alive when the global TheStore, which store() reads, is set again.
    app_.reset();
    app_ = StartShownProgram(folder_, &messages);
    territory::TerritoryBuilder t(store());
    // Block 0 is named "Alder"; block 1 has no name. Location "W" (index 0) lies at block 0's left
    // end and "E" (index 1) at block 1's right end. "Freight" is train type 0, the type that Put
    // gives every train.
    t.Block({.Name = "Alder", .From = {2, 150}, .To = {100, 150}});
    t.Block({.From = {110, 150}, .To = {190, 150}});
    t.Location("W", 0, End::Left);
    t.Location("E", 1, End::Right);
    t.TrainType("Freight");
    t.Finish();
    // Sets up the run state for the territory the builder just finished. The tests then write
    // their train slots over it.
    store().InitSimulationStatus();
    // Gives the layout window a scroll range that covers the blocks. Without it, the Find Train
    // test could not scroll to block 1's label.
    app_->LayoutWindow()->ComputeLayoutExtent();
    // Clears what start-up said, so each LastMessage and message count reflects only the test's
    // own steps.
    messages.Calls.clear();
  }
  // Closes the program. An open active train list writes its sort and filter settings at this
  // point, which the first test reads back after Start.
  void Exit() { ExitProgram(messages, app_); }
  Corvane3Data& store() { return *TheStore; }
  TCorvane3Window& layout() { return *app_->LayoutWindow(); }

  // Reads the slot's current record and overwrites only the fields below, so anything a test set
  // earlier, such as a stop reason, is lost on the next Put. TrainIndex -1 links the train to no
  // schedule record.
  void Put(int slot, const TrainSpec& spec) {
    TrainStatus train = store().GetTrainStatus(slot);
    train.InUse = 1;
    train.TrainIndex = -1;
    train.MergePrevious = spec.Ahead;
    train.MergeNext = spec.Behind;
    SetFieldText(train.TrainId, spec.Id);
    SetFieldText(train.Entrance, spec.Entrance);
    SetFieldText(train.Exit, "E");
    train.State = spec.State;
    train.HeadEventTime = spec.Eta;
    train.HeadBlock = spec.HeadBlock;
    train.RearBlock = spec.HeadBlock;
    train.Length = 500;
    train.Type = 0;
    // 72000 seconds, 20:00. The CTC tests rewrite this value in minutes instead.
    train.CrewExpiry = 20 * 3600;
    // Direction 0 shows as "Left" in the direction column, and it is leftwards for the
    // next-station search.
    train.HeadDirection = 0;
    store().UpdateTrainStatus(slot, train, 1);
  }
  // Dispatches the Trains command and returns the list held in the ActiveTrains slot, or null when
  // none opened.
  TTActive* OpenTrains() { return ChooseListCommand<TTActive>(res::CM_ACTIVE_TRAINS, TheDataWindows.ActiveTrains); }
  // Returns the cell texts of one column, from the top row down, in the order the list shows them.
  static QStringList Column(TListFrame* list, int column) { return ColumnTexts(list, column); }
  static void SelectRow(TListFrame* list, int row) { list->List()->selectRow(row); }
  static QCheckBox* Box(QWidget* window, int id) { return FindControl<QCheckBox>(window, id); }
  static QPushButton* Button(QWidget* window, int id) { return FindControl<QPushButton>(window, id); }
  static QStringList PopupItems(QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    return items;
  }
  // Returns an empty string when nothing was said, so tests can compare against it without first
  // checking the count.
  std::string LastMessage() const { return messages.Calls.empty() ? "" : messages.Calls.back().Text; }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// ------------------------------------------------------------------------------------------ active train list

TEST_F(TrainListsTest, TrainsOpensTheListSortedByEtaWithItsColumnsAndTheFiltersAndSortSurviveARestart) {
  // Slot order B, A, C is not ETA order. The first column check therefore proves that the list
  // sorts.
  Put(0, {"B", TrainState::Moving, 9 * 3600, 0});
  Put(1, {"A", TrainState::Scheduled, 7 * 3600 + 5 * 60});
  Put(2, {"C", TrainState::Gone});

  TTActive* list = OpenTrains();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "Active Train List - Sorted by ETA");
  const QAbstractItemModel* rows = list->List()->model();
  ASSERT_EQ(rows->columnCount(), 13);
  EXPECT_EQ(rows->headerData(0, Qt::Horizontal).toString(), "Train ID");
  EXPECT_EQ(rows->headerData(11, Qt::Horizontal).toString(), "Next Station Stop/Time");
  EXPECT_EQ(rows->headerData(12, Qt::Horizontal).toString(), "Part of Train");
  // A (25500 s) comes before B (32400 s). C has no ETA, so it is last.
  EXPECT_EQ(Column(list, 0), (QStringList{"A", "B", "C"})) << "by ETA, no ETA last";
  EXPECT_EQ(Column(list, 4), (QStringList{"", "- ", ""})) << "the head block's track name; none off the layout";
  EXPECT_EQ(Column(list, 5), (QStringList{"", "Left", ""}));
  EXPECT_EQ(Column(list, 7), (QStringList{"07:05", "09:00", ""})) << "a train that left shows no times";
  EXPECT_EQ(Column(list, 3), (QStringList{"Freight", "Freight", "Freight"}));

  // Checking a single state box unchecks All, so only the moving train B is left.
  Box(list, res::IDC_TRAINS_MOVING)->click();
  EXPECT_FALSE(Box(list, res::IDC_TRAINS_ALL)->isChecked());
  EXPECT_EQ(Column(list, 0), (QStringList{"B"}));
  // Unchecking Moving leaves no box checked, and an empty set of boxes lists nothing rather than
  // everything.
  Box(list, res::IDC_TRAINS_MOVING)->click();
  EXPECT_EQ(rows->rowCount(), 0) << "no box checked lists nothing";
  // Scheduled counts as arriving and Gone counts as complete, which gives A and C.
  Box(list, res::IDC_TRAINS_COMPLETE)->click();
  Box(list, res::IDC_TRAINS_ARRIVING)->click();
  EXPECT_EQ(Column(list, 0), (QStringList{"A", "C"}));
  Button(list, res::IDC_TRAINS_SORT_ID)->click();
  EXPECT_EQ(list->windowTitle(), "Active Train List - Sorted by ID");

  Exit();  // the open list keeps its settings in the option file
  // The restarted program holds only train A; the settings under test come from the option file,
  // not from the trains.
  Start();
  Put(1, {"A", TrainState::Scheduled, 7 * 3600});
  list = OpenTrains();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "Active Train List - Sorted by ID");
  EXPECT_FALSE(Box(list, res::IDC_TRAINS_ALL)->isChecked());
  EXPECT_TRUE(Box(list, res::IDC_TRAINS_ARRIVING)->isChecked());
  EXPECT_TRUE(Box(list, res::IDC_TRAINS_COMPLETE)->isChecked());
  EXPECT_FALSE(Box(list, res::IDC_TRAINS_MOVING)->isChecked());
  // Checking All clears each of the four state boxes.
  Box(list, res::IDC_TRAINS_ALL)->click();
  for (int id : {res::IDC_TRAINS_ARRIVING, res::IDC_TRAINS_STOPPED, res::IDC_TRAINS_MOVING, res::IDC_TRAINS_COMPLETE})
    EXPECT_FALSE(Box(list, id)->isChecked()) << id;
}

TEST_F(TrainListsTest, SortsByStatusAndByEtaAndOnlyAllShowsOtherStates) {
  // The ETA order is X 07:00, M1 08:00, S1 09:00, then A0 and A1 tied at 10:00 and A2 with none.
  // A0 sits in slot 5 but still comes before A1 in slot 3: ties go by ID, not by slot.
  Put(0, {"M1", TrainState::Moving, 8 * 3600, 0});
  Put(1, {"S1", TrainState::Stopped, 9 * 3600, 1});
  Put(2, {"A2", TrainState::Scheduled, -1});
  Put(3, {"A1", TrainState::Scheduled, 10 * 3600});
  Put(4, {"X", TrainState::CrewExpired, 7 * 3600, 1});
  Put(5, {"A0", TrainState::Scheduled, 10 * 3600});

  TTActive* list = OpenTrains();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Column(list, 0), (QStringList{"X", "M1", "S1", "A0", "A1", "A2"})) << "ETA, then state, then ID";
  Button(list, res::IDC_TRAINS_SORT_STATUS)->click();
  EXPECT_EQ(list->windowTitle(), "Active Train List - Sorted by Status");
  // The state order is Scheduled, Stopped, Moving, crew expired. A0 and A1 keep their ID order
  // inside the 10:00 tie, and A2, with no ETA, follows them.
  EXPECT_EQ(Column(list, 0), (QStringList{"A0", "A1", "A2", "S1", "M1", "X"})) << "state, then ETA, then ID";
  // Each click checks one of the four boxes, yet X is still missing: a crew-expired train matches
  // none of them.
  for (int id : {res::IDC_TRAINS_ARRIVING, res::IDC_TRAINS_STOPPED, res::IDC_TRAINS_MOVING, res::IDC_TRAINS_COMPLETE})
    Box(list, id)->click();
  EXPECT_FALSE(Column(list, 0).contains("X")) << "stopped for crew expiration: only under All";
}

TEST_F(TrainListsTest, PartOfTrainNamesTheJoinedTrainsFromTheFrontAndADamagedChainEnds) {
  // Slots 0, 1 and 2 link front to back through Ahead and Behind. Slot 3 has no links, so its text
  // is empty.
  Put(0, {"401", TrainState::Moving, 8 * 3600, 0, "W", -1, 1});
  Put(1, {"402", TrainState::Merged, -1, 0, "W", 0, 2});
  Put(2, {"403", TrainState::Merged, -1, 0, "W", 1, -1});
  Put(3, {"500", TrainState::Moving, 8 * 3600, 1});
  // Every member of the chain, whichever slot the walk starts from, gets the same text.
  for (int slot : {0, 1, 2}) EXPECT_EQ(trains::PartOfTrainText(store(), slot), "(401)(402)") << slot;
  EXPECT_EQ(trains::PartOfTrainText(store(), 3), "");

  // Two trains linked to each other both ways: the walks stop at a train seen before.
  Put(5, {"L1", TrainState::Moving, -1, 0, "W", 6, 6});
  Put(6, {"L2", TrainState::Moving, -1, 0, "W", 5, 5});
  // Without the stop at a train already seen, this two-train loop would never end.
  EXPECT_EQ(trains::PartOfTrainText(store(), 5), "(L2)(L1)");

  TTActive* list = OpenTrains();
  ASSERT_NE(list, nullptr);
  Button(list, res::IDC_TRAINS_SORT_ID)->click();
  // Sorted by ID, the first three rows are 401, 402 and 403, and each shows the chain's text.
  EXPECT_EQ(Column(list, 12).mid(0, 3), (QStringList{"(401)(402)", "(401)(402)", "(401)(402)"}));
  EXPECT_EQ(Column(list, 7)[1], "") << "a merged train shows no ETA";
}

TEST_F(TrainListsTest, NextStationStopFollowsTheDirectionAndSkipsStopsMade) {
  for (int p : {0, 1, 2}) {
    PlatformData platform = store().GetPlatformData(p);
    platform.InUse = 1;
    // The platforms are named "P", "Q" and "R" for indexes 0, 1 and 2.
    SetFieldText(platform.Name, std::string(1, static_cast<char>('P' + p)));
    store().UpdatePlatformData(p, platform);
  }
  Put(0, {"R", TrainState::Moving, -1, 0});
  TrainStationTime times = store().GetTrainStationTime(0);
  // -1 marks no stop at a platform. This train stops at P at 08:00 and at R at 09:15.
  for (int32_t& time : times.Times) time = -1;
  times.Times[0] = 8 * 3600;
  times.Times[2] = 9 * 3600 + 15 * 60;
  store().UpdateTrainStationTime(0, times);
  TrainStatus train = store().GetTrainStatus(0);
  train.HeadDirection = 1;
  store().UpdateTrainStatus(0, train);
  // Heading in direction 1, the first pending stop is P.
  EXPECT_EQ(trains::NextStationText(store(), 0), "P/08:00");
  TrainStop stops = store().GetTrainStop(0);
  // Marking the stop at platform 0 as made skips P, so R is next.
  stops.Stops[0] = 1;
  store().UpdateTrainStop(0, stops);
  EXPECT_EQ(trains::NextStationText(store(), 0), "R/09:15");
  train.HeadDirection = 0;
  store().UpdateTrainStatus(0, train);
  times.Times[2] = -1;
  store().UpdateTrainStationTime(0, times);
  // With R's time cleared and P already made, no stop is pending, and the text is empty.
  EXPECT_EQ(trains::NextStationText(store(), 0), "") << "leftwards from the last platform: none pending";
}

TEST_F(TrainListsTest, FindTrainTellsOfTrainsOffTheLayoutAndElseScrollsToTheTrainAndMinimisesTheList) {
  Put(0, {"401", TrainState::Scheduled, 7 * 3600 + 5 * 60});
  Put(1, {"402", TrainState::Gone});
  Put(2, {"403", TrainState::Moving, 7 * 3600, 1});
  TTActive* list = OpenTrains();
  ASSERT_NE(list, nullptr);
  Button(list, res::IDC_TRAINS_SORT_ID)->click();

  // The list opens with its first row selected. Clearing the selection tests the not-selected
  // message.
  list->List()->clearSelection();  // the list opens on its first row
  Button(list, res::IDC_TRAINS_FIND)->click();
  EXPECT_EQ(LastMessage(),
            "A train has not be selected.  Select a train by placing the mouse pointer on the Train ID "
            "and then click the mouse left or right button.");
  SelectRow(list, 0);
  Button(list, res::IDC_TRAINS_FIND)->click();
  // This message gives the hour without a leading zero, unlike the "07:05" shown in the ETA
  // column.
  EXPECT_EQ(LastMessage(), "Train will arrive on territory at location \"W\" at 7:05.");
  SelectRow(list, 1);
  Button(list, res::IDC_TRAINS_FIND)->click();
  EXPECT_EQ(LastMessage(), "Train is no longer on territory.");
  // Trains that are not on the layout only produce a message; the list stays shown.
  EXPECT_FALSE(list->isHidden());

  SelectRow(list, 2);
  // The double-click signal is emitted directly for row 2, train 403 on block 1. The list hides,
  // and the layout scrolls so that block 1's left label is centred.
  list->List()->doubleClicked(list->List()->model()->index(2, 0));
  EXPECT_TRUE(list->isHidden()) << "set aside, so that the layout shows";
  const BlockStatus block = store().GetBlockStatus(1);
  const layout::Point centre =
      layout().CurrentView().CentreOn(block.LeftLabelX, block.LeftLabelY, layout().width(), layout().height());
  EXPECT_EQ(layout().horizontalScrollBar()->value(), centre.X);
}

TEST_F(TrainListsTest, TheRowPopupLeavesOutFindTrainForTrainsNotYetOnAndOpensTheOSReport) {
  Put(0, {"401", TrainState::Scheduled, 7 * 3600});
  Put(1, {"402", TrainState::Moving, 8 * 3600, 0});
  TTActive* list = OpenTrains();
  ASSERT_NE(list, nullptr);
  SelectRow(list, 0);
  // The request is emitted directly. The point only stands in for the mouse position; the selected
  // row decides which train the menu is for.
  list->List()->customContextMenuRequested(QPoint(5, 5));
  ASSERT_NE(list->PopupMenu(), nullptr);
  // Train 401 is only scheduled, so its menu has no Find Train.
  EXPECT_EQ(PopupItems(list->PopupMenu()), (QStringList{"OS", "Properties"}));
  SelectRow(list, 1);
  list->List()->customContextMenuRequested(QPoint(5, 5));
  ASSERT_NE(list->PopupMenu(), nullptr);
  EXPECT_EQ(PopupItems(list->PopupMenu()), (QStringList{"Find Train", "OS", "Properties"}));
  // Item 1, "OS", opens the report for train 402. The title starts with a blank.
  list->PopupMenu()->actions()[1]->trigger();
  auto* report = qobject_cast<TTrainOSWindow*>(TheDataWindows.TrainOS.data());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle(), " Train \"402\" OS Report");
}

TEST_F(TrainListsTest, AStatusRequestOpensTheListOnThatTrainAndTheMinuteStepRefreshesIt) {
  Put(0, {"401", TrainState::Scheduled, 7 * 3600});
  Put(1, {"402", TrainState::Moving, 8 * 3600, 0});
  // The request is posted. The list exists only once the event loop has run.
  store().Shell().ShowActiveTrain(1);
  EXPECT_TRUE(TheDataWindows.ActiveTrains.isNull()) << "the request is posted";
  QCoreApplication::processEvents();
  auto* list = qobject_cast<TTActive*>(TheDataWindows.ActiveTrains.data());
  ASSERT_NE(list, nullptr);
  // The list tracks the row whose record is slot 1, the train that was asked for.
  EXPECT_EQ(list->Model()->Record(list->TrackedRow()), 1);

  // A train changes state while the list is open; the clock's next minute rebuilds it.
  TrainStatus train = store().GetTrainStatus(0);
  train.State = TrainState::Stopped;
  train.HeadBlock = 1;
  store().UpdateTrainStatus(0, train);
  // Changing a train marks the list out of date, but the cells keep the old text until the clock's
  // next minute step rebuilds them.
  EXPECT_EQ(store().ActiveListDirty, 1);
  EXPECT_EQ(Column(list, 4)[0], "");
  // RunTheClock followed by one engine tick is the minute step that rebuilds the list and clears
  // the dirty mark.
  RunTheClock(store());
  layout().TheEngine().Tick();
  EXPECT_EQ(store().ActiveListDirty, 0);
  EXPECT_EQ(Column(list, 4)[0], "- ");
}

// Train 301 is still to arrive when the list opens; when it stands at a signal, the clock's refill brings a
// status longer than any the list showed, and its column widens to show it whole, as every cell of the row.
TEST_F(TrainListsTest, ACellThatGrowsAfterTheListOpensIsShownWhole) {
  Put(0, {"301", TrainState::Scheduled, 5 * 3600 + 30 * 60});
  Put(1, {"302", TrainState::Moving, 5 * 3600, 1});
  TTActive* list = OpenTrains();
  ASSERT_NE(list, nullptr);
  QTableView* view = list->List();
  ASSERT_EQ(Column(list, 0)[1], "301");
  // Row 1 is 301. Its status cell's width while the train is still due is the width its column
  // first gets.
  const int before = view->columnWidth(1);

  TrainStatus train = store().GetTrainStatus(0);
  train.State = TrainState::Stopped;
  train.Reason = StopReason::WaitSignal;
  train.HeadBlock = train.RearBlock = 0;
  store().UpdateTrainStatus(0, train);
  RunTheClock(store());
  layout().TheEngine().Tick();
  // After the refill the status reads "stopped waiting signal.", which is wider than the column
  // was.
  ASSERT_EQ(Column(list, 1)[1], "stopped waiting signal.");
  ASSERT_GT(view->sizeHintForIndex(view->model()->index(1, 1)).width(), before) << "the status grew past its column";
  // Every cell of the row must fit its column, not only the status cell that grew.
  for (int column = 0; column < view->model()->columnCount(); ++column) {
    const QModelIndex cell = view->model()->index(1, column);
    EXPECT_GE(view->columnWidth(column), view->sizeHintForIndex(cell).width()) << cell.data().toString().toStdString();
  }
}

// ------------------------------------------------------------------------------------------ arrivals and platforms

TEST_F(TrainListsTest, TheArrivalListShowsTrainsDueInEtaOrderLosesAnEnteredTrainAndCascades) {
  Put(0, {"B", TrainState::Scheduled, 8 * 3600});
  Put(1, {"A", TrainState::Scheduled, 7 * 3600});
  Put(2, {"C", TrainState::Scheduled, 8 * 3600});
  // D enters at "E", so the list for "W" leaves it out.
  Put(3, {"D", TrainState::Scheduled, 6 * 3600, -1, "E"});
  const int west = 0;  // the builder's first location
  ASSERT_GE(west, 0);
  TTArrival* arrivals = OpenArrivalList(store(), west, TheMainFrame);
  ASSERT_NE(arrivals, nullptr);
  EXPECT_EQ(arrivals->windowTitle(), " Trains Arriving at Entrance Location \"W\"");
  // B and C tie at 08:00 and keep slot order, B in slot 0 before C in slot 2.
  EXPECT_EQ(Column(arrivals, 0), (QStringList{"A", "B", "C"})) << "equal times keep slot order";
  EXPECT_EQ(Column(arrivals, 1), (QStringList{"07:00", "08:00", "08:00"}));

  TrainStatus entered = store().GetTrainStatus(0);
  entered.State = TrainState::Moving;
  // B drops out as soon as its record changes, with no clock step in between.
  store().UpdateTrainStatus(0, entered);
  EXPECT_EQ(Column(arrivals, 0), (QStringList{"A", "C"}));

  EXPECT_EQ(OpenArrivalList(store(), west, TheMainFrame), arrivals) << "one window per location";
  // The place set here is kept when the window is deleted and used again when it reopens. The
  // second location's window then opens 10 pixels right and 10 pixels down from it.
  arrivals->setGeometry(100, 100, 400, 200);
  delete arrivals;  // keeps its place
  arrivals = OpenArrivalList(store(), west, TheMainFrame);
  TTArrival* east = OpenArrivalList(store(), 1, TheMainFrame);
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(east->geometry().topLeft() - arrivals->geometry().topLeft(), QPoint(10, 10));
  // -1 is not a location, so no window opens.
  EXPECT_EQ(OpenArrivalList(store(), -1, TheMainFrame), nullptr);

  // A right click with one row selected views the train's schedule (none for these trains: nothing opens).
  east->List()->clearSelection();  // the list opens on its first row
  east->List()->customContextMenuRequested(QPoint(1, 1));
  EXPECT_EQ(LastMessage(),
            "A train has not be selected.  Select a train by placing the mouse pointer on the Train "
            "ID and then click the mouse left or right button.");
}

TEST_F(TrainListsTest, ThePlatformListShowsPendingStopsUpToTheEndTime) {
  PlatformData platform = store().GetPlatformData(0);
  platform.InUse = 1;
  SetFieldText(platform.Name, "Main");
  store().UpdatePlatformData(0, platform);
  BlockData block = store().GetBlockData(1);
  // Giving block 1 the platform's name is what ties the block to platform 0. Block 0 stays without
  // a platform.
  SetFieldText(block.PlatformName, "Main");
  store().UpdateBlockData(1, block);
  // stopAt gives a train exactly one stop, at platform 0, at the given clock time.
  const auto stopAt = [this](int slot, int32_t time) {
    TrainStationTime times = store().GetTrainStationTime(slot);
    for (int32_t& t : times.Times) t = -1;
    times.Times[0] = time;
    store().UpdateTrainStationTime(slot, times);
  };
  Put(0, {"Late", TrainState::Moving, -1, 0});
  stopAt(0, 20 * 3600);
  Put(1, {"Due", TrainState::Scheduled, -1});
  stopAt(1, 9 * 3600);
  Put(2, {"Done", TrainState::Moving, -1, 1});
  stopAt(2, 8 * 3600);
  // "Done" has already made its stop, so it never shows.
  TrainStop stops = store().GetTrainStop(2);
  stops.Stops[0] = 1;
  store().UpdateTrainStop(2, stops);
  // An end time of 12:00 keeps "Late", due at 20:00, off the list.
  store().SimEndTime = 12 * 3600;

  EXPECT_EQ(OpenPlatformListOfBlock(store(), 0, TheMainFrame), nullptr) << "a block with no platform";
  TTPlatform* stopsList = OpenPlatformListOfBlock(store(), 1, TheMainFrame);
  ASSERT_NE(stopsList, nullptr);
  EXPECT_EQ(stopsList->windowTitle(), " Trains Stopping at Platform \"Main\"");
  EXPECT_EQ(Column(stopsList, 0), (QStringList{"Due"}));
  // A train that has not entered yet shows the location where it will arrive.
  EXPECT_EQ(Column(stopsList, 4), (QStringList{"Arriving \"W\""}));
  // -1 lifts the end-time limit. The list is rebuilt by hand because changing the end time alone
  // does not rebuild it.
  store().SimEndTime = -1;
  stopsList->ListBuild();
  EXPECT_EQ(Column(stopsList, 0), (QStringList{"Due", "Late"}));
  EXPECT_EQ(Column(stopsList, 1), (QStringList{"09:00", "20:00"}));

  stopsList->List()->clearSelection();  // the list opens on its first row
  Button(stopsList, res::IDC_TRAINS_FIND)->click();
  EXPECT_EQ(LastMessage(),
            "A train has not be selected.  Select a train by placing the mouse pointer on the Train "
            "ID and then click the mouse left or right button.");
  // The list is hidden after the message, so it is shown again before the menu step.
  EXPECT_TRUE(stopsList->isHidden());
  stopsList->showNormal();
  SelectRow(stopsList, 0);
  stopsList->List()->customContextMenuRequested(QPoint(1, 1));
  ASSERT_NE(stopsList->PopupMenu(), nullptr);
  // Row 0 is "Due", a scheduled train, so its menu has only Properties.
  EXPECT_EQ(PopupItems(stopsList->PopupMenu()), (QStringList{"Properties"}));
}

// ------------------------------------------------------------------------------------------ OS report

TEST_F(TrainListsTest, TheOSReportListsHitTimesPerOSPointAndFollowsTheTrainLastAskedFor) {
  // OS slot 2 stays free. The report stops there, so "Hidden" in slot 3 is never listed.
  for (int slot : {0, 1, 3}) {
    OSData os = store().GetOSData(slot);
    os.InUse = 1;
    SetFieldText(os.Name, slot == 0 ? "Alder" : slot == 1 ? "Birch" : "Hidden");
    store().UpdateOSData(slot, os);
  }
  Put(0, {"401", TrainState::Moving, -1, 0});
  Put(1, {"402", TrainState::Moving, -1, 0});
  // Eleven hits of 401 at Alder (block 0), one of 402, one at a device that is neither.
  int count = 0;
  // Each call stores the next hit: device (the OS slot), train slot, and clock minutes.
  auto hit = [&](uint16_t device, uint16_t train, int32_t minutes) {
    store().UpdateOSHit(count++, OSHit{device, train, minutes});
  };
  // 2915 minutes is 2 days 35 minutes, shown as "00:35 Tu (2)". The eleven hits run from 00:35 to
  // 00:45.
  for (int i = 0; i < 11; ++i) hit(0, 0, 2915 + i);
  hit(0, 1, 100);
  hit(3000, 0, 50);
  // The report reads only as many hits as the stored count says.
  store().SetOSHitCount(count);

  TTrainOSWindow* report = OpenTrainOSReport(store(), 0, TheMainFrame);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle(), " Train \"401\" OS Report");
  const QAbstractItemModel* rows = report->List()->model();
  ASSERT_EQ(rows->columnCount(), 11);
  EXPECT_EQ(Column(report, 0), (QStringList{"Alder", "Birch"})) << "the first free OS slot ends the list";
  EXPECT_EQ(rows->index(0, 1).data().toString(), "00:35 Tu (2)");
  // Columns 1 to 10 hold one time each, so 00:45, the eleventh hit, is dropped.
  EXPECT_EQ(rows->index(0, 10).data().toString(), "00:44 Tu (2)") << "ten times; the eleventh is not shown";
  EXPECT_EQ(rows->index(1, 1).data().toString(), "");

  // The number in parentheses is the second argument, not a value worked out from the minutes.
  EXPECT_EQ(trains::OSHitText(2915, 1), "00:35 Tu (1)");

  // The layout's train pop-up asks through the list service: the same window follows the other train.
  store().Lists().ShowTrainOSWindow(" Train \"402\" OS Report", 1);
  EXPECT_EQ(TheDataWindows.TrainOS.data(), report);
  EXPECT_EQ(report->windowTitle(), " Train \"402\" OS Report");
  // 100 minutes on day 0 shows as "01:40 Su (0)".
  EXPECT_EQ(rows->index(0, 1).data().toString(), "01:40 Su (0)");
}

// ------------------------------------------------------------------------------------------ CTC train dialog

TEST(CrewTimeTest, SplitsHoursAndMinutesAsTyped) {
  // Without a colon, the last two digits are the minutes, so "930" gives 9 and 30 and "5" gives 0
  // and 5. Out-of-range values such as 24:00 and 23:60 split as typed; it is the dialog that
  // refuses them.
  const struct {
    const char* Text;
    int Hours;
    int Minutes;
  } cases[] = {{"930", 9, 30}, {"0930", 9, 30}, {"09:30", 9, 30}, {"5", 0, 5}, {"24:00", 24, 0}, {"23:60", 23, 60}};
  for (const auto& c : cases) EXPECT_EQ(SplitCrewTime(c.Text), std::make_pair(c.Hours, c.Minutes)) << c.Text;
}

TEST_F(TrainListsTest, InCTCModeTheReportsPropertiesEditTheTrainAndAChangedIDIsSentForItsHeadBlock) {
  OSData os = store().GetOSData(0);
  os.InUse = 1;
  SetFieldText(os.Name, "Alder");
  store().UpdateOSData(0, os);
  Put(0, {"401", TrainState::Moving, -1, 1});
  TrainStatus ctcTrain = store().GetTrainStatus(0);
  // 1200 minutes, which the dialog shows as "20:00".
  ctcTrain.CrewExpiry = 20 * 60;  // a CTC train's crew expiration is minutes after midnight
  store().UpdateTrainStatus(0, ctcTrain, 1);
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  // Emptying the queue lets the test count exactly the lines the accepted dialog sends.
  store().CTCQueue.Count = 0;
  TTrainOSWindow* report = OpenTrainOSReport(store(), 0, TheMainFrame);
  ASSERT_NE(report, nullptr);

  bool opened = false;
  OnModal<TTrainDialog>([&](TTrainDialog* dialog) {
    opened = true;
    EXPECT_EQ(dialog->windowTitle(), "Train Information");
    EXPECT_EQ(FindControl<QLineEdit>(dialog, res::IDC_TRAIN_DIALOG_ID)->text(), "401");
    EXPECT_EQ(FindControl<QLineEdit>(dialog, res::IDC_TRAIN_DIALOG_CREW)->text(), "20:00");
    EXPECT_EQ(FindControl<QComboBox>(dialog, res::IDC_TRAIN_DIALOG_TYPE)->currentText(), "Freight");
    EXPECT_EQ(FindControl<QComboBox>(dialog, res::IDC_TRAIN_DIALOG_ENTRANCE)->currentText(), "W");
    auto* crew = FindControl<QLineEdit>(dialog, res::IDC_TRAIN_DIALOG_CREW);
    // The three refusals come in turn: hour over 23, minute over 59, then an empty ID. Each keeps
    // the dialog open and changes nothing.
    crew->setText("24:00");
    dialog->accept();
    EXPECT_EQ(LastMessage(), "The hour in the crew expiration field is greater than 23.");
    EXPECT_TRUE(dialog->isVisible());
    crew->setText("23:60");
    dialog->accept();
    EXPECT_EQ(LastMessage(), "The minute in the crew expiration field is greater than 59.");
    FindControl<QLineEdit>(dialog, res::IDC_TRAIN_DIALOG_ID)->setText("");
    dialog->accept();
    EXPECT_EQ(LastMessage(), "You must specify a train ID.");
    EXPECT_EQ(store().CTCQueue.Count, 0) << "nothing stored while refused";
    FindControl<QLineEdit>(dialog, res::IDC_TRAIN_DIALOG_ID)->setText("777");
    crew->setText("930");
    FindControl<QLineEdit>(dialog, res::IDC_TRAIN_DIALOG_LENGTH)->setText("20");
    FindControl<QComboBox>(dialog, res::IDC_TRAIN_DIALOG_EXIT)->setCurrentText("(none)");
    dialog->accept();
  });
  Button(report, res::IDC_TRAINS_PROPERTIES)->click();
  EXPECT_TRUE(opened);
  const TrainStatus train = store().GetTrainStatus(0);
  EXPECT_EQ(FieldText(train.TrainId), "777");
  EXPECT_EQ(+train.Length, 20) << "no minimum length here";
  // "930" is stored as 9 * 60 + 30 = 570 minutes.
  EXPECT_EQ(+train.CrewExpiry, 9 * 60 + 30);
  EXPECT_EQ(FieldText(train.Exit), "");
  EXPECT_EQ(report->windowTitle(), " Train \"777\" OS Report");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TheDataWindows.TrainOS.data(), report) << "the report of a train renamed stays open";
  EXPECT_TRUE(report->isVisible());
  ASSERT_EQ(store().CTCQueue.Count, 1);
  const std::string line = store().CTCQueue.Lines[0].data();
  // The one queued line starts with the head block's entry, block 1.
  EXPECT_EQ(line.rfind("BLOCK,0000,BLOCK0001,", 0), 0u) << "the head block's line: " << line;
}

TEST_F(TrainListsTest, InCTCModeTheRunStatePaneReadsAfterTheTrainDialogWhatItReadBefore) {
  Put(0, {"401", TrainState::Moving, -1, 1});
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  // The run-state pane starts empty. Both Cancel and OK must leave it empty, and the dialog must
  // not write to it while open.
  RunStateField->setText("");  // as the mode command leaves it
  TTrainOSWindow* report = OpenTrainOSReport(store(), 0, TheMainFrame);
  ASSERT_NE(report, nullptr);
  for (const bool accept : {false, true}) {
    QString during;
    OnModal<TTrainDialog>([&](TTrainDialog* dialog) {
      during = RunStateField->text();
      accept ? dialog->accept() : dialog->reject();
    });
    Button(report, res::IDC_TRAINS_PROPERTIES)->click();
    EXPECT_EQ(during, "") << "the clock runs on behind the dialog";
    EXPECT_EQ(RunStateField->text(), "") << (accept ? "OK" : "Cancel");
  }
}

}  // namespace
