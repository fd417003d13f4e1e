// A running time in CTC control mode: the office cancels a signal in front of a
// train the field reports approaching, and the route it held is given back five
// minutes of the computer's clock later, or as soon as the field reports the
// train in it. The field side is Hollin's core, sharing the folder; both
// programs read one wall clock that the test sets by hand.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hollin/core/control_reader.h"
#include "hollin/core/hollin_data.h"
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

    // Local time is UTC here (the interface fixture pins the zone).
    hollin_ = FieldSide(folder() / "hollin", io().string(), [this] {
      std::tm local{};
      const std::time_t now = wall_.Now();
      localtime_r(&now, &local);
      return local;
    });
  }

  // The computer's clock reads this second of the test's day; beyond 86,400 it is the next day.
  void At(int32_t second) { wall_.Set(20 * 86400 + second); }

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

  int b1 = 0, b2 = 0, sw = 0, s1 = 0;
  std::unique_ptr<THollinData> hollin_;
  PinnedWallClock wall_{0};
};

// The second of the day at which the dispatcher cancels S1.
class CTCRunningTimeClockTest : public CTCRunningTimeTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CTCRunningTimeClockTest, TheRouteIsReleasedFiveMinutesLaterAndTheSignalClearsAgain) {
  const int32_t cancelled = GetParam();
  At(cancelled);
  CancelInFrontOfATrain();
  EXPECT_EQ(RunningTimeEnd(), cancelled + 300) << "a second of the day, past 86,400 after midnight";
  EXPECT_EQ(ClickS1(), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kCannotClear});

  messages.Calls.clear();
  At(cancelled + 299);
  Exchange();
  EXPECT_EQ(BlockCode(b2), occupancy::kRunningTimeRight) << "a second before the end";
  EXPECT_NE(RunningTimeEnd(), -1);

  At(cancelled + 300);
  Exchange();
  EXPECT_EQ(BlockCode(b2), occupancy::kFree);
  EXPECT_EQ(SwitchCode(sw), occupancy::kFree);
  EXPECT_EQ(BlockCode(b1), occupancy::kOccupiedRight) << "the train waits where it was";
  EXPECT_EQ(Aspect(s1), aspect::kStop);
  EXPECT_EQ(RunningTimeEnd(), -1);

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

// The computer's clock jumps (summer time ends, or it is set by hand): a running time is never held
// longer than its five minutes of the clock now read.
TEST_F(CTCRunningTimeTest, AClockSetBackEndsTheRunningTimeAtOnce) {
  At(14 * 3600);
  CancelInFrontOfATrain();
  At(13 * 3600 + 2);
  Exchange();
  EXPECT_EQ(RunningTimeEnd(), -1);
  EXPECT_EQ(BlockCode(b2), occupancy::kFree);
}

// The field reports the train in the block that ran time: the office follows it there and on, and the
// running time is over at once.
TEST_F(CTCRunningTimeTest, ATrainReportedInTheRunningTimeBlockIsFollowedAndEndsTheRunningTime) {
  At(14 * 3600);
  CancelInFrontOfATrain();
  const int train = store().GetBlockStatus(b1).Trains[0];
  ASSERT_LT(train, kMaxTrainStatus);

  At(14 * 3600 + 60);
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
  At(14 * 3600 + 600);
  Exchange();
  EXPECT_EQ(ClickS1(), 0);
  Exchange();
  Exchange();
  EXPECT_EQ(Aspect(s1), aspect::kClearRight);
  EXPECT_EQ(BlockCode(b2), occupancy::kClearedRight);
  EXPECT_TRUE(MessageTexts().empty());
}

// A run saved in CTC control mode with a running time that ends after midnight, at the latest second
// one can, loads again (a restart reloads it so), and its running time still ends on time.
TEST_F(CTCRunningTimeTest, ASavedRunKeepsItsRunningTimeAndReleasesItAfterTheLoad) {
  At(23 * 3600 + 59 * 60 + 59);
  CancelInFrontOfATrain();
  ASSERT_EQ(RunningTimeEnd(), 86699);
  const std::string track = (folder() / "east line.trk").string();
  ASSERT_EQ(TrackFile(store()).Write(track, 0), file_result::kDone);
  SetFieldText(store().TrackFilePath, track);
  const std::string saved = (folder() / "ctc run.ssm").string();
  ASSERT_EQ(SimulationFile(store()).Save(saved), file_result::kDone);
  messages.Calls.clear();  // the notice of the new file

  store().InitSimulationStatus();
  ASSERT_EQ(RunningTimeEnd(), -1);
  ASSERT_EQ(SimulationFile(store()).Load(saved, -1), file_result::kDone);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(RunningTimeEnd(), 86699);
  EXPECT_EQ(BlockCode(b2), occupancy::kRunningTimeRight);
  EXPECT_EQ(ClickS1(), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kCannotClear});

  At(86400 + 298);
  Exchange();
  EXPECT_EQ(BlockCode(b2), occupancy::kRunningTimeRight);
  At(86400 + 299);
  Exchange();
  EXPECT_EQ(BlockCode(b2), occupancy::kFree);
  EXPECT_EQ(RunningTimeEnd(), -1);
}

}  // namespace
