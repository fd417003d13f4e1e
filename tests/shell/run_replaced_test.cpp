// Every way a run is replaced, in the running program with lists, the train graph and the alert window
// open: afterwards every window shows the run in the store, and nothing of the run before stays in a
// window, the message line or the status bar; a load that fails says why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/playback_time_dialog.h"
#include "dialogs/run_dialogs.h"
#include "interface/incoming.h"
#include "interface/xfer_msg.h"
#include "lists/list_frame.h"
#include "lists/train_graph.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/resource_ids.h"
#include "resources/run_control_ids.h"
#include "resources/train_list_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "shell/track_path.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/playback_format.h"
#include "store/simulation_file.h"
#include "store/simulation_file_format.h"
#include "store/status_codes.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"

namespace {

constexpr char kMarkOfRunBefore[] = "RB99";  // a train ID only the run before raised an alert for

class RunReplacedTest : public ::testing::Test {
 protected:
  RunReplacedTest() {
    EnsureQApplication();
    // A file dialog answered before its listing settles may save under its default name in the working
    // folder: keep that inside this test's folder.
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(folder_.path());
    Corvane3Data writer;
    territory::BuildDemonstrationTerritory(writer);
    EXPECT_EQ(TrackFile(writer).Write(Path("default.trk"), 0), 0);
    app_ = std::make_unique<TCorvane3App>(QStringList{folder_.filePath("corvane3")}, &messages);
    app_->InitMainWindow();
    TheStore = &app_->Store();
    TheMainFrame->setGeometry(20, 20, 1000, 700);
    app_->ShowFrame();
    QCoreApplication::processEvents();  // the start-up load
    TheStore->FirstRunHints = 0;
    messages.Calls.clear();
  }
  ~RunReplacedTest() override {
    app_.reset();
    QDir::setCurrent(previousFolder_);
  }

  Corvane3Data& store() { return *TheStore; }
  std::string Path(const char* name) const { return folder_.filePath(name).toStdString(); }
  CommandRegistry& Commands() { return TheMainFrame->Commands(); }
  static void Tick(int ticks) {
    for (int i = 0; i < ticks; ++i) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  }
  static void AnswerNextFileDialog(const std::string& path) {
    OnModal<QFileDialog>([path](QFileDialog* dialog) { AnswerFileDialog(dialog, QString::fromStdString(path)); });
  }
  // The file dialog answered with `path`; the one that opens after it (a file that failed asks again) cancelled.
  static void AnswerThenCancel(const std::string& path) {
    OnModal<QFileDialog>([path](QFileDialog* first) {
      QPointer<QFileDialog> answered = first;
      AnswerFileDialog(first, QString::fromStdString(path));
      auto* poll = new QTimer;
      QObject::connect(poll, &QTimer::timeout, [poll, answered] {
        auto* modal = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!modal || modal == answered.data()) return;
        poll->stop();
        poll->deleteLater();
        modal->reject();
      });
      poll->start(10);
    });
  }
  static void ChooseFirstStartTime() {
    OnModal<TSelectStart>([](TSelectStart* dialog) {
      auto* list = FindControl<QListWidget>(dialog, res::IDC_SELECT_START_LIST);
      const QPoint at = list->visualItemRect(list->item(0)).center();
      ClickWidget(list->viewport(), Qt::LeftButton, at);
    });
  }
  // Start twice: a run prepared on the first start time, then the clock released.
  void StartRun() {
    ChooseFirstStartTime();
    ASSERT_TRUE(Commands().Dispatch(res::CM_START));
    ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  }

  // A recording of the demonstration's morning and a run saved in it, both taken before the run before.
  void MakeRecordingAndSavedRun() {
    ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_RECORDING));
    AnswerNextFileDialog(Path("morning.ply"));
    ASSERT_NO_FATAL_FAILURE(StartRun());
    Tick(60);
    ASSERT_EQ(SimulationFile(store()).Save(Path("saved.ssm")), 0);
    // Back to a simulation without recording: restarted from the territory, the recording closed.
    messages.ScriptAnswers({MessageResult::Yes, MessageResult::Yes});
    ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_SIMULATION));
    messages.Calls.clear();
  }

  // The run before: the demonstration's territory, a run under way with an alert of its own, a train
  // described under the pointer, and the lists, the graph and the alert window open.
  void MakeRunBefore() {
    FileCommands(store()).RestorePreviousMode();
    if (FieldText(store().TrackFilePath) != Path("default.trk")) {
      store().InitTerritoryData();
      ASSERT_EQ(TrackFile(store()).Load(Path("default.trk"), 0), 0);
      SetFieldText(store().TrackFilePath, Path("default.trk"));
    }
    TerritoryReset(store());
    ASSERT_NO_FATAL_FAILURE(StartRun());
    Tick(150);
    TheLayoutWindow->TheEngine().RaiseAlert(1, kMarkOfRunBefore);
    for (int id : {res::CM_ACTIVE_TRAINS, res::CM_PERFORMANCE, res::CM_TRAIN_GRAPH, res::CM_ALERT_WINDOW})
      ASSERT_TRUE(Commands().Dispatch(id)) << id;
    ASSERT_TRUE(TheDataWindows.TrainGraph) << "the run is under way";
    // The lists of a location's arrivals and a platform's stops.
    int location = 0;
    while (location < kMaxLocations && store().GetOrgData(location).InUse == 0) ++location;
    int platform = 0;
    while (platform < kMaxPlatforms && store().GetPlatformData(platform).InUse == 0) ++platform;
    ASSERT_NE(OpenArrivalList(store(), location, TheMainFrame), nullptr);
    ASSERT_NE(OpenPlatformList(store(), platform, TheMainFrame), nullptr);
    // The pointer on the block of a running train: it is framed, selected and described.
    int slot = 0;
    while (slot < kMaxTrainStatus &&
           (store().GetTrainStatus(slot).InUse == 0 || store().GetTrainStatus(slot).HeadBlock < 0))
      ++slot;
    ASSERT_LT(slot, kMaxTrainStatus);
    const BlockData block = store().GetBlockData(store().GetTrainStatus(slot).HeadBlock);
    TheLayoutWindow->ShowFoundCell(block.LeftCellX, block.LeftCellY);
    QCoreApplication::processEvents();
    ASSERT_NE(store().Run.SelectedTrain, -1);
    ASSERT_NE(store().Run.HighlightedDevice, -1);
    ASSERT_FALSE(MessageField->text().isEmpty());
    ASSERT_TRUE(AnyAlertLineNames(kMarkOfRunBefore));
    messages.Calls.clear();
  }

  bool AnyAlertLineNames(const char* text) {
    for (const auto& line : store().Run.AlertLines)
      if (std::string(line.data()).find(text) != std::string::npos) return true;
    return false;
  }

  // Every cell of every column, top to bottom.
  static QStringList AllTexts(const TListFrame* list) {
    QStringList texts;
    const QAbstractItemModel* rows = list->List()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
      for (int column = 0; column < rows->columnCount(); ++column) texts << rows->index(row, column).data().toString();
    return texts;
  }

  // What the windows, the message line and the status bar show is the store's run, and only that. A new
  // territory loaded closes the data windows; every other replacement leaves them open.
  void ExpectOnlyTheRunInTheStore(bool territoryLoaded) {
    for (QWidget* window : {TheDataWindows.ActiveTrains.data(), TheDataWindows.Performance.data()}) {
      auto* list = qobject_cast<TListFrame*>(window);
      if (!list && territoryLoaded) continue;
      ASSERT_NE(list, nullptr) << "the list stays open";
      const QStringList shown = AllTexts(list);
      list->ListBuild();
      EXPECT_EQ(shown, AllTexts(list)) << list->windowTitle().toStdString() << " shows the run in the store";
    }
    // An emptied territory has no OS point to draw: the graph closes then.
    if (!territoryLoaded && graph::AnyOSPoint(store())) {
      EXPECT_TRUE(TheDataWindows.TrainGraph) << "the graph stays open";
    }
    if (auto* graph = qobject_cast<TTrainGraph*>(TheDataWindows.TrainGraph.data())) {
      const graph::Layout now =
          graph::MakeLayout(store(), graph->GraphLayout().OSSpacing, graph->GraphLayout().HourSpacing);
      EXPECT_EQ(graph->GraphLayout().StartHour, now.StartHour);
      EXPECT_EQ(graph->GraphLayout().FirstDay, now.FirstDay);
      EXPECT_EQ(graph->GraphLayout().LastDay, now.LastDay);
      EXPECT_EQ(graph->GraphLayout().OSLines, now.OSLines);
    }
    // A list of a place stays open only while the run has the place, under the name in its caption.
    std::vector<std::pair<TListFrame*, std::string>> placeLists;
    for (const auto& window : TheDataWindows.ArrivalWindows)
      if (auto* list = qobject_cast<TTArrival*>(window.data()))
        placeLists.emplace_back(list, store().GetOrgData(list->Location()).InUse == 0
                                          ? std::string()
                                          : FieldText(store().GetOrgData(list->Location()).Name));
    for (const auto& window : TheDataWindows.PlatformWindows)
      if (auto* list = qobject_cast<TTPlatform*>(window.data()))
        placeLists.emplace_back(list, store().GetPlatformData(list->Platform()).InUse == 0
                                          ? std::string()
                                          : FieldText(store().GetPlatformData(list->Platform()).Name));
    for (const auto& [list, name] : placeLists) {
      const std::string title = list->windowTitle().toStdString();
      EXPECT_FALSE(name.empty()) << title << " stays open over a place the run does not have";
      EXPECT_NE(title.find("\"" + name + "\""), std::string::npos) << title << " names another place";
      const QStringList shown = AllTexts(list);
      list->ListBuild();
      EXPECT_EQ(shown, AllTexts(list)) << title << " shows the run in the store";
    }
    EXPECT_FALSE(AnyAlertLineNames(kMarkOfRunBefore)) << "an alert line of the run before";
    EXPECT_FALSE(MessageField->text().contains(kMarkOfRunBefore));
    EXPECT_EQ(store().Run.SelectedTrain, -1);
    EXPECT_EQ(store().Run.HighlightedDevice, -1) << "the highlight frame of the run before";
    EXPECT_EQ(TheLayoutWindow->DescribedDevice, -1);
    EXPECT_EQ(TrackFileField->Path().toStdString(), FieldText(store().TrackFilePath, kPathChars));
    EXPECT_EQ(ClockField->text().toStdString(), std::string(store().FormatClockText()));
  }

  ShortTempDir folder_;
  QString previousFolder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(RunReplacedTest, EveryWindowShowsTheRunThatReplacedTheOneBefore) {
  ASSERT_NO_FATAL_FAILURE(MakeRecordingAndSavedRun());
  // Files that fail to load, each past the point where the load empties what it replaces.
  QFile::copy(folder_.filePath("default.trk"), folder_.filePath("broken.trk"));
  QFile(folder_.filePath("broken.trk")).resize(400);
  {
    QFile damaged(folder_.filePath("broken.ssm"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    const int32_t head[] = {kSimulationMagic[0], kSimulationMagic[1], kSimulationMagic[2], kSimulationMagic[3], 37, -5};
    damaged.write(reinterpret_cast<const char*>(head), sizeof head);
    damaged.write(QByteArray(400, '\0'));
  }
  QFile::copy(folder_.filePath("morning.ply"), folder_.filePath("other.ply"));
  {
    QFile other(folder_.filePath("other.ply"));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    PlaybackHeader header{};
    ASSERT_EQ(other.read(reinterpret_cast<char*>(&header), sizeof header), qint64(sizeof header));
    header.ChangeCountCopy += 1;  // recorded from another version of the track file
    other.seek(0);
    other.write(reinterpret_cast<const char*>(&header), sizeof header);
  }
  const std::string corruptTrack = "The track file you attempted to open \"" + Path("broken.trk") +
                                   "\" has corruptd data. A new layout file was loaded instead.";
  const std::string missingTrack = "Could not open track territory file \"" + Path("gone.trk") + "\".";
  const std::string illegalRun = "Illegal simulation file!";
  const auto recent = [this](const std::string& path) {
    FileCommands(store()).AddOldFile(path);
    return Commands().Dispatch(2000);
  };
  const auto restart = [this](const std::string& path) {
    FileCommands(store()).AddOldFile(path);
    messages.ScriptAnswers({MessageResult::Yes});
    return Commands().Dispatch(res::CM_RESTART_SIMULATION);
  };
  // A file that fails opens the dialog again: the user cancels it.
  const auto answer = [](const std::string& path) {
    if (path.find("broken") != std::string::npos) {
      AnswerThenCancel(path);
    } else {
      AnswerNextFileDialog(path);
    }
  };
  const auto changeTerritory = [this, answer](const std::string& path) {
    answer(path);
    return Commands().Dispatch(res::CM_CHANGE_TERRITORY);
  };
  const auto openSaved = [this, answer](const std::string& path) {
    answer(path);
    return Commands().Dispatch(res::CM_OPEN_SAVED_SIMULATION);
  };
  const auto playback = [this](const std::string& path) {
    AnswerNextFileDialog(path);
    OnModal<TPlayBackTimeDialog>([](TPlayBackTimeDialog* dialog) { FindControl<QPushButton>(dialog, 1)->click(); });
    return Commands().Dispatch(res::CM_MODE_PLAYBACK);
  };
  const auto externalLoad = [](const std::string& path) {
    xfer::EIOProcessXferInMsg(TheLayoutWindow->TheEngine(), "control,5,load,w," + path + ",mo,05:00");
    return true;
  };
  const auto externalSimLoad = [](const std::string& path) {
    xfer::EIOProcessXferInMsg(TheLayoutWindow->TheEngine(), "control,6,simload,w," + path);
    return true;
  };

  struct Case {
    const char* Name;
    std::function<bool(const std::string&)> Replace;
    std::string File;
    std::string Message;  // what a failed load says; empty when the load succeeds
  };
  const Case cases[] = {
      {"Restart", restart, Path("default.trk"), ""},
      {"Restart on a saved run", restart, Path("saved.ssm"), ""},
      {"Restart on a track file that fails", restart, Path("broken.trk"), corruptTrack},
      {"Restart on a saved run that fails", restart, Path("broken.ssm"), illegalRun},
      {"Change Territory", changeTerritory, Path("default.trk"), ""},
      {"Change Territory to a file that fails, then Cancel", changeTerritory, Path("broken.trk"), corruptTrack},
      {"Open Saved Simulation", openSaved, Path("saved.ssm"), ""},
      {"Open Saved Simulation of a file that fails, then Cancel", openSaved, Path("broken.ssm"), illegalRun},
      {"a recent saved run", recent, Path("saved.ssm"), ""},
      {"a recent track file", recent, Path("default.trk"), ""},
      {"a recent track file gone", recent, Path("gone.trk"), missingTrack},
      {"a recent saved run that fails", recent, Path("broken.ssm"), illegalRun},
      {"Playback", playback, Path("morning.ply"), ""},
      {"Playback of another track file's recording", playback, Path("other.ply"),
       "This playback file was created from a different version of the \"" + Path("default.trk") +
           "\" track file and, therefore, cannot be loaded."},
      {"an External I/O load", externalLoad, Path("default.trk"), ""},
      {"an External I/O load that fails", externalLoad, Path("broken.trk"), corruptTrack},
      {"an External I/O simload", externalSimLoad, Path("saved.ssm"), ""},
      {"an External I/O simload that fails", externalSimLoad, Path("broken.ssm"), illegalRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
    // What the screen shows behind the box of a failed load belongs to one run: the one it left.
    int boxes = 0;
    messages.WhileShown = [&](const MessageCall& call) {
      if (call.Icon != MessageIcon::Error) return;
      ++boxes;
      SCOPED_TRACE("while \"" + call.Text + "\" is up");
      ExpectOnlyTheRunInTheStore(false);
    };
    ASSERT_TRUE(c.Replace(c.File));
    messages.WhileShown = nullptr;
    EXPECT_EQ(boxes, c.Message.empty() ? 0 : 1);
    std::vector<std::string> said;
    for (const MessageCall& call : messages.Calls)
      if (call.Icon == MessageIcon::Error) said.push_back(call.Text);
    if (c.Message.empty()) {
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      EXPECT_EQ(said, std::vector<std::string>{c.Message}) << "the failed load says why";
    }
    const bool territoryLoaded = c.Message.empty() && c.File.ends_with(".trk");
    ExpectOnlyTheRunInTheStore(territoryLoaded);
  }
}

// The field reports a train in 2T01, the dispatcher clicks 2T01R, and the field clears it and reports the train
// on in 2T02, through the crossover's switch X1b. Every way out of CTC control takes the office's train off the
// territory and frees the track it held and passed, so that nothing stays occupied with no train on it.
TEST_F(RunReplacedTest, EveryWayOutOfCTCControlDropsTheOfficesTrainsAndFreesTheirTrack) {
  ASSERT_NO_FATAL_FAILURE(MakeRecordingAndSavedRun());
  const std::string ctc = Path("ctc") + "/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ctc)));
  const auto named = [](int count, const auto& nameOf, const std::string& name) {
    for (int i = 0; i < count; ++i)
      if (nameOf(i) == name) return i;
    ADD_FAILURE() << "no " << name;
    return 0;
  };
  Corvane3Data& s = store();
  const auto blockName = [&s](int i) { return FieldText(s.GetBlockData(i).Name); };
  const int t01 = named(kMaxBlocks, blockName, "2T01"), t02 = named(kMaxBlocks, blockName, "2T02");
  const auto switchName = [&s](int i) { return FieldText(s.GetSwitchData(i).Name); };
  const auto signalName = [&s](int i) { return FieldText(s.GetSignalData(i).Name); };
  const int x1b = named(kMaxSwitches, switchName, "X1b"), signal = named(kMaxSignals, signalName, "2T01R");

  const struct {
    const char* Name;
    std::function<void()> Leave;
  } ways[] = {
      {"Mode > CTC Control", [this] { ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_CTC)); }},
      {"Mode > External I/O", [this] { ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_EXTERNAL_IO)); }},
      {"Mode > Simulation (no playback)", [this] { ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_SIMULATION)); }},
      {"Mode > Simulation (with playback)", [this] { ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_RECORDING)); }},
      {"Mode > Playback",
       [this] {
         AnswerNextFileDialog(Path("morning.ply"));
         OnModal<TPlayBackTimeDialog>(
             [](TPlayBackTimeDialog* dialog) { FindControl<QPushButton>(dialog, 1)->click(); });
         ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_PLAYBACK));
       }},
  };
  int sequence = 10;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_CTC));
    OptionData options = store().GetOptionData();
    ASSERT_EQ(+options.CTCControlOn, 1);
    SetFieldText(options.CTCFolder, ctc);
    options.CTCLogOn = 0;
    options.CTCLastReceived = -1;
    store().UpdateOptionData(options);
    const auto indicate = [&](const std::string& device, const std::string& state) {
      char number[8];
      std::snprintf(number, sizeof number, "%04d", sequence++);
      std::ofstream(ctc + xfer::kCTCIndicationFile) << device << "," << number << "," << state << "\n";
      Tick(1);
      ASSERT_FALSE(QFile::exists(QString::fromStdString(ctc + xfer::kCTCIndicationFile)));
    };
    indicate("BLOCK", "2T01,07:00:00,OCCUPIEDRIGHT");
    const SignalData at = store().GetSignalData(signal);
    TheLayoutWindow->ShowFoundCell(at.CellX, at.CellY);
    const layout::View view = TheLayoutWindow->CurrentView();
    const layout::Point corner = view.CellToWindow(at.CellX, at.CellY);
    ClickWidget(TheLayoutWindow->viewport(), Qt::LeftButton,
                QPointF(corner.X + view.CellSize() / 2, corner.Y + view.CellSize() / 2));
    Tick(1);
    indicate("SIGNAL", "2T01R,07:00:00,CLEARED");
    indicate("BLOCK", "2T02,07:00:00,OCCUPIED");
    const int proxy = store().GetBlockStatus(t02).Trains[0];
    ASSERT_LT(proxy, kMaxTrainStatus) << "the field's train went on into 2T02";
    ASSERT_TRUE(occupancy::IsOccupied(store().GetSwitchStatus(x1b).Occupancy)) << "through X1b";
    ASSERT_TRUE(occupancy::IsOccupied(store().GetBlockStatus(t01).Occupancy));

    way.Leave();
    EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
    EXPECT_EQ(+store().GetOptionData().CTCControlOn, 0);
    for (int slot = 0; slot < kMaxTrainStatus; ++slot) {
      const TrainStatus train = store().GetTrainStatus(slot);
      EXPECT_FALSE(train.InUse == 1 && train.State == TrainState::OnTerritory)
          << FieldText(train.TrainId) << " stays on the territory";
    }
    for (const int block : {t01, t02}) {
      EXPECT_FALSE(occupancy::IsOccupied(store().GetBlockStatus(block).Occupancy)) << block;
      EXPECT_EQ(uint16_t{store().GetBlockStatus(block).Trains[0]}, kEmptyTrainSlot) << block;
    }
    EXPECT_FALSE(occupancy::IsOccupied(store().GetSwitchStatus(x1b).Occupancy));
  }
}

// A damaged track file sent by the External I/O peer while a train's sheet is open from the list of a
// location's arrivals or a platform's stops: the load empties the territory under the sheet, and the list
// names a place that is gone. The list closes, but only once the command that opened the sheet is over:
// closing the sheet comes back to a list that still exists, and afterwards the list is gone.
TEST_F(RunReplacedTest, APlaceListGoneUnderASheetItOpenedClosesOnceTheSheetCloses) {
  QFile::copy(folder_.filePath("default.trk"), folder_.filePath("broken.trk"));
  QFile(folder_.filePath("broken.trk")).resize(400);
  enum class Opens { Button, DoubleClick, PopupItem };
  struct Case {
    const char* Name;
    bool Arrivals;
    Opens How;
  };
  const Case cases[] = {{"arrivals, Properties", true, Opens::Button},
                        {"arrivals, a double-click", true, Opens::DoubleClick},
                        {"platform stops, Properties", false, Opens::Button},
                        {"platform stops, the pop-up's Properties", false, Opens::PopupItem}};
  int sequence = 10;  // of the peer's messages: each is new
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
    // The first place whose list shows a train. The demonstration's trains stop at no platform: the first
    // platform gets a stop of the first train.
    if (!c.Arrivals) {
      int platform = 0;
      while (platform < kMaxPlatforms && store().GetPlatformData(platform).InUse == 0) ++platform;
      ASSERT_LT(platform, kTrainStations);
      TrainStationTime times = store().GetTrainStationTime(0);
      times.Times[platform] = store().GetSimClock() + 3600;
      store().UpdateTrainStationTime(0, times);
    }
    TListFrame* list = nullptr;
    for (int place = 0; place < (c.Arrivals ? kMaxLocations : kMaxPlatforms) && !list; ++place) {
      const bool used = c.Arrivals ? store().GetOrgData(place).InUse != 0 : store().GetPlatformData(place).InUse != 0;
      if (!used) continue;
      TListFrame* opened = c.Arrivals ? static_cast<TListFrame*>(OpenArrivalList(store(), place, TheMainFrame))
                                      : static_cast<TListFrame*>(OpenPlatformList(store(), place, TheMainFrame));
      opened->ListBuild();  // the run before opened it already
      if (opened->List()->model()->rowCount() > 0) list = opened;
    }
    ASSERT_NE(list, nullptr);
    list->List()->selectRow(0);
    const QPointer<TListFrame> watched = list;
    bool sheetOpened = false;
    OnModal<QDialog>([&](QDialog* sheet) {
      sheetOpened = true;
      xfer::EIOProcessXferInMsg(TheLayoutWindow->TheEngine(), "control," + std::to_string(++sequence) + ",load,w," +
                                                                  Path("broken.trk") + ",mo,05:00");
      sheet->reject();
    });
    QTableView* view = list->List();
    const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
    switch (c.How) {
      case Opens::Button:
        FindControl<QPushButton>(list, res::IDC_TRAINS_PROPERTIES)->click();
        break;
      case Opens::DoubleClick: {
        ClickWidget(view->viewport(), Qt::LeftButton, row);
        QMouseEvent twice(QEvent::MouseButtonDblClick, row, view->viewport()->mapToGlobal(row), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &twice);
        QMouseEvent release(QEvent::MouseButtonRelease, row, view->viewport()->mapToGlobal(row), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &release);
        break;
      }
      case Opens::PopupItem: {
        emit view->customContextMenuRequested(row);
        auto* popup = list->findChild<QMenu*>();
        ASSERT_NE(popup, nullptr);
        for (QAction* action : popup->actions())
          if (action->data().toInt() == res::IDC_TRAINS_PROPERTIES) action->trigger();
        break;
      }
    }
    EXPECT_TRUE(sheetOpened);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "the list of a place that is gone stays";
    for (const auto& window : TheDataWindows.ArrivalWindows) EXPECT_TRUE(window.isNull());
    for (const auto& window : TheDataWindows.PlatformWindows) EXPECT_TRUE(window.isNull());
    ExpectOnlyTheRunInTheStore(false);
  }
}

// A train's OS report stays open only while its slot holds the train its caption names: a replacement of
// the run (the train gone with the run before, or another train in its slot) closes it.
TEST_F(RunReplacedTest, AnOSReportOfATrainTheRunNoLongerHasCloses) {
  QFile::copy(folder_.filePath("default.trk"), folder_.filePath("broken.trk"));
  QFile(folder_.filePath("broken.trk")).resize(400);
  const auto restart = [this] {
    FileCommands(store()).AddOldFile(Path("default.trk"));
    messages.ScriptAnswers({MessageResult::Yes});
    Commands().Dispatch(res::CM_RESTART_SIMULATION);
  };
  const auto failedLoad = [this] {
    xfer::EIOProcessXferInMsg(TheLayoutWindow->TheEngine(), "control,20,load,w," + Path("broken.trk") + ",mo,05:00");
  };
  const std::pair<const char*, std::function<void()>> cases[] = {{"Restart", restart},
                                                                 {"an External I/O load that fails", failedLoad}};
  for (const auto& [name, replace] : cases) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
    int slot = 0;
    while (slot < kMaxTrainStatus &&
           (store().GetTrainStatus(slot).InUse == 0 || store().GetTrainStatus(slot).State == TrainState::Scheduled))
      ++slot;
    ASSERT_LT(slot, kMaxTrainStatus);
    const std::string id = FieldText(store().GetTrainStatus(slot).TrainId);
    TTrainOSWindow* report = OpenTrainOSReport(store(), slot, TheMainFrame);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle().toStdString(), " Train \"" + id + "\" OS Report");
    const QPointer<TTrainOSWindow> watched = report;
    replace();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (watched) {
      const TrainStatus now = store().GetTrainStatus(slot);
      EXPECT_TRUE(now.InUse != 0 && FieldText(now.TrainId) == id)
          << watched->windowTitle().toStdString() << " stays open over a slot that holds \"" << FieldText(now.TrainId)
          << "\"";
    }
  }
}

// A replay with the Active Train List open shows in it, at every clock, what the recorded run's list showed at
// that clock; taking the replay over as the run (continue without restarting) leaves the open lists showing it.
TEST_F(RunReplacedTest, TheOpenListsShowTheReplayAsTheRunShowedItAndTheRunThatTakesItOver) {
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_RECORDING));
  AnswerNextFileDialog(Path("lists.ply"));
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ASSERT_TRUE(Commands().Dispatch(res::CM_ACTIVE_TRAINS));
  auto* active = qobject_cast<TListFrame*>(TheDataWindows.ActiveTrains.data());
  ASSERT_NE(active, nullptr);
  std::map<int32_t, QStringList> shown;  // by clock, as the run ended each tick
  shown[store().SimClock] = AllTexts(active);
  for (int i = 0; i < 150; ++i) {
    Tick(1);
    shown[store().SimClock] = AllTexts(active);
  }
  std::set<QStringList> kinds;
  for (const auto& [clock, texts] : shown) kinds.insert(texts);
  ASSERT_GT(kinds.size(), 2u) << "the run's list must have changed as its trains ran";

  AnswerNextFileDialog(Path("lists.ply"));
  OnModal<TPlayBackTimeDialog>([](TPlayBackTimeDialog* dialog) { FindControl<QPushButton>(dialog, 1)->click(); });
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_PLAYBACK));
  ASSERT_EQ(store().OperatingMode, 2);
  ASSERT_EQ(TheDataWindows.ActiveTrains.data(), active) << "the list stays open";
  int compared = 0;
  std::vector<std::string> differing;
  for (int i = 0; i < 100; ++i) {
    // The tick shows the records up to the clock it shows.
    Tick(1);
    const int32_t clock = store().SimClock;
    if (shown.count(clock) == 0) continue;
    ++compared;
    if (AllTexts(active) != shown[clock]) differing.push_back(std::to_string(clock));
  }
  EXPECT_GT(compared, 90);
  EXPECT_TRUE(differing.empty()) << differing.size() << " clocks show another list, the first " << differing.front();

  // Mode > Simulation, continue without restarting: the replayed run is the run now.
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_SIMULATION));
  ASSERT_EQ(store().OperatingMode, 0);
  const std::string taken = AllTexts(active).join(" | ").toStdString();
  active->ListBuild();
  EXPECT_EQ(taken, AllTexts(active).join(" | ").toStdString()) << "the list shows the run taken over";
  EXPECT_FALSE(taken.empty());
}

}  // namespace
