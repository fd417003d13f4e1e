/*
 * Tests how the engine handles a train's head inside one block and how it carries a head into the
 * next block, using the MovementTest fixture. HeadTest builds and starts the line. Each
 * table-driven test resets the simulation status for every case, places trains with Put, calls one
 * engine method and compares the fields it returns or writes back. EnterTest adds helpers that
 * stage a train at the right end of B1 or arriving at B0, and that name block areas and scheduled
 * local work. EnterOSTest makes B0 and B2 OS points before the line is started.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/movement_fixture.h"

namespace {

class HeadTest : public MovementTest {
 protected:
  // Every test of this fixture, and of EnterTest that inherits this SetUp, begins with the line
  // built and then started.
  void SetUp() override {
    Line();
    Start();
  }
};

TEST_F(HeadTest, AHeadUpAgainstTheTrainAheadWaitsAndOneFootBehindRunsOn) {
  // Code 2 means the head waits, with Distance 0; code 1 means it may run Distance feet up to
  // Limit. For example, heading right behind a head at 4000, the rear ahead is at 3000: a head at
  // 3000 waits, and one at 2999 runs 1 ft. With no train ahead (AheadHead -1), a head at 100 may
  // run kMile - 100 to the block end.
  struct Case {
    int Direction;
    int32_t AheadHead;  // the train ahead: 1,000 ft long, its rear 1,000 ft behind this head
    int32_t Head;
    int Code;
    int32_t Distance, Limit;
  };
  const Case cases[] = {
      {1, 4000, 3000, 2, 0, 3000},         {1, 4000, 2999, 1, 1, 3000}, {0, 1000, 2000, 2, 0, 2000},
      {0, 1000, 2001, 1, 1, 2000},         {1, -1, kMile, 0, 0, kMile}, {0, -1, 0, 0, 0, 0},
      {1, -1, 100, 1, kMile - 100, kMile},
      // At the block's end the train ahead is not looked for: nothing but the code is read there.
      {1, 4000, kMile, 0, 0, kMile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.Direction << ", head " << c.Head);
    // Each case starts from a reset status, so a train put in slot 1 by an earlier case does not
    // stand ahead in a case that has none.
    store().InitSimulationStatus();
    store().SimClock = kStart;
    // An AheadHead of -1 means no train ahead, so slot 1 is left empty.
    if (c.AheadHead >= 0) Put(1, b[1], c.Direction, c.AheadHead);
    Put(0, b[1], c.Direction, c.Head);
    const Engine::HeadCheck check = engine.CheckHeadInBlock(0);
    // The unary plus promotes narrow integer fields, so gtest prints a failing value as a number
    // rather than as a character.
    EXPECT_EQ(+check.Code, +c.Code);
    EXPECT_EQ(+check.Distance, +c.Distance);
    EXPECT_EQ(+check.Limit, +c.Limit);
  }
}

TEST_F(HeadTest, EventPointsInBlocksShorterAndLongerThanTheTrain) {
  // Names the single event marker that a case arms on the train; None arms nothing.
  enum Armed { None, Platform, Loco, Hose, Detector, Crew, Become };
  // Code is the event the engine picks and Point is where it falls. A platform 1,000 ft train
  // heading right gets its event at 3140; an 8,000 ft train gets it at the block end instead. A
  // switch flag puts the point one train length from the start, so 1000 heading right or kMile -
  // 1000 heading left. When both flags are set, the restricted code 33 wins.
  struct Case {
    const char* Name;
    int Direction;
    int32_t TrainLength;
    Armed Mark;
    int32_t Head;
    uint8_t SwitchLimited, Restricted;
    int Code;
    int32_t Point;
  };
  const Case cases[] = {
      {"nothing, right: the block end", 1, 1000, None, 0, 0, 0, 5, kMile},
      {"nothing, left: the block end", 0, 1000, None, kMile, 0, 0, 5, 0},
      {"platform, right", 1, 1000, Platform, 0, 0, 0, 6, 3140},
      {"platform, right, train longer than the block", 1, 8000, Platform, 0, 0, 0, 6, kMile},
      {"platform, left", 0, 1000, Platform, kMile, 0, 0, 6, 2140},
      {"platform, left, train longer than the block", 0, 8000, Platform, kMile, 0, 0, 6, 0},
      {"locomotive problem, right", 1, 8000, Loco, 0, 0, 0, 17, 3960},
      {"locomotive problem, left", 0, 8000, Loco, kMile, 0, 0, 17, 4224},
      {"broken hose, right", 1, 1000, Hose, 0, 0, 0, 18, 4224},
      {"broken hose, left", 0, 1000, Hose, kMile, 0, 0, 18, 3960},
      {"detector, right", 1, 1000, Detector, 0, 0, 0, 10, 1320},
      {"detector, left", 0, 1000, Detector, kMile, 0, 0, 10, 1320},
      {"detector behind the head: at once", 1, 1000, Detector, 2000, 0, 0, 10, 2000},
      {"crew change, right", 1, 1000, Crew, 0, 0, 0, 6, kMile},
      {"become, left", 0, 1000, Become, kMile, 0, 0, 6, 0},
      {"switch-limited, right: clear the switch", 1, 1000, None, 0, 1, 0, 32, 1000},
      {"restricted switch, left", 0, 1000, None, kMile, 0, 1, 33, kMile - 1000},
      {"both switch flags", 0, 1000, None, kMile, 1, 1, 33, kMile - 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    store().InitSimulationStatus();
    TrainStatus train = Put(0, b[1], c.Direction, c.Head, b[1], TrainState::Moving, 60, c.TrainLength);
    // Platform, Detector and BecomeDue are all disarmed with -1 first, so only the marker that the
    // case names is armed below.
    train.Platform = train.Detector = train.BecomeDue = -1;
    train.LocoProblemHere = c.Mark == Loco;
    train.BrokenHoseHere = c.Mark == Hose;
    if (c.Mark == Platform) train.Platform = 0;
    if (c.Mark == Detector) train.Detector = 0;
    train.CrewChangeOrdered = c.Mark == Crew;
    if (c.Mark == Become) train.BecomeDue = 1;
    // Put returned a copy by value, so the edited train must be written back before the engine
    // reads it.
    Store(0, train);
    const Engine::BlockEvent event = engine.ComputeBlockEvent(b[1], 0, c.SwitchLimited, c.Restricted);
    EXPECT_EQ(+event.Code, +c.Code);
    EXPECT_EQ(+event.Point, +c.Point);
  }
}

// The head ahead is at 4000 with its rear at 3000. With nothing armed, the block-end event is cut
// short at that rear, so code 5 falls at 3000.
TEST_F(HeadTest, TheTrainAheadStopsTheEventShortOfItsRear) {
  Put(1, b[1], 1, 4000);
  TrainStatus train = Put(0, b[1], 1, 0, b[1], TrainState::Moving, 60);
  train.Platform = train.Detector = train.BecomeDue = -1;
  Store(0, train);
  const Engine::BlockEvent event = engine.ComputeBlockEvent(b[1], 0, 0, 0);
  EXPECT_EQ(+event.Code, 5);
  EXPECT_EQ(+event.Point, 3000);
}

// ---------------------------------------------------------------- entering the next block

class EnterTest : public HeadTest {
 protected:
  // A train standing at the right end of B1, heading right, nothing armed.
  TrainStatus AtEndOfB1(int slot = 0) {
    // The train stands still at kMile, state Starting and speed 0. LastLocalWorkBlock and
    // WaitStart are -1, so it has no earlier work or wait.
    TrainStatus train = Put(slot, b[1], 1, kMile, b[1], TrainState::Starting, 0);
    train.Platform = train.Detector = train.BecomeDue = -1;
    train.LastLocalWorkBlock = -1;
    train.WaitStart = -1;
    Store(slot, train);
    return train;
  }
  // A scheduled train about to come onto the territory at the left end of B0, heading right; B0 cleared for it.
  void ArrivingAtB0() {
    // RearBlock -1 keeps the rear off the territory. B0's slots are then all set to 0xFFFF so that
    // no slot holds a train before the head enters.
    TrainStatus train = Put(0, b[0], 1, 0, b[0], TrainState::Scheduled);
    train.RearBlock = -1;
    train.Platform = train.Detector = train.BecomeDue = -1;
    Store(0, train);
    BlockStatus none = store().GetBlockStatus(b[0]);
    for (int k = 0; k < kBlockTrainSlots; ++k) none.Trains[k] = 0xFFFF;
    store().UpdateBlockStatus(b[0], none);
    SetBlockCode(b[0], 1);  // cleared on entry
  }
  // Writes an area name into the block's data, which local work matches by name.
  void Area(int block, const char* name) {
    BlockData data = store().GetBlockData(block);
    SetFieldText(data.AreaName, name);
    store().UpdateBlockData(block, data);
  }
  // Puts local work entry k into the schedule: the area it is done in and how many minutes it
  // takes.
  void Work(int k, const char* area, uint16_t minutes) {
    TrainData schedule = store().GetTrainData(data);
    SetFieldText(schedule.LocalWork[k].AreaName, area);
    schedule.LocalWork[k].Minutes = minutes;
    store().UpdateTrainData(data, schedule);
  }
};

// Entering the cleared B0 turns its code from 1 to 3. The train takes slot 0, and the head event
// is due a mile on at 60 mph, which is 60 s.
TEST_F(EnterTest, TheHeadEntersTheEntranceBlockAndRunsToItsEnd) {
  ArrivingAtB0();
  const PathCheckResult result = engine.EnterNextBlock(0, b[0], 0, kStart);
  const TrainStatus train = Train(0);
  EXPECT_EQ(+result.AllowedSpeed, 60);
  EXPECT_EQ(+train.State, TrainState::Moving);
  EXPECT_EQ(+train.Reason, HeadEvent::Running);
  EXPECT_EQ(+train.HeadBlock, b[0]);
  EXPECT_EQ(+train.Speed, 60);
  EXPECT_EQ(+train.PreviousHeadPosition, 0);
  EXPECT_EQ(+train.HeadPosition, kMile);
  EXPECT_EQ(+train.HeadEventTime, kStart + 60);  // a mile at 60 mph
  EXPECT_EQ(+train.BlockEntries, 1);
  EXPECT_EQ(BlockCode(b[0]), 3);
  EXPECT_EQ(Slots(b[0]), std::vector<int>{0});
  EXPECT_EQ(shell.ErasedLabels, std::vector<int>{b[0]});
}

// B0 and B2 are OS points: a head entering either, onto the territory or from the block before, records the
// train's OS there at the minute it enters, once.
class EnterOSTest : public EnterTest {
 protected:
  // Declares the two OS points between Line and Start, so the started line has them.
  void SetUp() override {
    Line();
    t.OSPoint("B0");
    t.OSPoint("B2");
    Start();
  }
};

// Case one enters B0 from off the territory. Case two enters B2 from the end of B1 with B2
// cleared. Either way exactly one OS hit is expected, with its minute taken by integer division of
// the clock, (kStart + 125) / 60.
TEST_F(EnterOSTest, AHeadEnteringAnOSBlockRecordsTheTrainThere) {
  struct Case {
    const char* Name;
    bool OntoTheTerritory;
    int Entered;
  };
  const Case cases[] = {{"onto the territory", true, 0}, {"from the block before", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    store().InitSimulationStatus();
    store().SimClock = kStart + 125;
    if (c.OntoTheTerritory) {
      ArrivingAtB0();
      engine.EnterNextBlock(0, b[0], 0, store().SimClock);
    } else {
      AtEndOfB1();
      SetBlockCode(b[2], 1);
      engine.EnterNextBlock(0, b[1], 1, store().SimClock);
    }
    ASSERT_EQ(+Train(0).HeadBlock, b[c.Entered]);
    ASSERT_EQ(store().GetOSHitCount(), 1);
    EXPECT_EQ(store().GetOSHit(0).Device, b[c.Entered]);
    EXPECT_EQ(store().GetOSHit(0).TrainSlot, 0);
    EXPECT_EQ(store().GetOSHit(0).Minutes, (kStart + 125) / 60);
  }
}

// B2 is never cleared here, so the speed ahead is 0 and nothing about the train or B2 changes.
TEST_F(EnterTest, NoSpeedAheadLeavesTheTrainWhereItIs) {
  AtEndOfB1();
  const PathCheckResult result = engine.EnterNextBlock(0, b[1], 1, kStart);
  EXPECT_EQ(+result.AllowedSpeed, 0);
  EXPECT_EQ(+Train(0).HeadBlock, b[1]);
  EXPECT_EQ(+Train(0).State, TrainState::Starting);
  EXPECT_TRUE(Slots(b[2]).empty());
}

// Heading left into B0, the entering train takes slot 0 and the standing train 5 moves after it.
// Heading right into B2, the entering train goes after the four already there. The fifth entry
// fills the block, so train 2 is refused with speed 0 and stays in B1.
TEST_F(EnterTest, TrainsTakeTheirSlotsByDirectionAndASixthWaits) {
  // Moving left into B0 where one train stands: slot 0, the other moves up.
  SetBlockCode(b[0], 2);
  Put(5, b[0], 0, 0);
  SetBlockCode(b[0], 2);
  TrainStatus train = Put(0, b[1], 0, 0, b[1], TrainState::Starting);
  train.Platform = train.Detector = train.BecomeDue = -1;
  Store(0, train);
  EXPECT_GT(engine.EnterNextBlock(0, b[1], 1, kStart).AllowedSpeed, 0);
  EXPECT_EQ(Slots(b[0]), (std::vector<int>{0, 5}));

  // Moving right into B2 behind three trains: after them; a block of five takes no sixth.
  for (int slot = 6; slot <= 9; ++slot) Put(slot, b[2], 1, kMile);
  SetBlockCode(b[2], 1);
  AtEndOfB1(1);
  EXPECT_GT(engine.EnterNextBlock(1, b[1], 1, kStart).AllowedSpeed, 0);
  EXPECT_EQ(Slots(b[2]), (std::vector<int>{6, 7, 8, 9, 1}));
  SetBlockCode(b[2], 1);
  AtEndOfB1(2);
  EXPECT_EQ(engine.EnterNextBlock(2, b[1], 1, kStart).AllowedSpeed, 0);
  EXPECT_EQ(Slots(b[2]), (std::vector<int>{6, 7, 8, 9, 1}));
  EXPECT_EQ(+Train(2).HeadBlock, b[1]);
}

// Because the YARD spans B1 and B2, entering B2 only arms the work with LocalWorkDue 1. The stop
// comes when the head leaves B2.
TEST_F(EnterTest, LocalWorkStopsTheTrainAtTheEndOfItsWorkLocation) {
  // The YARD spans B1 and B2: no stop leaving B1, the stop comes leaving B2.
  Area(b[1], "YARD");
  Area(b[2], "YARD");
  Work(0, "YARD", 20);
  ClearRight({b[2], b[3]});
  AtEndOfB1();
  PathCheckResult result = engine.EnterNextBlock(0, b[1], 1, kStart);
  EXPECT_EQ(+result.StoppedForLocalWork, 0);
  EXPECT_EQ(+Train(0).HeadBlock, b[2]);
  EXPECT_EQ(+Train(0).LocalWorkDue, 1);

  // Moves the head to B2's end by hand and sets it Moving, so the next call is the one that leaves
  // the work area.
  TrainStatus train = Train(0);
  train.HeadPosition = kMile;
  train.State = TrainState::Moving;
  Store(0, train);
  result = engine.EnterNextBlock(0, b[2], 1, kStart);
  train = Train(0);
  EXPECT_EQ(+result.StoppedForLocalWork, 1);
  EXPECT_EQ(+train.HeadBlock, b[2]);
  EXPECT_EQ(+train.State, TrainState::Stopped);
  EXPECT_EQ(+train.Reason, StopReason::LocalWork);
  // The stop lasts the 20 minutes of work, which is 1200 s.
  EXPECT_EQ(+train.HeadEventTime, kStart + 1200);
  EXPECT_EQ(+train.Speed, 0);
  EXPECT_EQ(+train.LocalWorkIndex, 0);
}

// The train has already stood for 1500 s, which is 25 minutes and at least the 20 minutes of work.
// So the work counts as done: LocalWorkIndex moves on to 1 and the train enters B2 without
// stopping.
TEST_F(EnterTest, WorkAlreadyDoneWhileWaitingIsNotDoneAgain) {
  Area(b[1], "YARD");
  Work(0, "YARD", 20);
  ClearRight({b[2]});
  TrainStatus train = AtEndOfB1();
  train.WaitStart = kStart - 1500;  // stood 25 minutes already
  Store(0, train);
  const PathCheckResult result = engine.EnterNextBlock(0, b[1], 1, kStart);
  EXPECT_EQ(+result.StoppedForLocalWork, 0);
  EXPECT_EQ(+Train(0).LocalWorkIndex, 1);
  EXPECT_EQ(+Train(0).HeadBlock, b[2]);
}

// Giving the train a time at the platform in B2 makes entering B2 mark that platform and aim the
// head at kMile / 2 + 500 as a platform stop.
TEST_F(EnterTest, ThePlatformOfTheBlockEnteredIsMarkedWhenTheTrainStopsThere) {
  const int platform = t.Platform("Ashby", b[2]);
  ClearRight({b[2]});
  TrainStationTime times = store().GetTrainStationTime(0);
  times.Times[platform] = kStart + 600;
  store().UpdateTrainStationTime(0, times);
  AtEndOfB1();
  engine.EnterNextBlock(0, b[1], 1, kStart);
  TrainStatus train = Train(0);
  EXPECT_EQ(+train.Platform, platform);
  EXPECT_EQ(+train.Reason, HeadEvent::PlatformStop);
  EXPECT_EQ(+train.HeadPosition, kMile / 2 + 500);

  // Stopped there already: no mark.
  store().InitSimulationStatus();
  // The station times are written again after the reset, so only the Stops mark differs from the
  // first run. That mark keeps Platform at -1.
  store().UpdateTrainStationTime(0, times);
  TrainStop stops = store().GetTrainStop(0);
  stops.Stops[platform] = 1;
  store().UpdateTrainStop(0, stops);
  ClearRight({b[2]});
  AtEndOfB1();
  engine.EnterNextBlock(0, b[1], 1, kStart);
  EXPECT_EQ(+Train(0).Platform, -1);
}

}  // namespace
