/*
 * Tests a train's step through the engine, both StartOrMoveTrain for one train and Tick for the
 * whole run. The tests cover running the line, repaint requests, stops at signals and behind other
 * trains, dispatcher orders, passing a red signal, a full exit, exit speeds, and local work and
 * crew changes at the last block. One test runs the same tick twice, once with train writes merged
 * and once written one by one, and compares every outcome byte for byte. StepTest builds and
 * starts the line, and Running places train 0 heading right with its rear in the head's block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "interface/xfer_msg.h"
#include "store/playback_recorder.h"
#include "tests/engine/movement_fixture.h"

namespace {

class StepTest : public MovementTest {
 protected:
  void SetUp() override {
    Line();
    Start();
  }
  // A train running right whose head has reached `position` in `block`, its rear 1,000 ft behind.
  TrainStatus Running(int block, int32_t position = kMile, int16_t speed = 60, uint8_t state = TrainState::Moving) {
    return Put(0, block, 1, position, block, state, speed);
  }
};

TEST_F(StepTest, ATrainRunsTheLineOccupyingAheadReleasingBehindAndLeaves) {
  // One train is counted on the territory, so its departure brings the count down to 0.
  SetTrainsOnTerritory(1);
  TrainStatus train = Put(0, b[0], 1, 0, b[0], TrainState::Scheduled);
  train.RearBlock = -1;
  Store(0, train);
  BlockStatus entrance = store().GetBlockStatus(b[0]);
  // Empties B0's first slot, so the entering train finds room there.
  entrance.Trains[0] = 0xFFFF;
  store().UpdateBlockStatus(b[0], entrance);
  ClearRight({b[0], b[1], b[2], b[3]});
  // The signal at B0's right end is set to aspect 1, so its drop to 5 after the train passes can
  // be seen.
  SignalStatus signal = store().GetSignalStatus(right[0]);
  signal.Aspect = 1;
  store().UpdateSignalStatus(right[0], signal);
  engine.EnterNextBlock(0, b[0], 0, kStart);

  struct Entry {
    int32_t Clock;
    int Head;
    int32_t HeadEvent;
  };
  std::vector<Entry> entries;
  int head = Train(0).HeadBlock;
  bool b0ReleasedWhileB1Occupied = false;
  int32_t leftAt = -1;
  int16_t leavingSpeed = -1;
  // Runs at most 60 ticks and stops as soon as the train is Gone.
  for (int tick = 0; tick < 60 && Train(0).State != TrainState::Gone; ++tick) {
    Tick();
    train = Train(0);
    // Records one entry for each change of head block, including the -1 the head gets when it
    // leaves the line.
    if (train.HeadBlock != head) {
      head = train.HeadBlock;
      entries.push_back({store().SimClock, head, train.HeadEventTime});
      if (head == -1) leavingSpeed = train.Speed;
    }
    // Catches the moment B0 is free and empty while B1 holds code 3, which shows the rear released
    // B0 after the head occupied B1.
    if (BlockCode(b[0]) == 0 && Slots(b[0]).empty() && BlockCode(b[1]) == 3) b0ReleasedWhileB1Occupied = true;
    // leftAt is the clock of the tick in which the train was first seen Gone.
    if (train.State == TrainState::Gone) leftAt = store().SimClock;
  }

  // A mile at 60 mph is 60 s; each block's event counts from the one before.
  ASSERT_EQ(entries.size(), 4u);
  // Entering B1 at kStart + 60 sets the next head event a further 60 s on, at kStart + 120, and so
  // on block by block.
  EXPECT_EQ(+entries[0].Clock, kStart + 60);
  EXPECT_EQ(+entries[0].Head, b[1]);
  EXPECT_EQ(+entries[0].HeadEvent, kStart + 120);
  EXPECT_EQ(+entries[1].Head, b[2]);
  EXPECT_EQ(+entries[1].HeadEvent, kStart + 180);
  EXPECT_EQ(+entries[2].Head, b[3]);
  EXPECT_EQ(+entries[2].HeadEvent, kStart + 240);
  EXPECT_EQ(+entries[3].Head, -1);
  EXPECT_EQ(+entries[3].Clock, kStart + 240);
  EXPECT_EQ(leavingSpeed, 20);
  EXPECT_TRUE(b0ReleasedWhileB1Occupied);
  EXPECT_EQ(Aspect(right[0]), 5);  // the signal passed drops to stop

  // The rear leaves 1,000 ft at 20 mph (34 s) after the head.
  EXPECT_EQ(leftAt, kStart + 280);
  EXPECT_EQ(+Train(0).State, TrainState::Gone);
  EXPECT_EQ(+store().GetPerformStatus().Trains, 0);
  // Four blocks of a mile each have been run.
  EXPECT_EQ(+store().GetPerformStatus().Distance, 4 * kMile);
  EXPECT_EQ(+store().GetPerformStatus().LostTime, 0);
  for (int block : b) {
    EXPECT_EQ(BlockCode(block), 0);
    EXPECT_TRUE(Slots(block).empty());
  }
  EXPECT_EQ(+store().GetOrgStatus(east).OffCount, 1);
}

// The engine's tick, as the window runs it: a train running from B0 into B1 changes both blocks and the signal
// it passes several times over, and each of their cells is asked to be repainted once, none missed.
TEST_F(StepTest, ATickRepaintsEveryCellTheTrainChangedOnce) {
  // The train's head is at the end of B0, with B1 cleared and the signal it passes showing aspect
  // 1.
  Running(b[0]);
  ClearRight({b[1]});
  SignalStatus signal = store().GetSignalStatus(right[0]);
  signal.Aspect = 1;
  store().UpdateSignalStatus(right[0], signal);
  // The run state is set so that engine.Tick steps the trains the same way the window does.
  RunState& run = store().Run;
  run.SimStopped = 0;
  run.SimPaused = 0;
  run.RunStarted = 1;
  run.OutputHold = 1;
  store().SimStartTime = kStart - 3600;
  store().SimEndTime = -1;
  // Only the repaints asked for by this tick are counted.
  shell.Invalidated.clear();
  engine.Tick();
  ASSERT_EQ(+Train(0).HeadBlock, b[1]);
  EXPECT_EQ(Aspect(right[0]), 5);

  using Rect = FakeShellService::Rect;
  const std::vector<Rect>& asked = shell.Invalidated;
  // No area may be asked for more than once.
  for (const Rect& r : asked)
    EXPECT_EQ(std::count(asked.begin(), asked.end(), r), 1) << "(" << r.X << "," << r.Y << ") asked for again";
  // A block's cells of one row (the areas 30 pixels tall and more) are asked for as one area, 16 pixels a cell.
  const auto askedAt = [&](int x, int y) {
    return std::any_of(asked.begin(), asked.end(), [&](const Rect& r) {
      return r.Y == y && (r.Height >= 30 ? r.X <= x && x < r.X + r.Width / 16 : r.X == x);
    });
  };
  // Cells 2 to 18 on row 3 cover B0 and B1, except cell 10 between them.
  for (int x = 2; x <= 18; ++x) {
    if (x == 10) continue;  // between the blocks
    EXPECT_TRUE(askedAt(x, 3)) << "the cell of B0 or B1 at x " << x << " is not repainted";
  }
  const SignalData passed = store().GetSignalData(right[0]);
  EXPECT_TRUE(askedAt(passed.CellX - 2, passed.CellY)) << "the signal passed is not repainted";
}

// While nothing is recorded a step writes its train once, the block its head enters once and the block its rear
// leaves empty once; while every write is taken (here by the fixture's playback sink, as by a recording) each
// change is written. Either way the tick leaves the same trains, blocks and marks, asks for the same repaints,
// sends the external interface the same messages and finds the same OS passings (every block is an OS point).
TEST_F(StepTest, AStepWrittenOnceLeavesWhatItsWritesOneByOneLeave) {
  // Holds everything a tick leaves behind. Train and Behind are raw bytes, so every field must
  // match, not only the fields the test names.
  struct Outcome {
    std::vector<std::tuple<int, int, int, int>> Asked;
    std::vector<uint8_t> Train;
    std::vector<std::vector<int>> Slots;
    std::vector<int> Codes;
    int32_t HeadEvent = 0;
    int32_t RearEvent = 0;
    int RearWalk = 0;
    std::vector<uint8_t> Behind;
    std::vector<std::pair<int, int>> Sent;
    std::vector<std::pair<int, int>> Passed;
  };
  // Each case puts the head at the end of the head block and the rear in the rear block. Length
  // decides whether the train fits in one block or spans two.
  struct Case {
    const char* what;
    int head;
    int rear;
    int32_t length;
    bool rearDue;       // the rear's event comes in the tick: it leaves its block
    bool behind;        // a second train stands in the rear's block
    bool held = false;  // a route cleared through the rear's block waits for the train to leave it
  };
  // External I/O is switched on, so the messages sent to the interface are recorded and can be
  // compared.
  OptionData options = store().GetOptionData();
  options.ExternalIOOn = 1;
  store().UpdateOptionData(options);
  // Every block is made an OS point in use, so each head entry can record a passing.
  for (int i = 0; i < std::ssize(b); ++i) {
    OSData point = store().GetOSData(i);
    point.InUse = 1;
    SetFieldText(point.Name, "B" + std::to_string(i));
    store().UpdateOSData(i, point);
  }
  // With merge false, writes go to the fixture's playback sink one by one. With merge true, the
  // sink is the store's own recorder and TrainWritesMerge reports true. The sink is set back to
  // the fixture's afterwards, so both runs of a case start alike.
  const auto tick = [&](bool merge, const Case& c) {
    const int head = c.head, rear = c.rear;
    store().SimClock = kStart;
    // Clears slot 1 and all block slots, occupancy and held routes, so the previous run leaves
    // nothing behind.
    store().ClearTrainStatus(1);
    for (int block : b) {
      BlockStatus status = store().GetBlockStatus(block);
      std::fill(std::begin(status.Trains), std::end(status.Trains), uint16_t{0xFFFF});
      status.Occupancy = 0;
      status.HeldRoutes = 0;
      store().UpdateBlockStatus(block, status);
    }
    store().ClearTrainStatus(0);  // the distance run and the blocks entered counted afresh
    TrainStatus moving = Put(0, head, 1, kMile, rear, TrainState::Moving, 60, c.length);
    // Setting the rear event to kStart makes the rear step fall within this tick, so the rear
    // leaves its block.
    if (c.rearDue) {
      moving.RearEventTime = kStart;
      Store(0, moving);
    }
    if (c.held) {
      BlockStatus status = store().GetBlockStatus(rear);
      status.HeldRoutes = 1;
      status.ClearedValue = -1;
      store().UpdateBlockStatus(rear, status);
    }
    // The standing train's head event is an hour away, so it does not move in this tick.
    if (c.behind) {
      TrainStatus standing = Put(1, rear, 1, 100, rear, TrainState::Stopped);
      standing.HeadEventTime = kStart + 3600;
      Store(1, standing);
    }
    // Clears the block beyond the head, B1 for a head in B0 and B2 otherwise, and sets the signal
    // at the head block's right end to aspect 1.
    ClearRight({b[head == b[0] ? 1 : 2]});
    SignalStatus signal = store().GetSignalStatus(right[head == b[0] ? 0 : 1]);
    signal.Aspect = 1;
    store().UpdateSignalStatus(right[head == b[0] ? 0 : 1], signal);
    if (merge) store().SetPlaybackSink(&store().Recorder());
    EXPECT_EQ(store().TrainWritesMerge(), merge);
    RunState& run = store().Run;
    run.SimStopped = run.SimPaused = 0;
    run.RunStarted = run.OutputHold = 1;
    store().SimStartTime = kStart - 3600;
    store().SimEndTime = -1;
    shell.Invalidated.clear();
    interface.EIOMessages.clear();
    // OSRecorded is zeroed, so passings marked in the first run cannot suppress the same passing
    // in the second.
    TrainStop stops = store().GetTrainStop(0);
    std::fill(std::begin(stops.OSRecorded), std::end(stops.OSRecorded), uint8_t{0});
    store().UpdateTrainStop(0, stops);
    const int hitsBefore = store().GetOSHitCount();
    engine.Tick();
    store().SetPlaybackSink(&playback);
    Outcome outcome;
    outcome.Sent = interface.EIOMessages;
    // OS hits are kept in a ring of kMaxOSHits entries, so the walk wraps modulo its size from the
    // count before the tick to the count after it.
    for (int hit = hitsBefore; hit != store().GetOSHitCount(); hit = (hit + 1) % kMaxOSHits)
      outcome.Passed.emplace_back(store().GetOSHit(hit).Device, store().GetOSHit(hit).TrainSlot);
    const TrainStatus behind = Train(1);
    const auto* behindBytes = reinterpret_cast<const uint8_t*>(&behind);
    outcome.Behind.assign(behindBytes, behindBytes + sizeof behind);
    for (const FakeShellService::Rect& r : shell.Invalidated) outcome.Asked.emplace_back(r.X, r.Y, r.Width, r.Height);
    // Sorting makes only the set of requested areas matter, with repeats kept, and not the order
    // they were asked in.
    std::sort(outcome.Asked.begin(), outcome.Asked.end());
    const TrainStatus train = Train(0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&train);
    outcome.Train.assign(bytes, bytes + sizeof train);
    for (int block : b) {
      outcome.Slots.push_back(Slots(block));
      outcome.Codes.push_back(BlockCode(block));
    }
    outcome.HeadEvent = store().TrainHeadEventTime(0);
    outcome.RearEvent = store().TrainRearEventTime(0);
    // Records which train slot the walk of rear events yields first.
    outcome.RearWalk = store().NextRearEventTrainSlot(-1);
    return outcome;
  };
  const Case cases[] = {
      {"a train inside its block", b[0], b[0], 1000, false, false},
      {"a train over two blocks", b[1], b[0], 6000, false, false},
      {"a train whose rear leaves its block", b[1], b[0], 6000, true, false},
      {"a train whose rear leaves a train behind", b[1], b[0], 6000, true, true},
      {"a train whose rear leaves a block to the route held behind it", b[1], b[0], 6000, true, false, true},
  };
  for (const Case& c : cases) {
    const Outcome each = tick(false, c);
    const Outcome once = tick(true, c);
    ASSERT_NE(each.Train, std::vector<uint8_t>{}) << c.what;
    // Train(0) holds the state left by the merged run, the one that ran last.
    EXPECT_EQ(+Train(0).HeadBlock, c.head == b[0] ? b[1] : b[2]) << c.what << ": the head did not move";
    EXPECT_EQ(once.Asked, each.Asked) << c.what;
    EXPECT_EQ(once.Train, each.Train) << c.what;
    EXPECT_EQ(once.Slots, each.Slots) << c.what;
    EXPECT_EQ(once.Codes, each.Codes) << c.what;
    EXPECT_EQ(once.HeadEvent, each.HeadEvent) << c.what;
    EXPECT_EQ(once.RearEvent, each.RearEvent) << c.what;
    EXPECT_EQ(once.RearWalk, each.RearWalk) << c.what;
    EXPECT_EQ(once.Behind, each.Behind) << c.what;
    EXPECT_EQ(once.Sent, each.Sent) << c.what;
    EXPECT_EQ(once.Passed, each.Passed) << c.what;
    // The OS point of the block the head entered is passed exactly once, by slot 0.
    EXPECT_EQ(each.Passed, (std::vector<std::pair<int, int>>{{+Train(0).HeadBlock, 0}}))
        << c.what << ": the OS point entered is not passed once";
    if (c.rearDue) {
      EXPECT_EQ(+Train(0).RearBlock, b[1]) << c.what << ": the rear did not move";
      EXPECT_EQ(Slots(b[0]), c.behind ? std::vector<int>{1} : std::vector<int>{}) << c.what;
      // After the rear leaves, B0 shows occupied right when a train stands behind, cleared right
      // when a route is held through it, and free otherwise.
      EXPECT_EQ(BlockCode(b[0]), c.behind ? occupancy::kOccupiedRight
                                 : c.held ? occupancy::kClearedRight
                                          : occupancy::kFree)
          << c.what;
      // A block left to a held route is reported once it is known how far it is cleared ahead.
      if (!c.held) {
        EXPECT_NE(std::find(each.Sent.begin(), each.Sent.end(), std::pair<int, int>{xfer::kEIOBlock, b[0]}),
                  each.Sent.end())
            << c.what << ": the block left is not reported";
      }
    }
  }
}

// A saved simulation can put a train's head anywhere in its range: the distance to run and the time of the
// next event are held at the clock's limit (the event never comes) instead of wrapping round into the past.
TEST_F(StepTest, AHeadFarOutsideItsBlockGetsAnEventTimeHeldAtTheLimit) {
  // Units 0 selects metres.
  TerritoryOptions units = store().GetTerritoryOptions();
  units.Units = 0;  // metres: the slowest start speed gives the longest travel time
  store().UpdateTerritoryOptions(units);
  // Each head faces back toward its block, so either the distance to run or the travel time at
  // start speed 1 is larger than an int32_t can hold.
  for (const int32_t position : {INT32_MIN + 7, INT32_MAX - 7}) {
    TrainStatus train = Running(b[1], position);
    train.HeadDirection = position < 0 ? 1 : 0;
    train.NextStartSpeed = 1;
    Store(0, train);
    engine.StartOrMoveTrain(0);
    EXPECT_EQ(+Train(0).HeadEventTime, INT32_MAX) << position;
    EXPECT_EQ(+Train(0).State, TrainState::Moving) << position;
  }
}

TEST_F(StepTest, ARedSignalStopsTheTrainAtTheBlockEnd) {
  // B2 is not cleared, so the signal at B1's end holds the train.
  Running(b[1]);
  engine.StartOrMoveTrain(0);
  const TrainStatus train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Stopped);
  EXPECT_EQ(+train.Reason, StopReason::WaitSignal);
  EXPECT_EQ(+train.Speed, 0);
  EXPECT_EQ(+train.HeadBlock, b[1]);
  EXPECT_EQ(+train.HeadPosition, kMile);
  EXPECT_EQ(+train.HeadEventTime, kStart);
  EXPECT_EQ(+train.StandingSince, kStart);
  EXPECT_EQ(+train.WaitStart, kStart);
  EXPECT_EQ(+train.RearEventTime, -1);
  // The first 18 characters of the alert line come before the message and are skipped.
  EXPECT_EQ(Alert(0).substr(18), "Train - \"101\" is stopped waiting for signal.");
  EXPECT_TRUE(Slots(b[2]).empty());
}

TEST_F(StepTest, AStandOfThirtySecondsOrMoreCountsAsStopTime) {
  // Stands of 29, 30 and 95 seconds; only stands of 30 s or more are added to stop time.
  for (int32_t wait : {29, 30, 95}) {
    SCOPED_TRACE(wait);
    store().InitSimulationStatus();
    store().SimClock = kStart;
    SetTrainsOnTerritory(0);
    Running(b[1]);
    engine.StartOrMoveTrain(0);  // stopped at the red signal
    ClearRight({b[2]});
    TrainStatus train = Train(0);
    // Once B2 is cleared, setting the train to Starting lets the next call move it into B2 after
    // the wait.
    train.State = TrainState::Starting;  // the signal cleared: the train starts
    Store(0, train);
    store().SimClock = kStart + wait;
    engine.StartOrMoveTrain(0);
    const int32_t counted = wait >= 30 ? wait : 0;
    EXPECT_EQ(+Train(0).HeadBlock, b[2]);
    EXPECT_EQ(+Train(0).TotalStopTime, counted);
    EXPECT_EQ(+Train(0).StandingSince, -1);
    EXPECT_EQ(+store().GetPerformStatus().StoppedTime, counted);
  }
}

TEST_F(StepTest, StopOrdersAreSettledBeforeTheBlockEnd) {
  struct Case {
    const char* Name;
    std::function<void(TrainStatus&)> Arm;
    uint8_t Reason;
    int32_t HeadEvent;  // -1: not checked
    std::function<void(const TrainStatus&)> Check;
  };
  // In "stop in another block", StopInBlock points at B3, so nothing stops the train in B1 and it
  // is held by the red signal instead. In "stop and reverse", the train turns to direction 0 and
  // keeps Moving. In "derailment", the clearing time falls between kStart and 10 h 58 min later,
  // and the alert prints it as a time of day.
  const Case cases[] = {
      {"dispatcher stop", [](TrainStatus& t) { t.DispatcherStop = 1; }, StopReason::DispatcherRequest, kStart + 30,
       [](const TrainStatus&) {}},
      {"stop in this block", [this](TrainStatus& t) { t.StopInBlock = static_cast<int16_t>(b[1]); },
       StopReason::DispatcherRequest, kStart + 30, [](const TrainStatus& t) { EXPECT_EQ(+t.DispatcherStop, 1); }},
      {"stop in another block runs on", [this](TrainStatus& t) { t.StopInBlock = static_cast<int16_t>(b[3]); },
       StopReason::WaitSignal, kStart, [](const TrainStatus& t) { EXPECT_EQ(+t.DispatcherStop, 0); }},
      {"stop and reverse", [](TrainStatus& t) { t.StopAndReverse = 1; }, HeadEvent::Running, -1,
       [](const TrainStatus& t) {
         EXPECT_EQ(+t.StopAndReverse, 0);
         EXPECT_EQ(+t.HeadDirection, 0);
         EXPECT_EQ(+t.State, TrainState::Moving);
       }},
      {"derailment", [](TrainStatus& t) { t.RunPast = 1; }, StopReason::Derailment, -1,
       [this](const TrainStatus& t) {
         EXPECT_EQ(+t.RunPast, 0);
         EXPECT_GE(+t.HeadEventTime, kStart);
         EXPECT_LE(+t.HeadEventTime, kStart + 10 * 3600 + 58 * 60);
         EXPECT_EQ(Alert(0).substr(18), "Train - \"101\" is stopped due to derailment.  To be cleared by " +
                                            Engine::FormatClockTime(t.HeadEventTime % 86400) + ".");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    store().InitSimulationStatus();
    store().Run.AlertLinesUsed = 0;
    store().SimClock = kStart;
    TrainStatus train = Running(b[1]);
    c.Arm(train);
    Store(0, train);
    engine.StartOrMoveTrain(0);
    train = Train(0);
    EXPECT_EQ(+train.Reason, +c.Reason);
    if (c.HeadEvent != -1) {
      EXPECT_EQ(+train.HeadEventTime, +c.HeadEvent);
    }
    EXPECT_EQ(+train.HeadBlock, b[1]);
    // Only the Running case may keep a speed, so for it the speed is compared with itself.
    EXPECT_EQ(+train.Speed, c.Reason == HeadEvent::Running ? train.Speed : 0);
    c.Check(train);
  }
}

TEST_F(StepTest, ATrainUpAgainstTheTrainAheadWaits) {
  // The head ahead is at 4000 with its rear at 3000, so a head at 3000 is right up against that
  // rear.
  Put(1, b[1], 1, 4000);
  Running(b[1], 3000);
  engine.StartOrMoveTrain(0);
  EXPECT_EQ(+Train(0).State, TrainState::Stopped);
  EXPECT_EQ(+Train(0).Reason, StopReason::WaitSignal);
  // The waiting train gets its next head event 30 s on.
  EXPECT_EQ(+Train(0).HeadEventTime, kStart + 30);
}

TEST_F(StepTest, RoomInTheBlockIsRunAtRestrictedSpeedOrTheSpeedKeptForTheStart) {
  // Starting at 2000 with speed 0, the train runs at 10 mph to the block end. A NextStartSpeed of
  // 25 is used once and then reset to -1.
  Running(b[1], 2000, 0, TrainState::Starting);
  engine.StartOrMoveTrain(0);
  TrainStatus train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Moving);
  EXPECT_EQ(+train.Speed, 10);
  EXPECT_EQ(+train.PreviousHeadPosition, 2000);
  EXPECT_EQ(+train.HeadPosition, kMile);
  EXPECT_EQ(+train.HeadEventTime, kStart + engine.TravelTime(10, kMile - 2000));

  train = Running(b[1], 2000, 0, TrainState::Starting);
  train.NextStartSpeed = 25;
  Store(0, train);
  engine.StartOrMoveTrain(0);
  EXPECT_EQ(+Train(0).Speed, 25);
  EXPECT_EQ(+Train(0).NextStartSpeed, -1);
}

TEST_F(StepTest, APassedRedSignalSpendsAHeldClearanceAndTheLostTimeIsCounted) {
  BlockStatus beyond = store().GetBlockStatus(b[2]);
  // Two routes are held through B2, and passing the red signal spends one of them.
  beyond.HeldRoutes = 2;
  store().UpdateBlockStatus(b[2], beyond);
  TrainStatus train = Running(b[1]);
  train.PassRedPermission = 1;
  Store(0, train);
  engine.StartOrMoveTrain(0);
  train = Train(0);
  EXPECT_EQ(+train.HeadBlock, b[2]);
  EXPECT_EQ(+train.Speed, 10);
  EXPECT_EQ(+train.PassRedPermission, 0);  // B2 has its own signal at its far end
  EXPECT_EQ(+store().GetBlockStatus(b[2]).HeldRoutes, 1);
  EXPECT_EQ(BlockCode(b[2]), 3);
  // A mile at 10 mph against 60 mph.
  EXPECT_EQ(+train.TotalLostTime, 360 - 60);
  EXPECT_EQ(+store().GetPerformStatus().LostTime, 300);
}

TEST_F(StepTest, AFullExitMakesTheTrainWait) {
  OptionData options = store().GetOptionData();
  options.YardCapacityLimitActive = 1;
  store().UpdateOptionData(options);
  OrgData exit = store().GetOrgData(east);
  exit.CapacityLimited = 1;
  // The last train went off at east 600 s before kStart. At one train an hour, the next may go at
  // that time plus 3600, which is kStart + 3000.
  exit.Capacity = 24;  // one train an hour
  store().UpdateOrgData(east, exit);
  store().SetSimStartTime(kStart - 600);
  store().UpdateTrainOffTime(east, kStart - 600);

  TrainStatus train = Put(0, b[3], 1, kMile, b[2], TrainState::Moving, 60);
  train.RearEventTime = kStart + 100;
  Store(0, train);
  engine.StartOrMoveTrain(0);
  train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Stopped);
  EXPECT_EQ(+train.Reason, StopReason::WaitYard);
  EXPECT_EQ(+train.HeadEventTime, kStart + 3000);
  EXPECT_EQ(+train.RearEventTime, -1);  // the store keeps no rear event for a standing train
  EXPECT_EQ(+train.Speed, 0);
  EXPECT_EQ(+train.SpeedBeforeStop, 60);
  EXPECT_EQ(+train.HeadBlock, b[3]);
}

TEST_F(StepTest, TrainsLeaveAtTheExitSpeed) {
  struct Case {
    const char* Name;
    uint8_t Units;
    int16_t Speed;
    uint8_t State;
    int16_t Leaves;
  };
  const Case cases[] = {
      {"60 mph", 1, 60, TrainState::Moving, 20},
      {"15 mph keeps its speed", 1, 15, TrainState::Moving, 15},
      {"starting at the end", 1, 0, TrainState::Starting, 20},
      {"metric", 0, 100, TrainState::Moving, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    store().InitSimulationStatus();
    store().SimClock = kStart;
    TerritoryOptions units = store().GetTerritoryOptions();
    units.Units = c.Units;
    store().UpdateTerritoryOptions(units);
    // A 6000 ft train with its head at the end of B3 still has 6000 - 5280 = 720 ft in B2.
    Put(0, b[3], 1, kMile, b[2], c.State, c.Speed, 6000);  // 720 ft of it still in B2
    engine.StartOrMoveTrain(0);
    const TrainStatus train = Train(0);
    EXPECT_EQ(+train.State, TrainState::Leaving);
    EXPECT_EQ(+train.HeadBlock, -1);
    EXPECT_EQ(+train.HeadEventTime, -1);
    EXPECT_EQ(+train.Speed, +c.Leaves);
    EXPECT_EQ(+train.AspectSpeed, c.Units == 1 ? 20 : 33);
    // The rear is still in B2: it gets its event from the rear step that brought it up.
    EXPECT_EQ(+train.RearBlock, b[2]);
    if (c.State == TrainState::Starting) {
      // A train that was starting leaves at 20 mph, so its rear clears the last 720 ft in
      // TravelTime(20, 720).
      EXPECT_EQ(+train.RearEventTime, kStart + engine.TravelTime(20, 720));
    }
  }
}

TEST_F(StepTest, WorkAtTheEndBlockAndACrewChangeStopTheTrainThere) {
  BlockData end = store().GetBlockData(b[3]);
  SetFieldText(end.AreaName, "YARD");
  end.CrewReliefMinutes = 20;
  store().UpdateBlockData(b[3], end);
  TrainData schedule = store().GetTrainData(data);
  SetFieldText(schedule.LocalWork[0].AreaName, "YARD");
  schedule.LocalWork[0].Minutes = 30;
  store().UpdateTrainData(data, schedule);
  // Only local work is armed here, so the 30 minutes of YARD work stop the train at B3's end for
  // 1800 s.
  Put(0, b[3], 1, kMile, b[3], TrainState::Moving, 60);
  engine.StartOrMoveTrain(0);
  EXPECT_EQ(+Train(0).Reason, StopReason::LocalWork);
  EXPECT_EQ(+Train(0).HeadEventTime, kStart + 1800);
  EXPECT_EQ(+Train(0).HeadBlock, b[3]);

  store().InitSimulationStatus();
  TrainStatus train = Put(0, b[3], 1, kMile, b[3], TrainState::Moving, 60);
  train.CrewChangeOrdered = 1;
  train.CrewReadyTime = kStart - 300;
  Store(0, train);
  engine.StartOrMoveTrain(0);
  EXPECT_EQ(+Train(0).Reason, StopReason::CrewChange);
  // With a crew change ordered, the stop counts the block's 20 relief minutes (1200 s) from
  // CrewReadyTime, not from the current clock.
  EXPECT_EQ(+Train(0).HeadEventTime, kStart - 300 + 1200);
  EXPECT_EQ(+Train(0).Speed, 0);
}

}  // namespace
