// A running time in CTC control mode: the office cancels a signal in front of a
// train the field reports approaching, and the route it held is given back five
// minutes later on the computer's monotonic clock, or as soon as the field
// reports the train in it; a running time carried into or out of CTC control
// mode ends after what it had left. The field side is Hollin's core, sharing
// the folder; both programs read one wall clock, and the office counts on a
// monotonic clock, both moved by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_control.h"
#include "hollin/core/control_reader.h"
#include "hollin/core/hollin_data.h"
#include "store/file_commands.h"
#include "store/file_results.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/interface/field_send.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/pinned_wall_clock.h"

namespace {

constexpr const char* kCannotClear = "Signal cannot be cleared since it is running time.";

// x:  8  12 13 14  18
//     ==B1== SW ==B2==       y=4    S1> at B1's right end, S2> at B2's
//              `.
//                ==B4== (x 15-19) y=6
// S1's route is SW and B2; a train for it waits in B1.
class CTCRunningTimeTest : public InterfaceTest {
 protected:
  CTCRunningTimeTest() {
    b1 = Block("B1", 8, 12);
    sw = t.Switch("SW0", {13, 4}, Diverge::DownRight);
    b2 = Block("B2", 14, 18);
    const int b4 = Block("B4", 15, 19, 6);
    t.Link(b1, SwitchDevice(sw));
    t.Link(SwitchDevice(sw), b2);
    t.Branch(sw, b4, End::Left);
    s1 = t.Signal(b1, End::Right, "S1");
    t.Signal(b2, End::Right, "S2");
    t.StartTime(480, {}, {0, 1, 0, 0, 0, 0, 0});  // a track file is saved only with one
    Ready();
    CTCMode();
    OptionData options = store().GetOptionData();
    options.CTCLastReceived = -1;
    store().UpdateOptionData(options);

    // Local time is UTC here (the interface fixture pins the zone) unless a test sets another.
    hollin_ = FieldSide(folder() / "hollin", io().string(), [this] {
      std::tm local{};
      const std::time_t now = wall_.Now();
      localtime_r(&now, &local);
      return local;
    });
  }
  ~CTCRunningTimeTest() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // The computer's clock reads this second of the test's day; beyond 86,400 it is the next day.
  void At(int32_t second) { wall_.Set(20 * 86400 + second); }
  // Time passes: both of the computer's clocks move on.
  void Pass(int32_t seconds) {
    wall_.Set(wall_.Now() + seconds);
    monotonic.Advance(seconds);
  }

  // One poll of each program: the office's 500 ms tick, then the field's read of the control file.
  void Exchange() {
    engine.Tick();
    hollin::ReadControls(*hollin_);
    hollin_->FlushIndications();
  }
  // The field reports these lines (Hollin's Send File); the office reads them on its next tick.
  void FieldReports(const std::vector<std::string>& lines) {
    SendFieldLines(*hollin_, folder(), lines);
    Exchange();
  }
  int ClickS1() { return engine.ClearSignal(SignalDevice(s1), 0, kScreenRequest); }

  // S1 cleared by the field, the field reports a train in B1, and the dispatcher cancels S1 in front
  // of it: the field answers the cancel, and the route runs time.
  void CancelInFrontOfATrain() {
    ClickS1();
    Exchange();
    Exchange();
    ASSERT_EQ(Aspect(s1), aspect::kClearRight);
    ASSERT_EQ(BlockCode(b2), occupancy::kClearedRight);
    FieldReports({"BLOCK,B1,OCCUPIEDRIGHT"});
    ASSERT_EQ(BlockCode(b1), occupancy::kOccupiedRight);

    messages.ScriptAnswers({MessageResult::Yes});
    ASSERT_EQ(ClickS1(), 1);
    ASSERT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  "There is a train approaching the signal. Are you sure you want to cancel the signal?",
                  "Signal is running time.  It will cancel in five minutes."}));
    messages.Calls.clear();
    Exchange();
    Exchange();
    ASSERT_EQ(+store().GetSignalStatus(s1).CTCCancelRequest, 0) << "the field has answered STOP";
    ASSERT_EQ(BlockCode(b2), occupancy::kRunningTimeRight);
    ASSERT_EQ(SwitchCode(sw), occupancy::kRunningTimeRight);
  }
  int32_t RunningTimeEnd() { return store().GetSignalStatus(s1).RunningTimeEnd; }
  bool RouteRunsTime() { return BlockCode(b2) == occupancy::kRunningTimeRight && RunningTimeEnd() != -1; }
  // The route was given back, and the train still waits where it was (the train the office made for the field's
  // report goes with CTC control: `trainKept` false).
  void ExpectReleased(bool trainKept = true) {
    EXPECT_EQ(BlockCode(b2), occupancy::kFree);
    EXPECT_EQ(SwitchCode(sw), occupancy::kFree);
    EXPECT_EQ(BlockCode(b1), trainKept ? occupancy::kOccupiedRight : occupancy::kFree);
    EXPECT_EQ(Aspect(s1), aspect::kStop);
    EXPECT_EQ(RunningTimeEnd(), -1);
  }

  int b1 = 0, b2 = 0, sw = 0, s1 = 0;
  std::unique_ptr<THollinData> hollin_;
  PinnedWallClock wall_{0};
};

// The second of the day at which the dispatcher cancels S1.
class CTCRunningTimeClockTest : public CTCRunningTimeTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CTCRunningTimeClockTest, TheRouteIsReleasedFiveMinutesLaterAndTheSignalClearsAgain) {
  At(GetParam());
  CancelInFrontOfATrain();
  EXPECT_EQ(RunningTimeEnd(), monotonic.Now() + 300) << "five minutes of the monotonic clock";
  EXPECT_EQ(ClickS1(), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kCannotClear});

  messages.Calls.clear();
  Pass(299);
  Exchange();
  EXPECT_TRUE(RouteRunsTime()) << "a second before the end";

  Pass(1);
  Exchange();
  ExpectReleased();

  EXPECT_EQ(ClickS1(), 0);  // a request: the field answers it
  Exchange();
  Exchange();
  EXPECT_EQ(Aspect(s1), aspect::kClearRight);
  EXPECT_EQ(BlockCode(b2), occupancy::kClearedRight);
  EXPECT_EQ(+store().GetSignalStatus(s1).RequestPending, 0);
  EXPECT_TRUE(MessageTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(WallClock, CTCRunningTimeClockTest,
                         ::testing::Values(14 * 3600 + 5 * 60 + 9,    // 14:05:09, ends 14:10:09
                                           23 * 3600 + 57 * 60 + 30,  // 23:57:30, ends 00:02:30 the next day
                                           23 * 3600 + 59 * 60 + 59));

// The computer's wall clock jumps three seconds after the cancel (set by hand, or a daylight-saving change):
// the running time still lasts exactly its five minutes.
struct WallClockJump {
  const char* Name;
  const char* Zone;   // the local time the computer keeps
  std::time_t Start;  // the wall clock at the cancel
  int32_t Jump;       // the wall clock moved by this, three seconds after the cancel
};

class CTCRunningTimeWallClockJumpTest : public CTCRunningTimeTest,
                                        public ::testing::WithParamInterface<WallClockJump> {};

TEST_P(CTCRunningTimeWallClockJumpTest, NeitherShortensNorLengthensTheRunningTime) {
  const WallClockJump& c = GetParam();
  setenv("TZ", c.Zone, 1);
  tzset();
  wall_.Set(c.Start);
  CancelInFrontOfATrain();

  Pass(3);
  wall_.Set(wall_.Now() + c.Jump);
  Exchange();
  EXPECT_TRUE(RouteRunsTime()) << c.Name << ": released with the train still approaching";
  Pass(296);
  Exchange();
  EXPECT_TRUE(RouteRunsTime()) << c.Name << ": a second before the end";
  Pass(1);
  Exchange();
  ExpectReleased();
}

// 2026-10-25 00:59:57 UTC: 02:59:57 summer time in a zone whose clocks go back an hour at 01:00 UTC.
constexpr std::time_t kBeforeSummerTimeEnds = 1792889997;
// 2026-03-29 00:59:57 UTC: 01:59:57 standard time, three seconds before the clocks go forward an hour.
constexpr std::time_t kBeforeSummerTimeStarts = 1774745997;
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

INSTANTIATE_TEST_SUITE_P(
    Jumps, CTCRunningTimeWallClockJumpTest,
    ::testing::Values(WallClockJump{"set back 5 s", "UTC", 20 * 86400 + 14 * 3600, -5},
                      WallClockJump{"set forward 5 s", "UTC", 20 * 86400 + 14 * 3600, 5},
                      WallClockJump{"set back 2 hours", "UTC", 20 * 86400 + 14 * 3600, -2 * 3600},
                      WallClockJump{"set forward 2 hours", "UTC", 20 * 86400 + 14 * 3600, 2 * 3600},
                      WallClockJump{"set back across midnight", "UTC", 20 * 86400 + 60, -3600},
                      WallClockJump{"summer time ends", kCentralEurope, kBeforeSummerTimeEnds, 0},
                      WallClockJump{"summer time starts", kCentralEurope, kBeforeSummerTimeStarts, 0}));

// The field reports the train in the block that ran time: the office follows it there and on, and the
// running time is over at once.
TEST_F(CTCRunningTimeTest, ATrainReportedInTheRunningTimeBlockIsFollowedAndEndsTheRunningTime) {
  At(14 * 3600);
  CancelInFrontOfATrain();
  const int train = store().GetBlockStatus(b1).Trains[0];
  ASSERT_LT(train, kMaxTrainStatus);

  Pass(60);
  FieldReports({"BLOCK,B2,OCCUPIED"});
  EXPECT_EQ(BlockCode(b2), occupancy::kOccupiedRight);
  EXPECT_EQ(SwitchCode(sw), occupancy::kOccupiedRight);
  EXPECT_EQ(store().GetBlockStatus(b2).Trains[0], train);
  EXPECT_EQ(store().GetTrainStatus(train).HeadBlock, b2);
  EXPECT_EQ(RunningTimeEnd(), -1);
  EXPECT_EQ(Aspect(s1), aspect::kStop);

  FieldReports({"BLOCK,B1,UNOCCUPIED"});
  EXPECT_EQ(BlockCode(b1), occupancy::kFree);
  EXPECT_EQ(SwitchCode(sw), occupancy::kFree);
  EXPECT_EQ(BlockCode(b2), occupancy::kOccupiedRight);
  FieldReports({"BLOCK,B2,UNOCCUPIED"});
  EXPECT_EQ(BlockCode(b2), occupancy::kFree);
  EXPECT_EQ(+store().GetTrainStatus(train).State, +TrainState::Gone) << "it left the territory beyond B2";

  // Nothing is left for the computer's clock to release, and S1 clears again.
  Pass(540);
  Exchange();
  EXPECT_EQ(ClickS1(), 0);
  Exchange();
  Exchange();
  EXPECT_EQ(Aspect(s1), aspect::kClearRight);
  EXPECT_EQ(BlockCode(b2), occupancy::kClearedRight);
  EXPECT_TRUE(MessageTexts().empty());
}

// A run saved in CTC control mode with a running time that ends after midnight loads again (a restart
// reloads it so), and its running time still lasts what it had left. The file holds the end on the run's
// own clock, as a run saved in simulation does.
TEST_F(CTCRunningTimeTest, ASavedRunKeepsItsRunningTimeAndReleasesItAfterTheLoad) {
  At(23 * 3600 + 59 * 60 + 59);
  CancelInFrontOfATrain();
  Pass(100);
  const std::string track = (folder() / "east line.trk").string();
  ASSERT_EQ(TrackFile(store()).Write(track, 0), file_result::kDone);
  SetFieldText(store().TrackFilePath, track);
  const std::string saved = (folder() / "ctc run.ssm").string();
  ASSERT_EQ(SimulationFile(store()).Save(saved), file_result::kDone);
  messages.Calls.clear();  // the notice of the new file

  store().InitSimulationStatus();
  ASSERT_EQ(RunningTimeEnd(), -1);
  Pass(3600);  // loaded an hour later: the saved run goes on from where it stood
  ASSERT_EQ(SimulationFile(store()).Load(saved, -1), file_result::kDone);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(RunningTimeEnd(), monotonic.Now() + 200);
  EXPECT_EQ(BlockCode(b2), occupancy::kRunningTimeRight);
  EXPECT_EQ(ClickS1(), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kCannotClear});

  Pass(199);
  Exchange();
  EXPECT_TRUE(RouteRunsTime());
  Pass(1);
  Exchange();
  ExpectReleased();
}

// The path: a run started, CTC control mode entered, a running time set there, the mode left and
// the run started again. The running time takes what it had left onto the simulation clock.
TEST_F(CTCRunningTimeTest, ARunningTimeSetInCTCControlModeEndsOnTheSimulationClockWhatItHadLeft) {
  At(14 * 3600);
  RunControl control(engine);
  control.CmCTCControl();  // out of the mode the fixture set, to start a run first
  ASSERT_TRUE(control.StartSimulation(0, 5 * 60, 0));
  control.CmCTCControl();
  ASSERT_EQ(+store().OptionDataRef().CTCControlOn, 1);
  const int32_t clock = store().SimClock;

  CancelInFrontOfATrain();
  Pass(120);
  Exchange();
  control.CmCTCControl();
  ASSERT_EQ(+store().OptionDataRef().CTCControlOn, 0);
  EXPECT_EQ(RunningTimeEnd(), clock + 180) << "what was left of it, on the simulation clock";

  Pass(3600);  // the computer's clock no longer counts it
  control.CmStart();
  ASSERT_EQ(+run().SimStopped, 0);
  int32_t released = -1;
  while (released == -1 && store().SimClock < clock + 600) {
    engine.Tick();
    if (!RouteRunsTime()) released = store().SimClock;
  }
  // The minute step of the clock ends a running time due, as it always has.
  EXPECT_GE(released, clock + 180);
  EXPECT_LT(released, clock + 180 + 60);
  ExpectReleased(false);
  EXPECT_EQ(ClickS1(), 1) << "the signal clears again";
}

// The train the office made for the field's report of B1 has no schedule, length or exit: it leaves the layout
// and the train table with CTC control, and the block it stood in is free for the simulation.
TEST_F(CTCRunningTimeTest, TheTrainsTheOfficeMadeGoWithCTCControl) {
  FieldReports({"BLOCK,B1,OCCUPIEDRIGHT"});
  const int proxy = store().GetBlockStatus(b1).Trains[0];
  ASSERT_LT(proxy, kMaxTrainStatus);
  ASSERT_EQ(+store().GetTrainStatus(proxy).State, +TrainState::OnTerritory);
  RunControl control(engine);
  control.CmExternalIO();
  ASSERT_EQ(+store().OptionDataRef().ExternalIOOn, 1);
  ASSERT_EQ(+store().OptionDataRef().CTCControlOn, 0);
  EXPECT_EQ(+store().GetTrainStatus(proxy).InUse, 0);
  EXPECT_EQ(BlockCode(b1), occupancy::kFree);
  EXPECT_EQ(uint16_t{store().GetBlockStatus(b1).Trains[0]}, kEmptyTrainSlot);  // by value: the record is packed
  for (int slot = 0; slot < kMaxTrainStatus; ++slot) EXPECT_EQ(+store().GetTrainStatus(slot).InUse, 0) << slot;
}

// A train the field moved on through a cleared route: the switch it passed stays occupied behind it in CTC
// control mode until the field reports B1 left. Leaving the mode takes the train, and with it everything it
// held: the switch throws again in the simulation.
TEST_F(CTCRunningTimeTest, LeavingCTCControlFreesTheTrackTheOfficesTrainsPassed) {
  FieldReports({"BLOCK,B1,OCCUPIEDRIGHT"});
  ClickS1();
  Exchange();
  Exchange();
  ASSERT_EQ(Aspect(s1), aspect::kClearRight);
  ASSERT_EQ(BlockCode(b2), occupancy::kClearedRight);
  FieldReports({"BLOCK,B2,OCCUPIEDRIGHT"});
  ASSERT_EQ(SwitchCode(sw), occupancy::kOccupiedRight) << "the train passed the switch";
  ASSERT_LT(store().GetBlockStatus(b2).Trains[0], kMaxTrainStatus);
  RunControl control(engine);
  control.CmCTCControl();
  ASSERT_EQ(+store().OptionDataRef().CTCControlOn, 0);
  EXPECT_EQ(BlockCode(b1), occupancy::kFree);
  EXPECT_EQ(BlockCode(b2), occupancy::kFree);
  EXPECT_EQ(SwitchCode(sw), occupancy::kFree);
  for (int slot = 0; slot < kMaxTrainStatus; ++slot) EXPECT_EQ(+store().GetTrainStatus(slot).InUse, 0) << slot;
  const int position = store().GetSwitchStatus(sw).Position;
  messages.Calls.clear();
  engine.ThrowSwitch(SwitchDevice(sw), 0, 0, kScreenRequest);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_NE(store().GetSwitchStatus(sw).Position, position);
}

// The other way round: a running time set in simulation, saved with the run, and the run reloaded by
// Restart Simulation in CTC control mode. The monotonic clock takes over what it had left.
TEST_F(CTCRunningTimeTest, ARunningTimeSetInSimulationEndsOnTheMonotonicClockWhatItHadLeft) {
  At(14 * 3600);
  RunControl control(engine);
  control.CmCTCControl();
  ASSERT_TRUE(control.StartSimulation(0, 5 * 60, 0));
  control.CmStart();
  PlaceTrain(0, b1, 1);
  ASSERT_EQ(ClickS1(), 1);
  ASSERT_EQ(Aspect(s1), aspect::kClearRight);
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_EQ(ClickS1(), 1);
  ASSERT_EQ(RunningTimeEnd(), store().SimClock + 300);
  messages.Calls.clear();
  for (int i = 0; i < 10; ++i) engine.Tick();  // 100 s of the run
  ASSERT_TRUE(RouteRunsTime());
  const int32_t left = RunningTimeEnd() - store().SimClock;
  ASSERT_EQ(left, 200);

  const std::string track = (folder() / "east line.trk").string();
  ASSERT_EQ(TrackFile(store()).Write(track, 0), file_result::kDone);
  SetFieldText(store().TrackFilePath, track);
  const std::string saved = (folder() / "sim run.ssm").string();
  ASSERT_EQ(SimulationFile(store()).Save(saved), file_result::kDone);
  FileCommands(store()).AddOldFile(saved);
  control.CmCTCControl();
  ASSERT_EQ(+store().OptionDataRef().CTCControlOn, 1);
  ASSERT_EQ(RunningTimeEnd(), -1) << "entering the mode starts afresh";

  Pass(3600);
  messages.Calls.clear();
  messages.ScriptAnswers({MessageResult::Yes});
  FileCommands(store()).CmRestartSimulation();
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Do you want to re-start the simulation?"});
  EXPECT_EQ(RunningTimeEnd(), monotonic.Now() + left);
  Pass(left - 1);
  Exchange();
  EXPECT_TRUE(RouteRunsTime()) << "a second before the end";
  Pass(1);
  Exchange();
  EXPECT_EQ(BlockCode(b2), occupancy::kFree);
  EXPECT_EQ(RunningTimeEnd(), -1);
}

// An earlier build saved a running time set in CTC control mode as a second of the computer's clock, hours
// ahead of the run's clock or behind it. Such a run opens, in either mode, and its route is held a whole running
// time from the load: no longer, and no shorter. An end within five minutes ahead is kept; one less than a minute
// behind (saved before the minute's work released it) ends at the next step.
TEST_F(CTCRunningTimeTest, ASavedRunningTimeNoRunCouldHoldIsHeldToFiveMinutes) {
  RunControl control(engine);
  control.CmCTCControl();  // out of the mode the fixture set, to start a run first
  ASSERT_TRUE(control.StartSimulation(0, 5 * 60, 0));
  const std::string track = (folder() / "east line.trk").string();
  ASSERT_EQ(TrackFile(store()).Write(track, 0), file_result::kDone);
  SetFieldText(store().TrackFilePath, track);
  const struct {
    int32_t Ahead;  // of the run's clock as saved
    int32_t Left;   // after the load
  } cases[] = {{300, 300}, {120, 120}, {301, 300}, {14 * 3600, 300}, {-50, 0}, {-60, 300}, {-4 * 3600, 300}};
  std::vector<std::string> saved;
  for (const auto& c : cases) {
    SignalStatus status = store().GetSignalStatus(s1);
    status.RunningTimeEnd = store().SimClock + c.Ahead;
    store().UpdateSignalStatus(s1, status);
    saved.push_back((folder() / ("run " + std::to_string(c.Ahead) + ".ssm")).string());
    ASSERT_EQ(SimulationFile(store()).Save(saved.back()), file_result::kDone);
    ASSERT_EQ(SimulationFile(store()).Load(saved.back(), -1), file_result::kDone) << c.Ahead;
    EXPECT_EQ(RunningTimeEnd(), store().SimClock + (c.Left == 0 ? c.Ahead : c.Left)) << c.Ahead;
  }
  // In CTC control mode the computer's clock counts on from what was left.
  control.CmCTCControl();
  ASSERT_EQ(store().OptionDataRef().CTCControlOn, 1);
  for (size_t i = 0; i < saved.size(); ++i) {
    ASSERT_EQ(SimulationFile(store()).Load(saved[i], -1), file_result::kDone) << saved[i];
    EXPECT_EQ(RunningTimeEnd(), monotonic.Now() + cases[i].Left) << saved[i];
  }
}

}  // namespace
