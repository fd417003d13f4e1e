// "A First Session", the help page a newcomer follows, walked on the demonstration territory by a fresh program
// (no settings) through its real windows, step by step as the page tells it. What the page states is kept below
// as data, each claim with the step that makes it: the page must still state it, and the walk holds it.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialogs/crew_dialogs.h"
#include "dialogs/dialog_kit.h"
#include "dialogs/permit_request_dialog.h"
#include "dialogs/playback_time_dialog.h"
#include "dialogs/qt_dialog_service.h"
#include "dialogs/run_dialogs.h"
#include "dialogs/train_entry_dialog.h"
#include "engine/permit_times.h"
#include "engine/run_control.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/permit_request_ids.h"
#include "resources/resource_ids.h"
#include "resources/run_control_ids.h"
#include "resources/train_dialog_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/find_dialogs.h"
#include "shell/globals.h"
#include "shell/layout_hover.h"
#include "shell/layout_painter.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/operating_mode.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

// What the page states, in its words: the step, a name the walk looks the claim up by, and the text the page
// carries for it (spacing as a reader sees it).
struct Claim {
  const char* Step;
  const char* Key;
  const char* Text;
};

const Claim kClaims[] = {
    {"1", "run state at first", "the run state Stop"},
    {"1", "clock at first", "not started"},
    {"2", "start time", "05:00 Monday"},
    {"2", "start again", "You will need to click the Start button again to start the timer."},
    {"2", "last alert off", "check Display Last Alert: on a fresh program it is off"},
    {"2", "run state running", "the bar reads Run"},
    {"2", "hints", "two hints explain how to throw a switch and clear a signal"},
    {"2", "speed", "(20 at first)"},
    {"3", "first train", "Freight 301 is due at W2 at 05:00"},
    {"3", "moving colour", "its ID in blue over the train while it moves"},
    {"3", "arrival alert", "Train - \"301\" has just arrived on territory at W2."},
    {"3", "signal", "2T01R"},
    {"3", "stop at 2T03R", "the same way, 2T02R and 2T03R, and stop there"},
    {"3", "2T04R over S1",
     "the route from 2T04R runs over switch S1, and a switch with a route cleared over it will not move"},
    {"names", "block name", "Name \"AF-BX 2\""},
    {"names", "signal name", "Name \"2T01R\""},
    {"names", "switch name", "Name \"S1\""},
    {"names", "siding", "AF-BX Siding"},
    {"names", "crossovers", "each a pair of switches the pointer names X1a and X1b"},
    {"names", "block by its signal", "Block 2T01 is the stretch of track 2 that ends at signal 2T01R"},
    {"names", "find signal", "Find > Find Signal By Name lists the signals and takes you to the one you click."},
    {"4", "switch", "Left-click switch S1: it moves to its reverse position"},
    {"4", "switch back", "Throw S1 back by clicking it again"},
    {"4", "siding length", "the siding shows Len 3000"},
    {"4", "freight length", "and 301 Len 5000"},
    {"4", "leaves at E2", "Keep 301 on track 2 to Eastbrook, where it leaves at E2."},
    {"4", "302", "at 05:40, freight 302 comes the other way at E1"},
    {"5", "passenger train", "Passenger train 101 enters at W2 at 06:00"},
    {"5", "its stops", "stops at Ashford 2 (leaving at 06:08) and Bexley 2 (06:30)"},
    {"5", "102", "102 comes the other way from E1 at 06:35"},
    {"7", "slow order", "Slow Order Active - Location \"Track AF-BX 1\" until 18:00."},
    {"7", "slow order time", "just after 07:00"},
    {"8", "yard train", "Local 501 comes out of Millbrook Yard at 09:15"},
    {"8", "yard entrance", "naming the train and its entrance BR"},
    {"8", "yard train enters", "Train - \"501\" has just arrived on territory at BR."},
    {"9", "permit asked", "AF-BX Siding for an hour and a half of tie renewal"},
    {"9", "permit times", "asking from the present minute, 09:59, to 11:29"},
    {"9", "permit start moves",
     "a start already past when you press it moves to the moment you press, and the end moves with it, the hour and a "
     "half kept"},
    {"9", "stop first",
     "press Stop first: the window waits while the clock stands, Authorized keeps the times as you gave them"},
    {"9", "permit active", "Block Permit Active - track \"AF-BX Siding\" to start at 09:59 and end at 11:29."},
    {"9", "permit released", "Block Permit Released - track \"AF-BX Siding\"."},
    {"10", "crew warning", "Freight 305 enters at W2 at 11:20"},
    {"10", "crew time", "Train - \"305\" crew time will expire at 11:30"},
    {"9", "permit shown", "the siding turns blue with the permit's end time written on it in red"},
    {"9", "permit no route", "no route can be cleared into it until the permit ends"},
    {"10", "change crew", "Train \"305\" Change Crew"},
    {"10", "crew where it stands",
     "for a crew whose time has run out the new crew comes to where the train stands, called two to twelve hours "
     "ahead"},
    {"10", "crew out", "at 11:33 Train - \"305\" is stopped due to crew expiration"},
    {"11", "saved name", "the name offered is default.ssm"},
    {"11", "file menu foot", "right after the save it names the territory, default.trk"},
    {"11", "reopened", "File > Open Previous Saved Simulation brings the run back exactly as saved"},
    {"12", "mode question",
     "You cannot change operating modes while the simulation is running. You must restart the simulation. Do you "
     "want to restart the simulation now?"},
    {"12", "recording name", "The next dialog will ask for the name of the playback file."},
    {"12", "ply", "recordings end in .ply, the ending Mode > Playback looks for"},
    {"13", "evening", "local 503 at E1 at 19:00, the last train, 122, at E1 at 21:35"},
};

QString Plain(const QString& text) { return text.simplified(); }

QString PageText(const QString& name = "first-session.html") {
  QFile page(CORVANE_SOURCE_DIR "/docs/help/" + name);
  if (!page.open(QIODevice::ReadOnly)) return {};
  return Plain(QTextDocumentFragment::fromHtml(QString::fromUtf8(page.readAll())).toPlainText());
}

const Claim& Said(const std::string& key) {
  for (const Claim& claim : kClaims)
    if (key == claim.Key) return claim;
  ADD_FAILURE() << "no claim " << key;
  return kClaims[0];
}

TEST(FirstSessionPageTest, ThePageStillMakesEveryClaimTheWalkHolds) {
  EnsureQApplication();
  const QString page = PageText();
  ASSERT_FALSE(page.isEmpty());
  for (const Claim& claim : kClaims) {
    EXPECT_TRUE(page.contains(Plain(claim.Text))) << "step " << claim.Step << ": " << claim.Text;
  }
}

class FirstSessionTest : public ::testing::Test {
 protected:
  FirstSessionTest() {
    app_ = StartOnTheDemonstration(folder_, &messages);
    app_->ShowFrame();
    // The start-up's posted load, which shows the clock as it ends.
    for (int i = 0; i < 100 && ClockField->text().isEmpty(); ++i) QCoreApplication::processEvents();
  }

  Corvane3Data& store() { return *TheStore; }
  bool Run(int command) { return TheMainFrame->Commands().Dispatch(command); }
  // One tick of the frame's timer; the alerts it raised are kept with their stamps.
  void Tick() {
    TheLayoutWindow->EvTimer(res::TIMER_TICK);
    const int fresh = store().Run.AlertCounter - alertsSeen_;
    for (int i = std::max(0, store().Run.AlertLinesUsed - fresh); i < store().Run.AlertLinesUsed; ++i)
      alerts_.emplace_back(store().Run.AlertLines[i].data());
    alertsSeen_ = store().Run.AlertCounter;
  }
  // The clock runs on, the trains' routes cleared as they wait (what the page has the user do between its steps),
  // until `done` holds or the time of day passes `minute` with nothing waited for.
  void RunUntil(int minute, const std::function<bool()>& done = {}) {
    demo::DemoDispatcher dispatcher(store(), TheLayoutWindow->TheEngine());
    for (int tick = 0; tick < 40000; ++tick) {
      if (done ? done() : store().GetSimTimeOfDay() >= minute * 60) return;
      if (done && store().GetSimTimeOfDay() >= (minute + 120) * 60) return;
      Tick();
      dispatcher.ClearForWaitingTrains();
    }
  }
  // An alert of the run whose stamp begins `at` and that says `text`.
  bool Alerted(const std::string& at, const std::string& text) const {
    for (const std::string& line : alerts_) {
      // "ALERT 0001  05:00 Train - ..."
      const size_t stamp = line.find("  ");
      if (stamp == std::string::npos) continue;
      if (line.compare(stamp + 2, at.size(), at) == 0 &&
          Plain(QString::fromStdString(line)).contains(Plain(QString::fromStdString(text))))
        return true;
    }
    return false;
  }
  int Location(const std::string& name) {
    for (int i = 0; i < kMaxLocations; ++i)
      if (store().GetOrgData(i).InUse && FieldText(store().GetOrgData(i).Name) == name) return i;
    return -1;
  }
  int Platform(const std::string& name) {
    for (int i = 0; i < kMaxPlatforms; ++i)
      if (store().GetPlatformData(i).InUse && FieldText(store().GetPlatformData(i).Name) == name) return i;
    return -1;
  }
  template <class List>
  std::vector<std::string> ListRows(int at) {
    List list(store(), at, TheMainFrame);
    list.show();
    QCoreApplication::processEvents();
    return Rows(&list);
  }
  // The recent files listed at the foot of the File menu, as their names read.
  static QStringList FileMenuFoot() {
    QStringList names;
    for (QAction* action : TheMainFrame->FileMenu()->actions()) {
      const QString text = action->text();
      if (text.endsWith(".trk") || text.endsWith(".ssm")) names << QFileInfo(text.section(' ', -1)).fileName();
    }
    return names;
  }
  bool MessageSaid(const std::string& text) {
    for (const auto& call : messages.Calls)
      if (Plain(QString::fromStdString(call.Text)) == Plain(QString::fromStdString(text))) return true;
    return false;
  }

  template <class Data, class Get>
  static int Named(int count, Get get, const std::string& name) {
    for (int i = 0; i < count; ++i) {
      const Data data = get(i);
      if (data.InUse != 0 && FieldText(data.Name) == name) return i;
    }
    return -1;
  }
  int Block(const std::string& name) {
    return Named<BlockData>(
        kMaxBlocks, [this](int i) { return store().GetBlockData(i); }, name);
  }
  int Signal(const std::string& name) {
    return Named<SignalData>(
        kMaxSignals, [this](int i) { return store().GetSignalData(i); }, name);
  }
  int Switch(const std::string& name) {
    return Named<SwitchData>(
        kMaxSwitches, [this](int i) { return store().GetSwitchData(i); }, name);
  }
  int Train(const std::string& id) {
    for (int slot = store().NextLiveTrainSlot(-1); slot >= 0; slot = store().NextLiveTrainSlot(slot))
      if (FieldText(store().GetTrainStatus(slot).TrainId) == id) return slot;
    return -1;
  }

  // The pointer at the middle of a cell, and a left click there, as the layout window receives them.
  QPointF CellMiddle(int column, int row) {
    const layout::View view = TheLayoutWindow->CurrentView();
    const layout::Point corner = view.CellToWindow(column, row);
    return {corner.X + view.CellSize() / 2.0, corner.Y + view.CellSize() / 2.0};
  }
  std::string HoverText(int column, int row) {
    TheLayoutWindow->ScrollToCell(column, row);
    QCoreApplication::processEvents();
    TheLayoutWindow->EvMouseMove(CellMiddle(column, row).toPoint());
    return MessageField->text().toStdString();
  }
  // The line the message line shows with the pointer on a train: over a cell of its head block.
  std::string TrainHover(int slot) {
    const BlockData head = store().GetBlockData(store().GetTrainStatus(slot).HeadBlock);
    const std::string id = "\"" + FieldText(store().GetTrainStatus(slot).TrainId) + "\"";
    for (int x = head.LeftCellX; x <= head.RightCellX; ++x) {
      const std::string text = HoverText(x, head.LeftCellY);
      if (text.rfind(id, 0) == 0) return text;
    }
    return {};
  }
  void Click(int column, int row) {
    TheLayoutWindow->ScrollToCell(column, row);
    QCoreApplication::processEvents();
    ClickWidget(TheLayoutWindow->viewport(), Qt::LeftButton, CellMiddle(column, row));
  }

  // The rows of a list window as "text|text|...".
  static std::vector<std::string> Rows(QWidget* list) {
    std::vector<std::string> rows;
    auto* view = list ? list->findChild<QTableView*>() : nullptr;
    if (!view) return rows;
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      std::string row;
      for (int c = 0; c < model->columnCount(); ++c)
        row += (c ? "|" : "") + model->index(r, c).data().toString().simplified().toStdString();
      rows.push_back(row);
    }
    return rows;
  }
  static bool HasRow(const std::vector<std::string>& rows, const std::vector<std::string>& cells) {
    for (const std::string& row : rows) {
      bool all = true;
      for (const std::string& cell : cells) all = all && ("|" + row + "|").find("|" + cell + "|") != std::string::npos;
      if (all) return true;
    }
    return false;
  }

  // Start, and the start time the page names chosen in its list: whether it was offered.
  bool ChooseStart() {
    bool offered = false;
    OnModal<TSelectStart>([&offered](TSelectStart* dialog) {
      auto* list = FindControl<QListWidget>(dialog, res::IDC_SELECT_START_LIST);
      ASSERT_NE(list, nullptr);
      for (int row = 0; row < list->count() && !offered; ++row) {
        if (Plain(list->item(row)->text()) != Said("start time").Text) continue;
        offered = true;
        ClickWidget(list->viewport(), Qt::LeftButton, list->visualItemRect(list->item(row)).center());
      }
      if (!offered) dialog->reject();
    });
    return Run(res::CM_START) && offered;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
  std::vector<std::string> alerts_;
  int alertsSeen_ = 0;
};

TEST_F(FirstSessionTest, ANewcomerFollowsThePageThroughAWeekday) {
  // 1. Open the program: nothing started (the frame's timer ticks from the start and shows the clock).
  Tick();
  EXPECT_EQ(RunStateField->text(), "Stop") << Said("run state at first").Text;
  EXPECT_EQ(ClockField->text(), "not started") << Said("clock at first").Text;
  EXPECT_EQ(store().NextLiveTrainSlot(-1), -1);

  // 2. Start, the start time, the message; Display Last Alert checked; Start again: the clock runs.
  ASSERT_TRUE(ChooseStart()) << Said("start time").Text;
  EXPECT_TRUE(MessageSaid(Said("start again").Text));
  EXPECT_FALSE(TheMainFrame->Commands().IsChecked(res::CM_DISPLAY_LAST_ALERT)) << Said("last alert off").Text;
  ASSERT_TRUE(Run(res::CM_DISPLAY_LAST_ALERT));
  EXPECT_TRUE(TheMainFrame->Commands().IsChecked(res::CM_DISPLAY_LAST_ALERT));
  messages.Calls.clear();
  ASSERT_TRUE(Run(res::CM_START));
  QCoreApplication::processEvents();
  EXPECT_EQ(RunStateField->text(), "Run") << Said("run state running").Text;
  EXPECT_EQ(SpeedField->text(), "20") << Said("speed").Text;

  // 3. 301 enters at W2 moving, its alert on the message line; the first tick brings the two hints.
  int train = -1;
  for (int tick = 0; tick < 600 && train < 0; ++tick) {
    Tick();
    train = Train("301");
  }
  ASSERT_GE(train, 0) << Said("first train").Text;
  ASSERT_GE(messages.Calls.size(), 2u) << Said("hints").Text;
  EXPECT_NE(messages.Calls[0].Text.find("switch"), std::string::npos);
  EXPECT_NE(messages.Calls[1].Text.find("signal"), std::string::npos);
  const TrainStatus freight = store().GetTrainStatus(train);
  EXPECT_EQ(FieldText(freight.Entrance), "W2") << Said("first train").Text;
  EXPECT_GT(freight.Speed, 0) << Said("moving colour").Text;
  EXPECT_TRUE(MessageField->text().contains(Said("arrival alert").Text)) << MessageField->text().toStdString();
  EXPECT_TRUE(Alerted("05:00", Said("arrival alert").Text));

  // Names on the layout: the signal at the right end of 2T01, below the track; a track's name; S1.
  const int block = Block("2T01");
  const int signal = Signal(Said("signal").Text);
  ASSERT_GE(block, 0);
  ASSERT_GE(signal, 0);
  const BlockData first = store().GetBlockData(block);
  const SignalData right = store().GetSignalData(signal);
  // The records are packed: their fields are read by value, not bound to the assertions' references.
  const int signalBlock = right.Block, signalX = right.CellX, signalY = right.CellY;
  const int blockRightX = first.RightCellX, blockRightY = first.RightCellY;
  EXPECT_EQ(signalBlock, block);
  EXPECT_GE(signalX, blockRightX - 1);
  EXPECT_GT(signalY, blockRightY) << "below the track";
  EXPECT_NE(HoverText(right.CellX, right.CellY).find(Said("signal name").Text), std::string::npos);
  const int afbx = Block("2T12");
  ASSERT_GE(afbx, 0);
  const BlockData between = store().GetBlockData(afbx);
  EXPECT_NE(HoverText((between.LeftCellX + between.RightCellX) / 2, between.LeftCellY).find(Said("block name").Text),
            std::string::npos);
  // The siding's name as the program gives it.
  const int siding = Block("AS");
  ASSERT_GE(siding, 0);
  const BlockData sidingData = store().GetBlockData(siding);
  EXPECT_NE(HoverText((sidingData.LeftCellX + sidingData.RightCellX) / 2, sidingData.LeftCellY).find("AF-BX Siding"),
            std::string::npos)
      << Said("siding").Text;
  // The crossovers' switches as the pointer names them.
  for (const char* name : {"X1a", "X1b", "X2a", "X2b", "X3a", "X3b"}) {
    const int crossover = Switch(name);
    ASSERT_GE(crossover, 0) << name;
    const SwitchData data = store().GetSwitchData(crossover);
    EXPECT_NE(HoverText(data.CellX, data.CellY).find("Name \"" + std::string(name) + "\""), std::string::npos)
        << Said("crossovers").Text;
  }
  // Find Signal By Name lists 2T01R, and a click on its line brings the layout to it.
  {
    TheLayoutWindow->ScrollToCell(180, first.RightCellY);
    QCoreApplication::processEvents();
    const auto shown = [](int column, int row) {
      return TheLayoutWindow->CurrentView().IsCellVisible(column, row, TheLayoutWindow->viewport()->width(),
                                                          TheLayoutWindow->viewport()->height());
    };
    ASSERT_FALSE(shown(right.CellX, right.CellY));
    bool listed = false;
    OnModal<TFindDialog>([&listed](TFindDialog* dialog) {
      QTreeWidget* list = dialog->List();
      for (int row = 0; row < list->topLevelItemCount() && !listed; ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0) != "2T01R") continue;
        listed = true;
        list->scrollToItem(item);
        ClickWidget(list->viewport(), Qt::LeftButton, list->visualItemRect(item).center());
      }
      if (!listed) dialog->reject();
    });
    ASSERT_TRUE(Run(find::SpecOf(find::Kind::SignalName).Command));
    EXPECT_TRUE(listed) << Said("find signal").Text;
    EXPECT_TRUE(shown(right.CellX, right.CellY)) << Said("find signal").Text;
  }

  // The symbols page's block and switch lines, as the pointer reads them on the demonstration.
  const QString symbols = PageText("layout-symbols.html");
  const BlockData twelve = store().GetBlockData(12);
  const QString blockLine =
      Plain(QString::fromStdString(HoverText((twelve.LeftCellX + twelve.RightCellX) / 2, twelve.LeftCellY)));
  EXPECT_TRUE(symbols.contains(blockLine)) << blockLine.toStdString();
  const SwitchData s1Named = store().GetSwitchData(Switch("S1"));
  const QString switchLine = Plain(QString::fromStdString(HoverText(s1Named.CellX, s1Named.CellY)));
  EXPECT_TRUE(symbols.contains(switchLine)) << switchLine.toStdString();
  // Its word on the demonstration's train pictures: every type a red diesel.
  EXPECT_TRUE(symbols.contains("on the demonstration territory every type is drawn as a red diesel"));
  for (int type = 0; type < kMaxTrainTypes; ++type) {
    if (store().TrainTypeRef(type).InUse == 0) continue;
    EXPECT_EQ(FieldText(store().TrainTypeRef(type).BitmapFiles[0]), "Red Diesel Left (internal bitmap)") << type;
  }

  // A left click on the signal clears its route; so do the next two, up to the one before S1.
  Click(right.CellX, right.CellY);
  EXPECT_NE(int{store().GetSignalStatus(signal).Aspect}, 5) << "the signal cleared";
  for (const char* next : {"2T02R", "2T03R"}) {
    const int ahead = Signal(next);
    ASSERT_GE(ahead, 0) << next;
    const SignalData data = store().GetSignalData(ahead);
    Click(data.CellX, data.CellY);
    EXPECT_NE(int{store().GetSignalStatus(ahead).Aspect}, 5) << Said("stop at 2T03R").Text;
  }

  // 4. S1, named so under the pointer: a click reverses it, a second sets it back.
  const int s1 = Switch("S1");
  ASSERT_GE(s1, 0);
  const SwitchData s1Data = store().GetSwitchData(s1);
  EXPECT_NE(HoverText(s1Data.CellX, s1Data.CellY).find(Said("switch name").Text), std::string::npos);
  ASSERT_EQ(int{store().GetSwitchStatus(s1).Position}, 0);
  Click(s1Data.CellX, s1Data.CellY);
  EXPECT_EQ(int{store().GetSwitchStatus(s1).Position}, 1) << Said("switch").Text;
  Click(s1Data.CellX, s1Data.CellY);
  EXPECT_EQ(int{store().GetSwitchStatus(s1).Position}, 0) << Said("switch back").Text;
  // The siding's length and 301's, read under the pointer: the freight does not fit, and keeps to track 2.
  const std::string sidingHover = HoverText((sidingData.LeftCellX + sidingData.RightCellX) / 2, sidingData.LeftCellY);
  EXPECT_NE(sidingHover.find("Len 3000,"), std::string::npos) << Said("siding length").Text;
  const std::string freightHover = TrainHover(train);
  EXPECT_EQ(freightHover.rfind("\"301\"", 0), 0u) << freightHover;
  EXPECT_NE(freightHover.find(" Len 5000 "), std::string::npos) << Said("freight length").Text;
  EXPECT_NE(freightHover.find("Exit \"E2\""), std::string::npos) << Said("leaves at E2").Text;
  // 301's route on from 2T04R runs over S1, which then will not move.
  {
    const int beyondS1 = Signal("2T04R");
    ASSERT_GE(beyondS1, 0);
    const SignalData data = store().GetSignalData(beyondS1);
    Click(data.CellX, data.CellY);
    ASSERT_NE(int{store().GetSignalStatus(beyondS1).Aspect}, 5) << Said("2T04R over S1").Text;
    messages.Calls.clear();
    Click(s1Data.CellX, s1Data.CellY);
    EXPECT_EQ(int{store().GetSwitchStatus(s1).Position}, 0) << Said("2T04R over S1").Text;
    EXPECT_TRUE(MessageSaid("Switch will not throw.  Switch has a route cleared over it."))
        << Said("2T04R over S1").Text;
  }

  // 5. The platform lists; the trains of the morning as the page names them.
  ASSERT_GE(Location("W2"), 0);
  EXPECT_TRUE(HasRow(ListRows<TTArrival>(Location("W2")), {"101", "06:00"})) << Said("passenger train").Text;
  for (const auto& [name, time] : {std::pair<std::string, std::string>{"Ashford 2", "06:08"}, {"Bexley 2", "06:30"}}) {
    ASSERT_GE(Platform(name), 0) << name;
    EXPECT_TRUE(HasRow(ListRows<TTPlatform>(Platform(name)), {"101", time})) << Said("its stops").Text;
  }
  // The train's line under the pointer, as the symbols page gives it for 101 at 06:05.
  RunUntil(6 * 60 + 5);
  ASSERT_GE(Train("101"), 0);
  const QString example = Plain(QString::fromStdString(TrainHover(Train("101"))));
  EXPECT_TRUE(PageText("layout-symbols.html").contains(example)) << example.toStdString();
  RunUntil(6 * 60 + 40);
  EXPECT_TRUE(Train("301") < 0 || !demo::OnTerritory(store().GetTrainStatus(Train("301"))))
      << Said("leaves at E2").Text;
  EXPECT_TRUE(Alerted("05:40", "Train - \"302\" has just arrived on territory at E1.")) << Said("302").Text;
  EXPECT_TRUE(Alerted("06:00", "Train - \"101\" has just arrived on territory at W2.")) << Said("passenger train").Text;
  EXPECT_TRUE(Alerted("06:35", "Train - \"102\" has just arrived on territory at E1.")) << Said("102").Text;

  // 7. The slow order's alert just after 07:00, on the message line as it comes.
  RunUntil(7 * 60, [] { return MessageField->text().contains(Said("slow order").Text); });
  EXPECT_TRUE(MessageField->text().contains(Said("slow order").Text)) << Said("slow order").Text;
  EXPECT_TRUE(Alerted("07:0", Said("slow order").Text)) << Said("slow order time").Text;

  // 8. 09:15: the yard's entry request for 501 at BR, Authorized.
  TTrainEntryDialog* entry = nullptr;
  RunUntil(9 * 60, [&] {
    const int local = Train("501");
    entry = local >= 0 ? app_->Dialogs()->TrainEntries().Window(local) : nullptr;
    return entry && entry->isVisible();
  });
  ASSERT_NE(entry, nullptr) << Said("yard train").Text;
  EXPECT_EQ(Plain(ClockField->text()).left(5), "09:15") << Said("yard train").Text;
  EXPECT_EQ(entry->Field(res::IDC_ENTRY_TRAIN)->text(), "501");
  EXPECT_EQ(entry->Field(res::IDC_ENTRY_LOCATION)->text(), "BR") << Said("yard entrance").Text;
  FindControl<QPushButton>(entry, res::IDC_ENTRY_AUTHORIZED)->click();
  RunUntil(9 * 60 + 15, [this] { return Alerted("", Said("yard train enters").Text); });
  EXPECT_TRUE(Alerted("09:15", Said("yard train enters").Text));

  // 9. A minute before 10:00: the foreman's request for the siding, the times asked for filled in; Authorized.
  TPermitRequestDialog* permit = nullptr;
  RunUntil(9 * 60 + 30, [&] {
    for (int slot = 0; slot < kMaxPermitStatus && !permit; ++slot) {
      TPermitRequestDialog* window = app_->Dialogs()->PermitRequests().Window(slot);
      if (window && window->isVisible()) permit = window;
    }
    return permit != nullptr;
  });
  ASSERT_NE(permit, nullptr) << Said("permit asked").Text;
  const auto field = [permit](int id) { return FindControl<QLineEdit>(permit, id)->text().toStdString(); };
  EXPECT_EQ(field(res::IDC_PERMIT_TRACK_NAME), "AF-BX Siding");
  EXPECT_EQ(field(res::IDC_PERMIT_REASON), "Tie renewal") << Said("permit asked").Text;
  EXPECT_EQ(field(res::IDC_PERMIT_FROM_TIME), "09:59") << Said("permit times").Text;
  EXPECT_EQ(field(res::IDC_PERMIT_TO_TIME), "11:29") << Said("permit times").Text;
  EXPECT_EQ(field(res::IDC_PERMIT_GRANTED_FROM), "09:59");
  EXPECT_EQ(field(res::IDC_PERMIT_GRANTED_TO), "11:29");
  {
    // Authorized three minutes on, the start granted has passed: it moves to that moment, the end with it.
    const PermitStatus asked = store().GetPermitStatus(permit->Slot());
    const int32_t later = store().SimClock + 180;
    const PermitGrant grant = ComputePermitGrant(later, asked.StartTime, 0, 90, 9 * 60 + 59, 11 * 60 + 29);
    EXPECT_EQ(grant.From, later) << Said("permit start moves").Text;
    EXPECT_EQ(grant.To, later + 90 * 60) << Said("permit start moves").Text;
  }
  // Stop first: the window stays, the clock stands; Authorized grants the times as given; Start goes on.
  ASSERT_TRUE(Run(res::CM_STOP));
  QCoreApplication::processEvents();
  EXPECT_EQ(RunStateField->text(), "Stop") << Said("stop first").Text;
  ASSERT_TRUE(permit->isVisible()) << Said("stop first").Text;
  const int32_t stopped = store().SimClock;
  for (int tick = 0; tick < 50; ++tick) Tick();
  EXPECT_EQ(store().SimClock, stopped) << Said("stop first").Text;
  FindControl<QPushButton>(permit, res::IDC_PERMIT_AUTHORIZED)->click();
  QCoreApplication::processEvents();
  // The times as given: the permit's alert below names them.
  ASSERT_TRUE(Run(res::CM_START));
  QCoreApplication::processEvents();
  EXPECT_EQ(RunStateField->text(), "Run");
  RunUntil(10 * 60 + 5);
  EXPECT_TRUE(Alerted("", Said("permit active").Text)) << Said("permit active").Text << "; " << Said("stop first").Text;
  EXPECT_NE(int{store().GetBlockStatus(siding).PermitActive}, 0) << "the siding is under the permit";
  // The siding as the layout shows it under the permit: its track blue, the end time written on it in red.
  const BlockLabelTexts label = BlockLabelsOf(store(), siding, TheLayoutWindow->PaintState());
  EXPECT_TRUE(label.Permit) << Said("permit shown").Text;
  EXPECT_EQ(label.Upper, "11:29") << Said("permit shown").Text;
  TheLayoutWindow->ScrollToCell(sidingData.LeftCellX + 4, sidingData.LeftCellY);
  QCoreApplication::processEvents();
  {
    const QImage shown = TheLayoutWindow->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const layout::View view = TheLayoutWindow->CurrentView();
    bool blue = false, red = false;
    for (int column = sidingData.LeftCellX + 1; column < sidingData.RightCellX; ++column) {
      const layout::Point corner = view.CellToWindow(column, sidingData.LeftCellY);
      for (int y = corner.Y - view.CellSize(); y < corner.Y + 2 * view.CellSize(); ++y)
        for (int x = corner.X; x < corner.X + view.CellSize(); ++x) {
          if (!shown.rect().contains(x, y)) continue;
          blue = blue || shown.pixel(x, y) == 0xFF0000FF;
          red = red || shown.pixel(x, y) == 0xFFFF0000;
        }
    }
    EXPECT_TRUE(blue) << Said("permit shown").Text;
    EXPECT_TRUE(red) << Said("permit shown").Text;
  }
  // No route into it: S1 thrown, the signal before it clicked, the siding stays as it was.
  {
    const int s1 = Switch("S1");
    const SwitchData s1Data = store().GetSwitchData(s1);
    int before = -1;
    for (int block = 0; block < kMaxBlocks && before < 0; ++block)
      if (store().GetBlockData(block).InUse != 0 &&
          store().GetBlockData(block).RightNeighbour == device::SwitchNumber(s1))
        before = block;
    ASSERT_GE(before, 0);
    const int entry = store().GetBlockData(before).RightSignal;
    ASSERT_GE(entry, 0);
    Click(s1Data.CellX, s1Data.CellY);
    ASSERT_EQ(int{store().GetSwitchStatus(s1).Position}, 1);
    messages.Calls.clear();
    const SignalData entryData = store().GetSignalData(entry);
    Click(entryData.CellX, entryData.CellY);
    EXPECT_EQ(int{store().GetSignalStatus(entry).Aspect}, 5) << Said("permit no route").Text;
    EXPECT_EQ(int{store().GetBlockStatus(siding).Occupancy}, occupancy::kFree) << Said("permit no route").Text;
    EXPECT_TRUE(MessageSaid("Route will not clear because the next block has an active Block Permit."));
    Click(s1Data.CellX, s1Data.CellY);
    ASSERT_EQ(int{store().GetSwitchStatus(s1).Position}, 0);
  }

  // 10. 305's crew: the warning as it enters, stopped once the time is out; the permit ends meanwhile.
  RunUntil(11 * 60 + 40);
  EXPECT_TRUE(Alerted("11:20", "Train - \"305\" has just arrived on territory at W2.")) << Said("crew warning").Text;
  EXPECT_TRUE(Alerted("11:20", Said("crew time").Text));
  {
    // The alerts page gives 305's warning as the walk's run writes it; the number counts the run's alerts so far,
    // which the run's random draws change, and is read as any four digits.
    const QString alertsPage = PageText("alerts.html");
    bool given = false;
    for (const std::string& line : alerts_) {
      const QString shown = Plain(QString::fromStdString(line));
      if (!shown.startsWith("ALERT ") || !shown.contains(Plain(Said("crew time").Text))) continue;
      const QString after = shown.mid(shown.indexOf(' ', 6));  // " 11:20 Train - ..."
      const QRegularExpressionMatch example =
          QRegularExpression("ALERT (\\d{4})" + QRegularExpression::escape(after)).match(alertsPage);
      // Near the walk's own number: a count of this run's alerts, not of another day's.
      given = example.hasMatch() && std::abs(example.captured(1).toInt() - shown.mid(6, 4).toInt()) <= 20;
    }
    EXPECT_TRUE(given) << "alerts.html's example";
  }
  EXPECT_TRUE(Alerted("11:33", "Train - \"305\" is stopped due to crew expiration")) << Said("crew out").Text;
  // A new crew called from its block's menu: it comes to where the train stands, two hours ahead at first.
  {
    const int freight305 = Train("305");
    ASSERT_GE(freight305, 0);
    const BlockData stands = store().GetBlockData(store().GetTrainStatus(freight305).HeadBlock);
    TheLayoutWindow->ScrollToCell(stands.LeftCellX, stands.LeftCellY);
    QCoreApplication::processEvents();
    ClickWidget(TheLayoutWindow->viewport(), Qt::RightButton, CellMiddle(stands.LeftCellX, stands.LeftCellY));
    QMenu* menu = TheLayoutWindow->PopupMenu.data();
    ASSERT_NE(menu, nullptr);
    QAction* change = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == Said("change crew").Text) change = action;
    ASSERT_NE(change, nullptr) << Said("change crew").Text;
    bool listGreyed = false;
    QString callTime;
    OnModal<TCrewCallDialog>([&](TCrewCallDialog* dialog) {
      listGreyed = !dialog->Locations()->isEnabled();
      callTime = dialog->CallTime()->text();
      FindControl<QPushButton>(dialog, 1)->click();
    });
    messages.Calls.clear();
    change->trigger();  // the menu's choice is carried out once the menu has closed
    QCoreApplication::processEvents();
    EXPECT_TRUE(listGreyed) << Said("crew where it stands").Text;
    EXPECT_EQ(callTime.toStdString(), ClockTimeOfDay(store().GetSimClock() + 7200).toStdString())
        << Said("crew where it stands").Text;
    EXPECT_TRUE(!messages.Calls.empty() && messages.Calls.back().Text.rfind("Crew will arrive at", 0) == 0);
    EXPECT_EQ(int{store().GetTrainStatus(freight305).CrewChangeLocation},
              int{store().GetTrainStatus(freight305).HeadBlock})
        << Said("crew where it stands").Text;
  }
  EXPECT_TRUE(Alerted("11:29", Said("permit released").Text));
  EXPECT_EQ(int{store().GetBlockStatus(siding).PermitActive}, 0);

  // 11. Stop, Save Simulation As: the name offered, the File menu's foot; the saved run opened again.
  ASSERT_TRUE(Run(res::CM_STOP));
  const int32_t savedAt = store().SimClock;
  QString offeredName;
  const QString saved = folder_.filePath("noon.ssm");
  OnModal<QFileDialog>([&offeredName, saved](QFileDialog* dialog) {
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) offeredName = name->text();
    AnswerFileDialog(dialog, saved);
  });
  ASSERT_TRUE(Run(res::CM_SAVE_SIMULATION_AS));
  EXPECT_EQ(offeredName, "default.ssm") << Said("saved name").Text;
  ASSERT_TRUE(QFile::exists(saved));
  EXPECT_EQ(FileMenuFoot(), QStringList{"default.trk"}) << Said("file menu foot").Text;
  ASSERT_TRUE(Run(res::CM_START));
  for (int tick = 0; tick < 30; ++tick) Tick();
  ASSERT_NE(store().SimClock, savedAt);
  OnModal<QFileDialog>([saved](QFileDialog* dialog) { AnswerFileDialog(dialog, saved); });
  messages.ScriptAnswers({MessageResult::Yes, MessageResult::Yes});
  ASSERT_TRUE(Run(res::CM_OPEN_SAVED_SIMULATION));
  EXPECT_EQ(store().SimClock, savedAt) << Said("reopened").Text;
  EXPECT_GE(Train("305"), 0);
  ASSERT_TRUE(Run(res::CM_START));  // "press Start to go on"
  EXPECT_EQ(RunStateField->text(), "Run");

  // 13. The rest of the day: the evening's trains at Eastbrook, 122 the last to come.
  RunUntil(23 * 60 + 59);
  EXPECT_TRUE(Alerted("19:00", "Train - \"503\" has just arrived on territory at E1.")) << Said("evening").Text;
  EXPECT_TRUE(Alerted("21:35", "Train - \"122\" has just arrived on territory at E1.")) << Said("evening").Text;
  for (const char* later : {"21:4", "21:5", "22:", "23:"})
    EXPECT_FALSE(Alerted(later, "has just arrived on territory")) << Said("evening").Text;

  // 12. Mode > Simulation (with playback) while the run goes on: the question, Yes; Start, the start time, the
  // recording named with its ending, Start again; then Mode > Playback offers it.
  messages.Calls.clear();
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Run(res::CM_MODE_RECORDING));
  EXPECT_TRUE(MessageSaid(Said("mode question").Text)) << Said("mode question").Text;
  const QString recording = folder_.filePath("morning.ply");
  OnModal<QFileDialog>([recording](QFileDialog* dialog) { AnswerFileDialog(dialog, recording); });
  messages.Calls.clear();
  EXPECT_TRUE(ChooseStart());
  EXPECT_TRUE(MessageSaid(Said("recording name").Text));
  EXPECT_TRUE(MessageSaid(Said("start again").Text));
  ASSERT_TRUE(Run(res::CM_START));
  for (int tick = 0; tick < 60; ++tick) Tick();
  ASSERT_TRUE(Run(res::CM_STOP));
  ASSERT_TRUE(QFile::exists(recording));
  QStringList filters;
  OnModal<QFileDialog>([&filters, recording](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    AnswerFileDialog(dialog, recording);
  });
  OnModal<TPlayBackTimeDialog>([](TPlayBackTimeDialog* dialog) { FindControl<QPushButton>(dialog, 1)->click(); });
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Run(res::CM_MODE_PLAYBACK));
  EXPECT_TRUE(filters.join(";").contains("*.ply")) << Said("ply").Text;
  EXPECT_EQ(store().OperatingMode, operating_mode::kPlayback);
  EXPECT_EQ(store().GetSimTimeOfDay(), 5 * 3600) << "the recording replays from its start";
}

// With Display Last Alert off, as on a fresh program, no alert comes on the message line: not as it is raised, nor
// when the pointer then crosses empty track, nor when a right click on an empty cell switches the zoom (it showed
// the first alert). An alert the dispatcher steps to comes back on empty track; the option checked, the next alert
// shows, and comes back there too.
TEST_F(FirstSessionTest, WithDisplayLastAlertOffNoAlertComesOnTheMessageLine) {
  ASSERT_TRUE(ChooseStart());
  ASSERT_FALSE(TheMainFrame->Commands().IsChecked(res::CM_DISPLAY_LAST_ALERT));
  ASSERT_TRUE(Run(res::CM_START));
  RunUntil(20 * 60, [this] { return store().Run.AlertCounter >= 2; });
  ASSERT_GE(store().Run.AlertCounter, 2);
  ASSERT_TRUE(Alerted("05:00", Said("arrival alert").Text));
  EXPECT_FALSE(MessageField->text().contains("ALERT")) << MessageField->text().toStdString();

  // An empty cell in view, well inside the window, beside a device.
  const layout::View view = TheLayoutWindow->CurrentView();
  int column = -1, row = -1;
  for (int y = 60; y < TheLayoutWindow->viewport()->height() - 60 && column < 0; y += view.CellSize())
    for (int x = 60; x < TheLayoutWindow->viewport()->width() - 60 && column < 0; x += view.CellSize()) {
      const std::optional<layout::Cell> cell = view.WindowToCell(x, y);
      if (cell && hover::DeviceAt(store(), cell->Column, cell->Row) == -1 &&
          hover::DeviceAt(store(), cell->Column + 1, cell->Row) != -1) {
        column = cell->Column;
        row = cell->Row;
      }
    }
  ASSERT_GE(column, 0);
  const auto moveTo = [this](int x, int y) {
    const QPointF at = CellMiddle(x, y);
    QMouseEvent move(QEvent::MouseMove, at, TheLayoutWindow->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(TheLayoutWindow->viewport(), &move);
    return MessageField->text().toStdString();
  };
  EXPECT_EQ(moveTo(column + 1, row).find("ALERT"), std::string::npos) << "a device described";
  EXPECT_EQ(moveTo(column, row).find("ALERT"), std::string::npos) << "empty track";
  ClickWidget(TheLayoutWindow->viewport(), Qt::RightButton, CellMiddle(column, row));
  QCoreApplication::processEvents();
  ASSERT_EQ(store().ZoomDivisor, 2) << "the zoom switched";
  EXPECT_FALSE(MessageField->text().contains("ALERT")) << MessageField->text().toStdString();
  EXPECT_EQ(moveTo(column, row).find("ALERT"), std::string::npos) << "empty track at half zoom";

  // Stepped to, the second alert is shown, and on empty track again after the pointer described a device.
  ASSERT_TRUE(Run(res::CM_NEXT_ALERT));
  const std::string second = std::string(store().Run.AlertLines[1].data());
  EXPECT_EQ(MessageField->text().toStdString(), second);
  EXPECT_EQ(moveTo(column, row), second);

  // Checked, the option shows the next alert as it comes, and empty track shows it again.
  ASSERT_TRUE(Run(res::CM_DISPLAY_LAST_ALERT));
  const int before = store().Run.AlertCounter;
  RunUntil(20 * 60, [this, before] { return store().Run.AlertCounter > before; });
  ASSERT_GT(store().Run.AlertCounter, before);
  const std::string newest = std::string(store().Run.AlertLines[store().Run.AlertLinesUsed - 1].data());
  EXPECT_EQ(moveTo(column, row), newest);
}

}  // namespace
