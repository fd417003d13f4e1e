// A kept morning on a territory of two return loops: a terminal loop marked by its end codes, whose trains
// come in at W1 and go out at W2, and a balloon at a terminus whose joint is a reversing block, whose trains
// come in at W3, go round one way or the other and go back out at W3. A scripted dispatcher gives every
// train waiting at a signal its route, by a click, by entrance-exit or by a stack command as the train's
// number says. The run's state after every request the engine took and every half hour of its clock must be
// the kept one byte for byte, as the demonstration's kept run is checked (see kept_runs_test.cpp).
//
// The states were written by an earlier build. To regenerate them after a deliberate change of behaviour (say
// why in the commit):
//   CORVANE_WRITE_RECORDING=$PWD/tests/engine/data build/tests/engine/engine_tests
//     --gtest_filter='LoopKeptRunTest.DISABLED_WriteTheKeptRun' --gtest_also_run_disabled_tests
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/playback_recorder.h"
#include "tests/engine/loop_fixture.h"
#include "tests/support/kept_state.h"

namespace {

const std::filesystem::path kData = CORVANE_TEST_DATA;
constexpr int32_t kMonday = 86400;
constexpr int32_t kEnd = kMonday + 12 * 3600;

class LoopKeptRunTest : public LoopTest {
 protected:
  // The territory and the morning's trains: every half hour from 05:05 one through the terminal loop, every
  // hour from 05:20 one round the balloon, by its straight leg on the even hours and its diverging leg on the
  // odd ones.
  void SetUp() override {
    terminal_ = TerminalLoop(LoopMark::EndCodes)[0];
    const std::vector<LoopWay> balloon = Balloon(LoopMark::ReversingBlock, 10, "W3");
    const int type = t.TrainType("Freight");
    for (int k = 0; k < 12; ++k) {
      const std::string id = "T" + std::to_string(101 + k);
      t.Train({.Id = id,
               .Type = type,
               .Entrance = "W1",
               .Exit = "W2",
               .EntranceMinutes = 305 + 30 * k,
               .Length = 1500 + 250 * (k % 4)});
      ways_[id] = {&terminal_, static_cast<Means>(k % 3)};
    }
    balloon_ = balloon;
    for (int k = 0; k < 6; ++k) {
      const std::string id = "R" + std::to_string(201 + k);
      t.Train(
          {.Id = id, .Type = type, .Entrance = "W3", .Exit = "W3", .EntranceMinutes = 320 + 60 * k, .Length = 2000});
      // The diverging way in is clicked (see Balloon).
      ways_[id] = {&balloon_[k % 2], k % 2 == 0 ? static_cast<Means>((k / 2) % 3) : Means::Clicks};
    }
    Ready();
    demo::StartRunAt(store(), kMonday + 5 * 3600);
  }

  // The morning, its states checked against (or, writing, collected into) the checkpoints.
  void RunTheMorning(kept_state::Checkpoints& checkpoints) {
    int gone = 0;
    while (store().SimClock < kEnd) {
      engine.Tick();
      for (int slot = 0; slot < kMaxTrainStatus; ++slot) {
        const TrainStatus& train = store().TrainStatusRef(slot);
        if (train.InUse != 1 || !demo::OnTerritory(train)) continue;
        const std::string id = FieldText(train.TrainId);
        const auto way = ways_.find(id);
        ASSERT_NE(way, ways_.end()) << id;
        const int signal = demo::SignalAtStopAhead(store(), train);
        if (Dispatch(*way->second.Way, way->second.By, slot))
          checkpoints.Check(store(), Engine::FormatClockTime(store().SimClock % 86400) + ", " + id + " at signal " +
                                         std::to_string(signal));
      }
      if (store().SimClock % 1800 == 0) checkpoints.Check(store(), Engine::FormatClockTime(store().SimClock % 86400));
    }
    for (int slot = 0; slot < kMaxTrainStatus; ++slot)
      gone += store().TrainStatusRef(slot).InUse == 1 && store().TrainStatusRef(slot).State == TrainState::Gone;
    EXPECT_EQ(gone, 18) << "every train of the morning has gone round its loop and left";
    for (const MessageCall& call : messages.Calls) ASSERT_NE(call.Caption, "Internal Error Trap") << call.Text;
    checkpoints.Finish();
  }

  struct TrainWay {
    const LoopWay* Way;
    Means By;
  };
  LoopWay terminal_;
  std::vector<LoopWay> balloon_;
  std::map<std::string, TrainWay> ways_;
};

// Writes the kept states into the folder named by CORVANE_WRITE_RECORDING.
TEST_F(LoopKeptRunTest, DISABLED_WriteTheKeptRun) {
  const char* out = std::getenv("CORVANE_WRITE_RECORDING");
  ASSERT_NE(out, nullptr) << "name the folder to write in CORVANE_WRITE_RECORDING";
  kept_state::Checkpoints checkpoints(std::filesystem::path(out) / "loop_run.states", true);
  RunTheMorning(checkpoints);
}

TEST_F(LoopKeptRunTest, TheMorningRoundTheLoopsPassesTheKeptStates) {
  kept_state::Checkpoints checkpoints(kData / "loop_run.states", false);
  RunTheMorning(checkpoints);
}

// As the program runs it, each step writing its train once (the store's own recorder, no recording open).
TEST_F(LoopKeptRunTest, TheMorningWithItsStepsWrittenOncePassesTheKeptStates) {
  store().SetPlaybackSink(&store().Recorder());
  ASSERT_TRUE(store().TrainWritesMerge());
  kept_state::Checkpoints checkpoints(kData / "loop_run.states", false);
  RunTheMorning(checkpoints);
}

}  // namespace
