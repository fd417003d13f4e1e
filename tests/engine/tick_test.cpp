/*
 * Tests the engine's timer steps against a StoreFixture store: Tick, BlinkStep and BeepStep.
 * TickTest's constructor loads territory data and installs a LoggingInterface whose calls land in
 * the same log as the engine's step trace. It also applies RunTheClock and holds EIO output. Each
 * test sets store fields, ticks, and compares the traced steps, clock, run flags, messages, status
 * texts and list refreshes. Two tests run hours on the demonstration territory: one checks that
 * trains come in with no internal error trap, the other that a reset restores the fresh run image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/run_image.h"
#include "tests/support/running_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_territory.h"

namespace {

using Steps = std::vector<std::string>;

// The interface calls land in the same log as the engine's step trace, marked "io:",
// so a test sees that a traced interface step really reached the interface.
class LoggingInterface : public FakeInterfaceService {
 public:
  // Keeps a reference to the log; the log must outlive the interface, which TickTest's member
  // order ensures.
  explicit LoggingInterface(Steps& log) : log_(log) {}
  void EIOReadXferInFile() override { log_.push_back("io:EIOReadXferInFile"); }
  void CTCReadXferInFile() override { log_.push_back("io:CTCReadXferInFile"); }
  void FlushCTCControls() override { log_.push_back("io:FlushCTCControls"); }
  void FlushEIOIndications() override { log_.push_back("io:FlushEIOIndications"); }
  void CTCBlinkPendingSwitches() override { log_.push_back("io:CTCBlinkPendingSwitches"); }

 private:
  // Not owned: it is TickTest's log member.
  Steps& log_;
};

// Compared verbatim with the text of the end-of-run message.
constexpr const char* kRunOver =
    "The simulation is over.  You may start a new simulation by selecting Restart Simulation in the File menu";

class TickTest : public StoreFixture {
 protected:
  // The steps run in the constructor body, after every member below is built, so the trace lambda
  // and the interface already have a log to write to.
  TickTest() {
    store().InitTerritoryData();
    store().SetInterfaceService(&io);
    engine.SetStepTrace([this](std::string_view name) { log.emplace_back(name); });
    RunTheClock(store());
    // Holds queued EIO output by default, so no tick flushes it; tests that expect
    // FlushEIOIndications set OutputHold back to 0.
    store().Run.OutputHold = 1;
  }

  // The log without the interface's own entries, which only confirm traced steps.
  Steps TracedSteps() const {
    Steps steps;
    for (const std::string& entry : log)
      if (entry.rfind("io:", 0) != 0) steps.push_back(entry);
    return steps;
  }
  // Counts exact matches over the whole log, interface entries included.
  int CountOf(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
  int MessagesWith(const std::string& text) const {
    int count = 0;
    // The comparison adds 1 for each call whose text matches exactly.
    for (const MessageCall& call : messages.Calls) count += call.Text == text;
    return count;
  }

  // Declared before io, which binds a reference to it, and before engine, whose trace writes into
  // it; members are built in declaration order.
  Steps log;
  LoggingInterface io{log};
  Engine engine{store()};
};

// The clock moves from 50 to 60, a multiple of 60, so this tick does the minute work.
// ScheduleTrains runs twice: once before the clock advances and once inside the minute work.
// RunStarted 0 makes it the first running tick.
TEST_F(TickTest, FirstRunningTickOnAMinuteRunsTheSchedulerThenEveryStepInOrder) {
  store().SimClock = 50;
  store().Run.RunStarted = 0;
  store().Run.OutputHold = 0;
  store().EIOQueue.Count = 1;
  store().PendingBeeps = 4;
  store().BeepIdle = 0;

  EXPECT_EQ(engine.Tick(), 500);

  const Steps expected = {"ProcessSignalStack", "EIOReadXferInFile", "ScheduleTrains", "AdvanceSimClock", "StepTrains",
                          "AdvanceMovingTrains", "ReclearSignals",
                          // the minute work
                          "ScheduleBlockPermits", "ProcessPermitRequests", "ProcessDiamondTraffic",
                          "ActivateSlowOrders", "UpdateTimedSlowOrders", "ActivateTimedSlowOrders", "ExpireSlowOrders",
                          "RepairSwitches", "ProcessCrewSwitchThrows", "RepairSignals", "ScheduleTrains",
                          "CheckCrewTimes", "ExpireRunningTimes", "UpdateBlocksClearedAhead",
                          "UpdateArchivePerformStatus", "ClosePlaybackFile",
                          // every tick that did not end the run
                          "FlushEIOIndications", "FormatClockText"};
  EXPECT_EQ(TracedSteps(), expected);
  for (const char* io : {"io:EIOReadXferInFile", "io:FlushEIOIndications"}) {
    EXPECT_EQ(CountOf(io), 1) << io;
  }
  EXPECT_EQ(store().SimClock, 60);
  EXPECT_EQ(store().Run.RunStarted, 1);
  // The four pending beeps are cleared and BeepIdle set on this tick, not sounded.
  EXPECT_EQ(store().PendingBeeps, 0);
  EXPECT_EQ(store().BeepIdle, 1);
  ASSERT_FALSE(shell.StatusTexts.empty());
  EXPECT_EQ(shell.StatusTexts.back().first, StatusPane::Clock);
}

// With the clock at 60, a tick lands on 70, so no minute is crossed. OutputHold from the
// constructor keeps the three queued indications from being flushed.
TEST_F(TickTest, TickBetweenMinutesRunsNoMinuteWorkAndHeldOutputIsNotFlushed) {
  store().SimClock = 60;
  store().EIOQueue.Count = 3;  // OutputHold is set
  engine.Tick();
  const Steps expected = {"ProcessSignalStack",  "EIOReadXferInFile", "AdvanceSimClock", "StepTrains",
                          "AdvanceMovingTrains", "ReclearSignals",    "FormatClockText"};
  EXPECT_EQ(TracedSteps(), expected);
  EXPECT_EQ(store().SimClock, 70);

  // The minute work comes back on the tick that makes the clock a multiple of 60.
  for (int i = 0; i < 4; ++i) engine.Tick();
  // Four more ticks put the clock at 110, still short of the next minute.
  EXPECT_EQ(CountOf("ScheduleBlockPermits"), 0);
  engine.Tick();
  // The fifth tick reaches 120, the next multiple of 60.
  EXPECT_EQ(store().SimClock, 120);
  EXPECT_EQ(CountOf("ScheduleBlockPermits"), 1);
}

// Neither case advances the clock, marks the run started or shows the first-run hints. The inbox
// read and the unheld flush still happen.
TEST_F(TickTest, StoppedOrPausedTickRunsOnlyStackInboxFlushAndClock) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "stopped");
    // Each case starts from a cleared log and resets every field it relies on, so the paused case
    // does not see the stopped case's steps.
    log.clear();
    store().Run.SimStopped = paused ? 0 : 1;
    store().Run.SimPaused = paused ? 1 : 0;
    store().Run.RunStarted = 0;
    store().Run.OutputHold = 0;
    store().EIOQueue.Count = 1;
    store().SimClock = 50;
    store().FirstRunHints = 1;

    EXPECT_EQ(engine.Tick(), 500);
    const Steps expected = {"ProcessSignalStack", "EIOReadXferInFile", "FlushEIOIndications", "FormatClockText"};
    EXPECT_EQ(TracedSteps(), expected);
    EXPECT_EQ(store().SimClock, 50);
    EXPECT_EQ(store().Run.RunStarted, 0);
    EXPECT_TRUE(messages.Calls.empty());
  }
}

TEST_F(TickTest, IntervalFollowsTheSpeedAndTheSavedSpeedCatchesUp) {
  // The interval is 10000 divided by the speed, so 20 gives 500 and 40 gives 250. A speed of 0
  // gives 500, the same as 20. Each row also checks that SavedClockSpeed, seeded with 7, takes the
  // speed.
  const std::pair<int, int> table[] = {{1, 10000}, {2, 5000}, {20, 500}, {40, 250}, {0, 500}};
  for (const auto& [speed, interval] : table) {
    store().Run.ClockSpeed = speed;
    store().Run.SavedClockSpeed = 7;
    store().SimClock = 1000;
    EXPECT_EQ(engine.Tick(), interval) << speed;
    EXPECT_EQ(store().Run.SavedClockSpeed, speed);
    // Also at the end of a run.
    store().SimEndTime = 0;
    EXPECT_EQ(engine.Tick(), interval) << speed;
    // The end time is set back to -1 before the next row.
    store().SimEndTime = -1;
  }
}

// The tick from 3590 reaches the end time 3600 but does not end the run itself.
TEST_F(TickTest, EndTimeEndsTheRunWithOneMessageAndNothingAfterTheTest) {
  store().SimClock = 3590;
  store().SimEndTime = 3600;
  engine.Tick();
  EXPECT_EQ(store().SimClock, 3600);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(store().Run.RunEnded, 0);

  // Each tick after the end only processes the signal stack and reads the inbox. The end-of-run
  // message appears once across all three ticks.
  for (int i = 0; i < 3; ++i) {
    log.clear();
    EXPECT_EQ(engine.Tick(), 500);
    const Steps expected = {"ProcessSignalStack", "EIOReadXferInFile"};
    EXPECT_EQ(TracedSteps(), expected);
  }
  EXPECT_EQ(store().SimClock, 3600);
  EXPECT_EQ(store().Run.RunEnded, 1);
  EXPECT_EQ(store().Run.SimStopped, 1);
  EXPECT_EQ(store().Run.RunStarted, 0);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, kRunOver);
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Warning);

  // A new run before its end time may end again with the message.
  store().SimEndTime = 7200;
  store().Run.SimStopped = 0;
  engine.Tick();
  EXPECT_EQ(store().Run.RunOverShown, 0);
  store().SimClock = 7200;
  engine.Tick();
  EXPECT_EQ(MessagesWith(kRunOver), 2);
}

TEST_F(TickTest, WithoutAnEndTimeTheRunEndsOnceAtNinetyDays) {
  // RunLimit minus 10 reaches the limit in one tick; later ticks hold the clock there and show the
  // message once.
  store().SimClock = Engine::RunLimit - 10;
  engine.Tick();
  EXPECT_EQ(store().SimClock, Engine::RunLimit);
  EXPECT_TRUE(messages.Calls.empty());
  for (int i = 0; i < 3; ++i) engine.Tick();
  EXPECT_EQ(store().SimClock, Engine::RunLimit);
  EXPECT_EQ(store().Run.RunEnded, 1);
  EXPECT_EQ(MessagesWith(kRunOver), 1);
}

TEST_F(TickTest, FirstRunHintsAreShownOnceOnTheFirstRunningTick) {
  store().FirstRunHints = 1;
  store().SimClock = 100;
  engine.Tick();
  engine.Tick();
  // After two ticks there are exactly two hint messages: the switch hint, then the signal hint.
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[0].Text,
            "To change the position of switches, place the mouse pointer on a switch and click the left button.");
  EXPECT_EQ(messages.Calls[1].Text,
            "Trains must have a green signal to move.  To make a signal green (clear), place the mouse pointer on a "
            "signal and click the left button.");
  EXPECT_EQ(messages.Calls[1].Icon, MessageIcon::Information);
  EXPECT_EQ(store().FirstRunHintsShown, 1);
}

TEST_F(TickTest, HourlyArchiveCountsFromTheStartOfTheRun) {
  // The run starts at half past the hour, so an archive slot is filled an hour after the start
  // (07:30), not at 07:00.
  const int32_t start = 6 * 3600 + 1800;  // 06:30
  store().SimStartTime = start;
  store().SimClock = start;
  PerformStatus perform{};
  perform.Trains = 7;
  store().FormatPerformanceLine(perform);

  while (store().SimClock < start + 3600 - 10) engine.Tick();  // up to 07:29:50
  // Unary plus promotes the field to int, so a failure prints a number. Up to 07:29:50 only slot 0
  // holds the first record.
  EXPECT_EQ(+store().GetArchivePerformStatus(0).Trains, 7);
  EXPECT_EQ(+store().GetArchivePerformStatus(1).Trains, 0);

  // The performance changes to 9 trains just before the tick that completes the hour, so slot 1
  // takes the new value.
  perform.Trains = 9;
  store().FormatPerformanceLine(perform);
  engine.Tick();  // 07:30
  EXPECT_EQ(+store().GetArchivePerformStatus(0).Trains, 7);
  EXPECT_EQ(+store().GetArchivePerformStatus(1).Trains, 9);
  EXPECT_TRUE(messages.Calls.empty());
}

// The rate per hour on the performance line is the distance over the run's elapsed minutes at the clock
// shown: while every train stands it falls minute by minute, though the record does not change.
TEST_F(TickTest, ThePerformanceLinesRateFollowsTheClockWhileTheTrainsStand) {
  TerritoryOptions units = store().GetTerritoryOptions();
  // Units 1 measures distance in feet and miles, as the ten-mile distance below assumes.
  units.Units = 1;
  store().UpdateTerritoryOptions(units);
  const int32_t start = 5 * 3600;
  store().SimStartTime = start;
  store().SimClock = start;
  PerformStatus perform{};
  perform.Distance = 10 * 5280;  // ten miles
  store().FormatPerformanceLine(perform);
  const auto rate = [&] {
    for (auto at = shell.StatusTexts.rbegin(); at != shell.StatusTexts.rend(); ++at)
      if (at->first == StatusPane::Performance) return at->second.substr(at->second.find("/Hr = "), 9);
    return std::string();
  };
  while (store().SimClock < start + 20 * 60) engine.Tick();
  EXPECT_EQ(rate(), "/Hr = 30 ");  // 100 tenths x 60 / 20 minutes / 10
  while (store().SimClock < start + 50 * 60) engine.Tick();
  // At 50 minutes: 100 tenths x 60 / 50 / 10 = 12.
  EXPECT_EQ(rate(), "/Hr = 12 ");
  // The rate fell, yet the recorded distance is unchanged.
  EXPECT_EQ(+store().GetPerformStatus().Distance, 10 * 5280);
}

TEST_F(TickTest, ActiveTrainListIsRebuiltOnAMinuteOnlyWhenOpenAndChanged) {
  lists.OpenLists.push_back(ListWindow::ActiveTrains);
  store().SimClock = 50;
  // The tick to 60 crosses a minute, but the list is not dirty, so it is not refreshed.
  engine.Tick();
  EXPECT_TRUE(lists.Refreshed.empty());

  store().ActiveListDirty = 1;
  engine.Tick();  // 70: no minute
  EXPECT_TRUE(lists.Refreshed.empty());
  // Five more ticks reach 120, the next minute; only then is the dirty list refreshed and its flag
  // cleared.
  for (int i = 0; i < 5; ++i) engine.Tick();  // 120
  EXPECT_EQ(lists.Refreshed, std::vector<ListWindow>{ListWindow::ActiveTrains});
  EXPECT_EQ(store().ActiveListDirty, 0);
}

TEST_F(TickTest, CTCModePollsTheInterfaceAndLeavesTheClock) {
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  store().SimClock = 50;
  store().Run.ClockSpeed = 40;

  // In CTC mode, speed 40 still returns 500, not 250, and the clock stays at 50.
  EXPECT_EQ(engine.Tick(), 500);
  const Steps quiet = {"FormatClockText", "CheckPermitTimes", "io:CTCReadXferInFile"};
  Steps seen;
  for (const std::string& entry : log)
    if (entry == "FormatClockText" || entry == "CheckPermitTimes" || entry.rfind("io:", 0) == 0) seen.push_back(entry);
  EXPECT_EQ(seen, quiet);
  EXPECT_EQ(store().SimClock, 50);
  ASSERT_FALSE(shell.StatusTexts.empty());
  // The status text starts with "CTC " in this mode.
  EXPECT_EQ(shell.StatusTexts.back().second.rfind("CTC ", 0), 0u);

  log.clear();
  store().CTCQueue.Count = 2;
  engine.Tick();
  // With two CTC controls queued, the tick ends by flushing them. The train steps are never
  // traced.
  EXPECT_EQ(log.back(), "io:FlushCTCControls");
  EXPECT_EQ(CountOf("StepTrains"), 0);
}

// While a dialog waits in its own loop nothing is read from outside, in either mode; everything else of the
// tick goes on, and the replies already queued still go out.
TEST_F(TickTest, NothingIsReadFromOutsideWhileADialogWaits) {
  struct WaitingShell : FakeShellService {
    // Reports a dialog loop as running on every call.
    bool DialogLoopRunning() override { return true; }
  } waiting;
  store().SetShellService(&waiting);
  store().SimClock = 60;
  store().Run.OutputHold = 0;
  store().EIOQueue.Count = 1;
  engine.Tick();
  const Steps expected = {"ProcessSignalStack", "AdvanceSimClock",     "StepTrains",     "AdvanceMovingTrains",
                          "ReclearSignals",     "FlushEIOIndications", "FormatClockText"};
  EXPECT_EQ(TracedSteps(), expected);
  EXPECT_EQ(CountOf("io:EIOReadXferInFile"), 0);

  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  store().CTCQueue.Count = 1;
  log.clear();
  engine.Tick();
  EXPECT_EQ(CountOf("io:CTCReadXferInFile"), 0);
  EXPECT_EQ(CountOf("io:FlushCTCControls"), 1);
  // Puts back the fixture's shell, since the store would otherwise keep a pointer to the local
  // shell after the test returns.
  store().SetShellService(&shell);
}

TEST_F(TickTest, PlaybackReadsOnlyWhileRunningAndEndsOnceWithItsMessage) {
  store().OperatingMode = 2;
  store().SimClock = 100;
  store().Run.SimStopped = 1;
  // A stopped playback tick still returns the interval, but no step or interface call is logged.
  EXPECT_EQ(engine.Tick(), 500);
  EXPECT_TRUE(log.empty());

  // No recording left to read: the end of playback.
  store().Run.SimStopped = 0;
  engine.Tick();
  EXPECT_EQ(store().OperatingMode, 0);
  EXPECT_EQ(store().Run.SimStopped, 1);
  EXPECT_EQ(store().SimClock, 100);
  // Back to the mode the playback was opened from (none kept here: simulation), its menu item alone checked.
  std::map<int, bool> checked;
  // Later entries overwrite earlier ones, so the map keeps the last check state per id. operator[]
  // reads false for an id never checked.
  for (const auto& [id, on] : shell.MenuChecks) checked[id] = on;
  EXPECT_FALSE(checked[11863]);
  EXPECT_TRUE(checked[11866]);
  EXPECT_FALSE(checked[11862]);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Playback is over.");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Information);

  engine.Tick();
  // A further tick does not repeat the end-of-playback message.
  EXPECT_EQ(messages.Calls.size(), 1u);
}

TEST_F(TickTest, BlinkStepRaisesTheCounterAndRedrawsTheCTCPanel) {
  store().Run.BlinkCounter = 4;
  // The blink step returns 500, raises the counter by one and only makes the interface's blink
  // call.
  EXPECT_EQ(engine.BlinkStep(), 500);
  EXPECT_EQ(store().Run.BlinkCounter, 5);
  const Steps expected = {"io:CTCBlinkPendingSwitches"};
  EXPECT_EQ(log, expected);
}

TEST_F(TickTest, BeepStepSoundsOnePendingBeepOnceTheRunHasStarted) {
  struct Case {
    uint8_t RunStarted;
    int32_t Pending;
    int Beeps;
    int32_t PendingAfter;
    uint8_t IdleAfter;
  };
  // Before the run starts, pending beeps are dropped and BeepIdle set. Once started, one beep
  // sounds per step and the count falls by one. With none pending, BeepIdle is set.
  const Case cases[] = {{0, 3, 0, 0, 1}, {1, 2, 1, 1, 0}, {1, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    shell.Beeps = 0;
    store().Run.RunStarted = c.RunStarted;
    store().PendingBeeps = c.Pending;
    store().BeepIdle = 0;
    EXPECT_EQ(engine.BeepStep(), 1100);
    EXPECT_EQ(shell.Beeps, c.Beeps);
    EXPECT_EQ(store().PendingBeeps, c.PendingAfter);
    EXPECT_EQ(store().BeepIdle, c.IdleAfter);
  }
}

TEST_F(TickTest, HoursOnTheDemonstrationTerritoryBringTrainsInWithoutErrors) {
  territory::BuildDemonstrationTerritory(store());
  store().SetInterfaceService(&io);
  store().InitSimulationStatus();
  const int32_t start = 6 * 3600;
  store().SimStartTime = start;
  store().SimClock = start;
  store().Run.RunStarted = 0;
  store().Run.SimStopped = 0;
  // A null trace turns step tracing off for the long run.
  engine.SetStepTrace(nullptr);

  // 2160 ticks of 10 seconds each are six hours, as the clock check confirms.
  for (int i = 0; i < 6 * 360; ++i) engine.Tick();
  EXPECT_EQ(store().SimClock, start + 6 * 3600);
  EXPECT_EQ(store().Run.SimStopped, 0);
  for (const MessageCall& call : messages.Calls) EXPECT_NE(call.Caption, "Internal Error Trap") << call.Text;
  int trains = 0;
  // Counts train slots whose state is not zero.
  for (int i = 0; i < kMaxTrainStatus; ++i) trains += store().GetTrainStatus(i).State != 0;
  EXPECT_GT(trains, 0);
}

// A reset stores only the slots that differ from their free image: after hours of a run it must leave
// every record as the reset of a fresh run does.
TEST_F(TickTest, AResetAfterHoursOfARunLeavesTheRunAsAResetOfAFreshOne) {
  territory::BuildDemonstrationTerritory(store());
  store().SetInterfaceService(&io);
  store().InitSimulationStatus();
  // The image of a freshly reset run, taken before any tick.
  const std::vector<uint8_t> fresh = RunImage(store());
  // The chained assignment sets the start time and the clock to 06:00.
  store().SimStartTime = store().SimClock = 6 * 3600;
  store().Run.RunStarted = 0;
  store().Run.SimStopped = 0;
  engine.SetStepTrace(nullptr);
  for (int i = 0; i < 3 * 360; ++i) engine.Tick();
  // Fails early if three hours of ticks changed nothing, since the comparison below would then
  // prove nothing.
  ASSERT_NE(RunImage(store()), fresh) << "the run changed nothing";
  store().InitSimulationStatus();
  EXPECT_TRUE(RunImage(store()) == fresh);
  // A search from -1 finding no live slot shows that every train slot was freed by the reset.
  EXPECT_EQ(store().NextLiveTrainSlot(-1), -1) << "a train slot is still walked";
}

}  // namespace
