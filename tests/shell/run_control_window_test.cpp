// Start, Stop, the speed buttons, the Mode menu and Options > Function
// Activation in the running program on the demonstration territory, with the
// simulation timer driven from the test.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "dialogs/playback_time_dialog.h"
#include "dialogs/run_dialogs.h"
#include "engine/run_control.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/playback_time_ids.h"
#include "resources/resource_ids.h"
#include "resources/run_control_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/kept_state.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

class RunControlWindowTest : public ::testing::Test {
 protected:
  RunControlWindowTest() {
    EnsureQApplication();
    // A file dialog answered before its listing settles may save under its default name in the working
    // folder: keep that inside this test's folder, so a stray file can never stall a later run.
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(folder_.path());
    app_ = StartOnTheDemonstration(folder_, &messages);
    QCoreApplication::processEvents();  // the start-up load
    TheStore->FirstRunHints = 0;        // no option file here: the hints would come with the first tick
    messages.Calls.clear();
  }
  ~RunControlWindowTest() override {
    app_.reset();
    QDir::setCurrent(previousFolder_);
  }

  CommandRegistry& Commands() { return TheMainFrame->Commands(); }
  bool Enabled(int id) {
    Commands().UpdateEnabled();
    return Commands().IsEnabled(id);
  }
  // A click on a line of a list, as the mouse makes it.
  static void ClickRow(QListWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(list->viewport(), &event);
    }
  }
  // Options > Function Activation: one switch set as asked, OK.
  void SetFunction(int control, bool on) {
    bool opened = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = dynamic_cast<TFunctionActiveDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      opened = true;
      FindControl<QCheckBox>(dialog, control)->setChecked(on);
      FindControl<QPushButton>(dialog, 1)->click();
    });
    ASSERT_TRUE(Commands().Dispatch(res::CM_FUNCTION_ACTIVATION));
    EXPECT_TRUE(opened);
  }

  static void AnswerNextFileDialog(const QString& path) {
    OnModal<QFileDialog>([path](QFileDialog* dialog) { AnswerFileDialog(dialog, path); });
  }
  // Mode > Simulation (with playback), Start on the first start time recording into `path`, Start again.
  void StartRecordedRun(const QString& path) {
    ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_RECORDING));
    ChooseFirstStartTime();
    AnswerNextFileDialog(path);
    ASSERT_TRUE(Commands().Dispatch(res::CM_START));
    ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  }
  // The next new run in Simulation (with playback): Start asks for its recording, named `path`; Start again.
  void StartNextRecordedRun(const QString& path) {
    messages.Calls.clear();
    ASSERT_NO_FATAL_FAILURE(ChooseFirstStartTime());
    AnswerNextFileDialog(path);
    ASSERT_TRUE(Commands().Dispatch(res::CM_START));
    ASSERT_FALSE(messages.Calls.empty());
    EXPECT_EQ(messages.Calls[0].Text, "The next dialog will ask for the name of the playback file.");
    ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  }
  // Simulation (with playback) is the mode, checked on the Mode menu and kept in the option file.
  void ExpectRecordingChosen() {
    EXPECT_EQ(TheStore->OperatingMode, operating_mode::kRecording);
    EXPECT_TRUE(Commands().IsChecked(res::CM_MODE_RECORDING));
    EXPECT_FALSE(Commands().IsChecked(res::CM_MODE_SIMULATION));
    EXPECT_FALSE(Commands().IsChecked(res::CM_MODE_PLAYBACK));
    EXPECT_EQ(TheStore->GetOptionData().Flag10, 1) << "the choice the option file keeps";
  }
  static void ChooseFirstStartTime() {
    OnModal<TSelectStart>(
        [](TSelectStart* dialog) { ClickRow(FindControl<QListWidget>(dialog, res::IDC_SELECT_START_LIST), 0); });
  }

  ShortTempDir folder_;
  QString previousFolder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// Mode > Simulation (with playback) records the run into the file the user names; Mode > Playback replays it.
TEST_F(RunControlWindowTest, ARecordedRunPlaysBackThroughTheModeMenu) {
  Corvane3Data& store = *TheStore;
  const QString recording = folder_.filePath("morning.ply");
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_RECORDING));
  EXPECT_TRUE(Commands().IsChecked(res::CM_MODE_RECORDING));
  EXPECT_EQ(store.OperatingMode, operating_mode::kRecording);

  ChooseFirstStartTime();
  AnswerNextFileDialog(recording);
  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[0].Text, "The next dialog will ask for the name of the playback file.");
  EXPECT_EQ(messages.Calls[1].Text, run_control::kStartAgain);
  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  for (int tick = 0; tick < 120; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  const int32_t recordedUntil = store.SimClock;
  const qint64 header = static_cast<qint64>(sizeof(PlaybackHeader));
  EXPECT_GT(QFileInfo(recording).size(), header) << "the run's changes follow the header";

  messages.Calls.clear();
  AnswerNextFileDialog(recording);
  bool timeAsked = false;
  OnModal<TPlayBackTimeDialog>([&timeAsked](TPlayBackTimeDialog* dialog) {
    timeAsked = true;
    FindControl<QPushButton>(dialog, 1)->click();
  });
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_PLAYBACK));
  EXPECT_TRUE(timeAsked);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(store.OperatingMode, operating_mode::kPlayback);
  EXPECT_TRUE(Commands().IsChecked(res::CM_MODE_PLAYBACK));
  EXPECT_FALSE(Commands().IsChecked(res::CM_MODE_RECORDING));
  EXPECT_EQ(store.SimClock, 5 * 3600) << "from the start of the recording";
  EXPECT_EQ(RunStateField->text(), "Run");
  for (int tick = 0; tick < 60; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_EQ(store.SimClock, 5 * 3600 + 590) << "the first tick shows the recording's start, each later one 10 s on";
  EXPECT_LT(store.SimClock, recordedUntil);
  int replayed = 0;
  for (int slot = 0; slot < store.GetCountData().Words[kCountRunningTrains]; ++slot)
    replayed += store.GetTrainStatus(slot).InUse == 1 ? 1 : 0;
  EXPECT_GT(replayed, 0) << "the replay brought the recorded trains back";
}

// Between choosing Mode > Simulation (with playback) and the Start that names the next recording, no run is in
// progress: a view change then must not be appended to the recording named last, nor to a file of the default
// name in the working folder.
TEST_F(RunControlWindowTest, AViewChangeBeforeTheNextRecordingStartsLeavesTheLastRecordingAlone) {
  Corvane3Data& store = *TheStore;
  const QString earlier = folder_.filePath("earlier.ply");
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun(earlier));
  for (int tick = 0; tick < 30; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  ASSERT_TRUE(Commands().Dispatch(res::CM_STOP));
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_RECORDING));  // the territory reloaded, the next run not begun
  ASSERT_EQ(QFileInfo(store.PlaybackFileName).absoluteFilePath(), QFileInfo(earlier).absoluteFilePath());
  const qint64 recorded = QFileInfo(earlier).size();
  ASSERT_GT(recorded, static_cast<qint64>(sizeof(PlaybackHeader)));

  ASSERT_TRUE(Commands().Dispatch(res::CM_TOGGLE_ZOOM));
  ASSERT_TRUE(Commands().Dispatch(res::CM_TOGGLE_ZOOM));
  QCoreApplication::processEvents();

  EXPECT_EQ(QFileInfo(earlier).size(), recorded) << "the earlier recording was appended to";
  EXPECT_FALSE(QFileInfo::exists(folder_.filePath("playback.ply")));
}

// File > Restart Simulation ends the recording of the run it replaces and keeps Simulation (with playback) chosen:
// the menu keeps its check, the option its flag, and the next Start asks for the new run's recording.
TEST_F(RunControlWindowTest, ARestartKeepsRecordingChosenAndTheNextStartAsksForItsFile) {
  const QString first = folder_.filePath("first.ply"), second = folder_.filePath("second.ply");
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun(first));
  for (int tick = 0; tick < 30; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);

  messages.Calls.clear();
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Commands().Dispatch(res::CM_RESTART_SIMULATION));
  const qint64 recorded = QFileInfo(first).size();
  EXPECT_GT(recorded, static_cast<qint64>(sizeof(PlaybackHeader)));
  ExpectRecordingChosen();

  ASSERT_NO_FATAL_FAILURE(StartNextRecordedRun(second));
  for (int tick = 0; tick < 30; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_GT(QFileInfo(second).size(), static_cast<qint64>(sizeof(PlaybackHeader))) << "the new run is recorded";
  EXPECT_EQ(QFileInfo(first).size(), recorded) << "nothing of the new run in the recording before";
}

// The time stamp of a recording's last record; -1 when it holds none.
int32_t LastRecordTime(const QString& path) {
  const std::vector<unsigned char> file = kept_state::ReadAll(path.toStdString());
  int32_t last = -1;
  for (size_t at = sizeof(PlaybackHeader); at + kPlaybackRecordHead <= file.size();
       at += kPlaybackRecordHead + PlaybackImageBytes(static_cast<PlaybackKind>(file[at + 4])))
    std::memcpy(&last, &file[at], 4);
  return last;
}

// A playback jumped past the end of its recording ends at the recording's last moment, clock and picture alike,
// and gives back the mode it was opened from as the user chose it: Simulation (with playback) stays checked, its
// option set, and the next new run asks for its own recording.
TEST_F(RunControlWindowTest, APlaybackPlayedToItsEndGivesBackRecordingAtTheRecordingsLastMoment) {
  Corvane3Data& store = *TheStore;
  const QString first = folder_.filePath("first.ply"), second = folder_.filePath("second.ply");
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun(first));
  for (int tick = 0; tick < 90; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  ASSERT_TRUE(Commands().Dispatch(res::CM_STOP));
  const int32_t last = LastRecordTime(first);
  const qint64 recorded = QFileInfo(first).size();
  ASSERT_GT(last, 5 * 3600);
  ASSERT_LT(last, 8 * 3600);

  AnswerNextFileDialog(first);
  OnModal<TPlayBackTimeDialog>([](TPlayBackTimeDialog* dialog) {
    FindControl<QLineEdit>(dialog, res::IDC_PLAYBACK_JUMP_TIME)->setText("08:00");
    FindControl<QPushButton>(dialog, 1)->click();
  });
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_PLAYBACK));
  ASSERT_EQ(store.OperatingMode, operating_mode::kPlayback);
  TheMainFrame->Timers().Timer(res::TIMER_TICK)->stop();
  messages.Calls.clear();
  TheLayoutWindow->EvTimer(res::TIMER_TICK);  // the jump: past the recording's end
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Playback is over.");
  EXPECT_EQ(store.SimClock, last) << "the clock of the picture shown";
  char shown[8];
  std::snprintf(shown, sizeof shown, "%02d:%02d", last % 86400 / 3600, last % 3600 / 60);
  EXPECT_TRUE(ClockField->text().contains(shown)) << ClockField->text().toStdString();
  ExpectRecordingChosen();
  // Start goes on from the replayed run, unrecorded: nothing is appended to the recording replayed.
  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  for (int tick = 0; tick < 12; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_EQ(store.SimClock, last + 120);
  ASSERT_TRUE(Commands().Dispatch(res::CM_STOP));
  EXPECT_EQ(QFileInfo(first).size(), recorded);

  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Commands().Dispatch(res::CM_RESTART_SIMULATION));
  ASSERT_NO_FATAL_FAILURE(StartNextRecordedRun(second));
  for (int tick = 0; tick < 30; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_GT(QFileInfo(second).size(), static_cast<qint64>(sizeof(PlaybackHeader))) << "the new run is recorded";
  EXPECT_EQ(QFileInfo(first).size(), recorded);
}

// File > Restart Simulation during a playback leaves it for the mode it was opened from: the replay's file is
// let go, and the next Start prepares a live run that records into a file of its own, none of the old replay
// applied onto it.
TEST_F(RunControlWindowTest, ARestartDuringAPlaybackLeavesItAndTheNextRunIsLive) {
  Corvane3Data& store = *TheStore;
  const QString first = folder_.filePath("first.ply"), second = folder_.filePath("second.ply");
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun(first));
  for (int tick = 0; tick < 120; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  ASSERT_TRUE(Commands().Dispatch(res::CM_STOP));
  const qint64 recorded = QFileInfo(first).size();

  AnswerNextFileDialog(first);
  OnModal<TPlayBackTimeDialog>([](TPlayBackTimeDialog* dialog) { FindControl<QPushButton>(dialog, 1)->click(); });
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_PLAYBACK));
  TheMainFrame->Timers().Timer(res::TIMER_TICK)->stop();
  for (int tick = 0; tick < 20; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  ASSERT_EQ(store.OperatingMode, operating_mode::kPlayback);

  messages.Calls.clear();
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Commands().Dispatch(res::CM_RESTART_SIMULATION));
  ExpectRecordingChosen();
  EXPECT_EQ(store.PlaybackIn, nullptr) << "the replay's file is let go";
  EXPECT_EQ(store.NextPlaybackTime, -1);

  ASSERT_NO_FATAL_FAILURE(StartNextRecordedRun(second));
  const int32_t startedAt = store.SimClock;
  for (int tick = 0; tick < 60; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_EQ(store.SimClock, startedAt + 600) << "the live run's clock";
  EXPECT_EQ(store.OperatingMode, operating_mode::kRecording);
  EXPECT_GT(QFileInfo(second).size(), static_cast<qint64>(sizeof(PlaybackHeader))) << "the new run is recorded";
  EXPECT_EQ(QFileInfo(first).size(), recorded);
}

// A recording that meets the file-size limit, with the signal of a write past it as the program sets it at
// start-up: the write fails, the user is told once, the run goes on, and the recording replays whole to its last
// moment (the images held back from the moment before the failed write go with that moment).
TEST_F(RunControlWindowTest, ARecordingPastTheFileSizeLimitEndsWithAWholeMomentAndTheRunGoesOn) {
  // The program, started with the signal's default: whatever ignores it is the program's start-up.
  app_.reset();
  std::signal(SIGXFSZ, SIG_DFL);
  app_ = std::make_unique<TCorvane3App>(QStringList{folder_.filePath("corvane3")}, &messages);
  app_->InitMainWindow();
  TheStore = &app_->Store();
  QCoreApplication::processEvents();
  TheStore->FirstRunHints = 0;
  messages.Calls.clear();
  struct sigaction action {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &action), 0);
  ASSERT_EQ(action.sa_handler, SIG_IGN) << "a write past the limit would end the program";

  Corvane3Data& store = *TheStore;
  const QString path = folder_.filePath("limited.ply");
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun(path));
  messages.Calls.clear();
  const int32_t start = store.SimStartTime;
  std::map<int32_t, std::vector<std::vector<unsigned char>>> live;
  const auto keep = [&] {
    std::vector<std::vector<unsigned char>> tables;
    for (const kept_state::Table& table : kept_state::StateOf(store)) tables.push_back(table.Bytes);
    live.insert_or_assign(store.SimClock, std::move(tables));
  };
  // Trains on the move, their signals cleared between ticks: each tick holds back their last images.
  demo::DemoDispatcher dispatcher(store, TheLayoutWindow->TheEngine());
  const auto tick = [&] {
    TheLayoutWindow->EvTimer(res::TIMER_TICK);
    dispatcher.ClearForWaitingTrains();
    keep();
  };
  keep();
  for (int i = 0; i < 360; ++i) tick();
  ASSERT_TRUE(messages.Calls.empty());
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit kept = limit;
  limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size()) + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int32_t limited = store.SimClock;
  for (int i = 0; i < 30; ++i) tick();
  setrlimit(RLIMIT_FSIZE, &kept);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Could not write to the playback file.  The recording has stopped.");
  EXPECT_EQ(store.SimClock, limited + 300) << "the run went on";

  // The recording's last moment, replayed into a store of its own, is the run at that clock.
  const std::vector<unsigned char> file = kept_state::ReadAll(path.toStdString());
  int32_t last = -1;
  size_t at = sizeof(PlaybackHeader);
  for (; at + kPlaybackRecordHead <= file.size();
       at += kPlaybackRecordHead + PlaybackImageBytes(static_cast<PlaybackKind>(file[at + 4])))
    std::memcpy(&last, &file[at], 4);
  ASSERT_EQ(at, file.size()) << "whole records";
  ASSERT_EQ(live.count(last), 1u);
  Corvane3Data replay;
  ASSERT_EQ(TrackFile(replay).Load(folder_.filePath("default.trk").toStdString(), -1), 0);
  demo::StartRunAt(replay, start);
  replay.OperatingMode = operating_mode::kPlayback;
  replay.PlaybackIn = std::fopen(path.toStdString().c_str(), "rb");
  ASSERT_NE(replay.PlaybackIn, nullptr);
  std::fseek(replay.PlaybackIn, sizeof(PlaybackHeader), SEEK_SET);
  replay.NextPlaybackTime = -1;
  EXPECT_EQ(PlaybackFile(replay).Read(last + 10), 7);
  const std::vector<kept_state::Table> replayed = kept_state::StateOf(replay);
  for (size_t t = 0; t < replayed.size(); ++t)
    EXPECT_TRUE(replayed[t].Bytes == live[last][t]) << replayed[t].Name << " at the recording's last moment";
}

// Paint events of a widget and the area they covered.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  int Paints = 0;
  QRegion Painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
      Painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// A jump into a recording applies its records without repainting each device it changes, then repaints
// the layout once: what the window shows afterwards is the moment jumped to.
TEST_F(RunControlWindowTest, AJumpIntoARecordingShowsTheMomentJumpedTo) {
  Corvane3Data& store = *TheStore;
  // The test drives the ticks: the program's own tick timer, which a dialog's loop or a wait below serves as
  // soon as it is due (on a busy machine, before the looks), would move the run and the playback on.
  TheMainFrame->Timers().SetHandler([](int id) {
    if (id != res::TIMER_TICK) TheLayoutWindow->EvTimer(id);
  });
  app_->ShowFrame();
  QCoreApplication::processEvents();
  const QString recording = folder_.filePath("morning.ply");
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun(recording));
  for (int tick = 0; tick < 180; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  ASSERT_GE(store.SimClock, 5 * 3600 + 1800);

  AnswerNextFileDialog(recording);
  OnModal<TPlayBackTimeDialog>([](TPlayBackTimeDialog* dialog) {
    FindControl<QLineEdit>(dialog, res::IDC_PLAYBACK_JUMP_TIME)->setText("05:25");
    FindControl<QPushButton>(dialog, 1)->click();
  });
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_PLAYBACK));
  ASSERT_EQ(store.OperatingMode, operating_mode::kPlayback);
  ASSERT_EQ(store.SimClock, 5 * 3600 + 1500);
  QWidget* view = TheLayoutWindow->viewport();
  QCoreApplication::processEvents();  // what the start of the playback asked to paint
  PaintWatch watch(view);

  TheLayoutWindow->EvTimer(res::TIMER_TICK);  // the jump: every record up to 05:25
  int onLayout = 0;
  for (int slot = 0; slot < store.GetCountData().Words[kCountRunningTrains]; ++slot) {
    const TrainStatus train = store.GetTrainStatus(slot);
    onLayout += train.InUse == 1 && train.HeadBlock >= 0 ? 1 : 0;
  }
  EXPECT_GT(onLayout, 0) << "the jump brought the recorded trains back";
  QTimer deadline;  // wakes the wait below should the paint never come
  deadline.start(100);
  for (int wakes = 0; watch.Paints == 0 && wakes < 100; ++wakes)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_GT(watch.Paints, 0) << "the layout was not repainted after the jump";
  EXPECT_TRUE(watch.Painted.contains(view->rect())) << "the whole layout is repainted after the jump";

  // The window's pixels are the layout of the moment jumped to.
  QWidget* top = view->window();
  const QImage shown = top->screen()
                           ->grabWindow(top->winId())
                           .copy(QRect(view->mapTo(top, QPoint(0, 0)), view->size()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage now = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), now.size());
  EXPECT_TRUE(shown == now) << "the window still shows a state from before the jump";
}

TEST_F(RunControlWindowTest, StartTwiceRunsAnHourAtTopSpeedWithTrainsEnteringAndStopHaltsTheClock) {
  Corvane3Data& store = *TheStore;
  EXPECT_TRUE(Enabled(res::CM_START));
  EXPECT_FALSE(Enabled(res::CM_STOP));

  // The first Start offers the start times; a click on "05:00  Sunday" prepares that run.
  QStringList lines;
  WhenModalOpens([&](QWidget* modal) {
    auto* dialog = dynamic_cast<TSelectStart*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* list = FindControl<QListWidget>(dialog, res::IDC_SELECT_START_LIST);
    for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
    ClickRow(list, 0);
  });
  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  EXPECT_EQ(lines.size(), 17);  // 05:00 every day, noon and 18:00 on weekdays
  EXPECT_EQ(lines.value(0), "05:00  Sunday");
  EXPECT_EQ(lines.value(7), "12:00  Monday");
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, run_control::kStartAgain);
  EXPECT_EQ(store.SimClock, 5 * 3600);
  EXPECT_EQ(+store.Run.SimStopped, 1);
  EXPECT_EQ(ClockField->text().toStdString().substr(0, 5), "05:00");

  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  EXPECT_EQ(RunStateField->text(), "Run");
  EXPECT_FALSE(Enabled(res::CM_START));
  EXPECT_TRUE(Enabled(res::CM_STOP));
  for (int press = 0; press < 4; ++press) ASSERT_TRUE(Commands().Dispatch(res::CM_FASTER));
  EXPECT_EQ(SpeedField->text(), "40");
  EXPECT_FALSE(Enabled(res::CM_FASTER));

  int movingTicks = 0;
  for (int tick = 0; tick < 360; ++tick) {
    TheLayoutWindow->EvTimer(res::TIMER_TICK);
    for (int slot = 0; slot < store.GetCountData().Words[kCountRunningTrains]; ++slot) {
      if (store.GetTrainStatus(slot).State == TrainState::Moving) {
        ++movingTicks;
        break;
      }
    }
  }
  EXPECT_EQ(store.SimClock, 6 * 3600);
  EXPECT_EQ(TheMainFrame->Timers().Interval(res::TIMER_TICK), 10000 / 40);
  EXPECT_GT(movingTicks, 0);
  int onLayout = 0;
  for (int slot = 0; slot < store.GetCountData().Words[kCountRunningTrains]; ++slot) {
    const TrainStatus train = store.GetTrainStatus(slot);
    if (train.InUse == 1 && train.HeadBlock >= 0) ++onLayout;
  }
  EXPECT_GT(onLayout, 0);

  ASSERT_TRUE(Commands().Dispatch(res::CM_STOP));
  EXPECT_EQ(RunStateField->text(), "Stop");
  for (int tick = 0; tick < 6; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_EQ(store.SimClock, 6 * 3600);
}

// A run restarted after it ran leaves nothing behind: the panes read as at start-up, and a run saved then
// opens again through Open Previous Saved Simulation (a refused file would bring the open dialog back).
TEST_F(RunControlWindowTest, ARunSavedAfterRestartOpensAgainAndThePanesReadAsAtStartUp) {
  Corvane3Data& store = *TheStore;
  TheLayoutWindow->EvTimer(res::TIMER_TICK);  // the clock pane is written at the end of a tick
  const QString fresh[] = {ClockField->text(), RunStateField->text(), SpeedField->text()};
  ASSERT_EQ(fresh[0], "not started");
  ASSERT_EQ(store.SimClock, -1);

  ChooseFirstStartTime();
  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  ASSERT_TRUE(Commands().Dispatch(res::CM_START));
  ASSERT_TRUE(Commands().Dispatch(res::CM_FASTER));
  for (int tick = 0; tick < 30; ++tick) TheLayoutWindow->EvTimer(res::TIMER_TICK);
  ASSERT_GT(store.SimClock, store.SimStartTime);
  ASSERT_EQ(RunStateField->text(), "Run");

  messages.Calls.clear();
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Commands().Dispatch(res::CM_RESTART_SIMULATION));
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Do you want to re-start the simulation?");
  EXPECT_EQ(store.SimClock, -1);
  EXPECT_EQ(store.SimStartTime, -1) << "the start of the run before";
  EXPECT_EQ(store.SimEndTime, -1);
  TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_EQ(ClockField->text(), fresh[0]);
  EXPECT_EQ(RunStateField->text(), fresh[1]);
  EXPECT_EQ(SpeedField->text(), fresh[2]);

  const QString saved = folder_.filePath("restarted.ssm");
  AnswerNextFileDialog(saved);
  ASSERT_TRUE(Commands().Dispatch(res::CM_SAVE_SIMULATION_AS));
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[1].Text, "Created new simulation file called \"" + saved.toStdString() + "\".");

  // Every open dialog is answered: the first with the saved file, any that comes back cancelled.
  int openDialogs = 0;
  QPointer<QFileDialog> answered;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == answered.data()) return;
    answered = dialog;
    if (++openDialogs == 1) {
      AnswerFileDialog(dialog, saved);
    } else {
      dialog->reject();
    }
  });
  poll.start(10);
  ASSERT_TRUE(Commands().Dispatch(res::CM_OPEN_SAVED_SIMULATION));
  poll.stop();
  EXPECT_EQ(openDialogs, 1) << "the saved run was refused";
  EXPECT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(store.SimClock, -1);
  EXPECT_EQ(+store.Run.AwaitingStart, 1) << "a run that never started asks for its start time";
  EXPECT_EQ(FieldText(store.OldFileList[0]), saved.toStdString());
  TheLayoutWindow->EvTimer(res::TIMER_TICK);
  EXPECT_EQ(ClockField->text(), fresh[0]);
  EXPECT_EQ(RunStateField->text(), fresh[1]);
}

TEST_F(RunControlWindowTest, CTCControlGreysTheRunButtonsAndRefusesStartUntilItIsSwitchedOff) {
  Corvane3Data& store = *TheStore;
  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_CTC));
  EXPECT_TRUE(Commands().IsChecked(res::CM_MODE_CTC));
  EXPECT_FALSE(Commands().IsChecked(res::CM_MODE_SIMULATION));
  EXPECT_EQ(store.OperatingMode, operating_mode::kNone);
  EXPECT_EQ(RunStateField->text(), "");
  EXPECT_EQ(SpeedField->text(), "");
  EXPECT_EQ(store.CTCQueue.Count, 1) << "the all-data request waits for the next poll";
  for (int id : {res::CM_START, res::CM_STOP, res::CM_FASTER, res::CM_SLOWER, res::CM_ACTIVE_SLOW_ORDERS})
    EXPECT_FALSE(Enabled(id)) << id;

  TheLayoutWindow->TheRunControl().CmStart();  // as the External I/O "start" command would
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, run_control::kNoStartInCTC);

  ASSERT_TRUE(Commands().Dispatch(res::CM_MODE_CTC));
  EXPECT_TRUE(Commands().IsChecked(res::CM_MODE_SIMULATION));
  EXPECT_EQ(SpeedField->text(), "20");
  EXPECT_TRUE(Enabled(res::CM_START));
  EXPECT_TRUE(Enabled(res::CM_ACTIVE_SLOW_ORDERS));
}

TEST_F(RunControlWindowTest, SoundButtonsAlternateAndOnlyOneIsOnTheBar) {
  auto shown = [](int id) {
    QCoreApplication::processEvents();  // the bar lays itself out again
    QWidget* button = TheControlBar->findChild<QWidget*>(QString::number(id));
    return button && button->isVisible();
  };
  TheMainFrame->show();
  const bool on = TheStore->GetOptionData().AlertSoundsOn != 0;
  const int first = on ? res::CM_SOUND_OFF : res::CM_SOUND_ON, second = on ? res::CM_SOUND_ON : res::CM_SOUND_OFF;
  EXPECT_TRUE(shown(first));
  EXPECT_FALSE(shown(second));
  ASSERT_TRUE(Commands().Dispatch(first));
  EXPECT_EQ(TheStore->GetOptionData().AlertSoundsOn != 0, !on);
  EXPECT_FALSE(shown(first));
  EXPECT_TRUE(shown(second));
  EXPECT_FALSE(Enabled(first));
}

// With "Permission To Enter Territory Active" off a train at an entrance that asks permission enters at
// once; with it on the request is put to the dispatcher.
TEST_F(RunControlWindowTest, FunctionActivationSwitchesTakeEffectInTheEngine) {
  Corvane3Data& store = *TheStore;
  for (int org = 0; org < kMaxLocations; ++org) {
    OrgData location = store.GetOrgData(org);
    if (location.InUse != 1) continue;
    location.PermissionRequired = 1;
    store.UpdateOrgData(org, location);
  }
  SetFunction(res::IDC_PERMISSION_ACTIVE, false);
  EXPECT_EQ(+store.GetOptionData().PermissionToEnterActive, 0);
  Engine& engine = TheLayoutWindow->TheEngine();
  ASSERT_TRUE(TheLayoutWindow->TheRunControl().StartSimulation(0, 5 * 60, 0));
  store.Run.SimStopped = 0;
  for (int tick = 0; tick < 6; ++tick) engine.Tick();
  int entered = 0;
  for (int slot = 0; slot < store.GetCountData().Words[kCountRunningTrains]; ++slot)
    entered += store.GetTrainStatus(slot).HeadBlock >= 0 ? 1 : 0;
  EXPECT_GT(entered, 0);
  EXPECT_TRUE(messages.Calls.empty());

  // The dialog shows the stored switch, and turning it on stores 1 again.
  bool shownOff = false;
  WhenModalOpens([&](QWidget* modal) {
    shownOff = !FindControl<QCheckBox>(modal, res::IDC_PERMISSION_ACTIVE)->isChecked();
    modal->close();
  });
  ASSERT_TRUE(Commands().Dispatch(res::CM_FUNCTION_ACTIVATION));
  EXPECT_TRUE(shownOff);
  SetFunction(res::IDC_PERMISSION_ACTIVE, true);
  EXPECT_EQ(+store.GetOptionData().PermissionToEnterActive, 1);
}

}  // namespace
