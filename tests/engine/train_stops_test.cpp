/*
 * These tests check how stepping the engine handles head events that stop, hold or slow train 101
 * in block B1: platform stops with dwell and lateness, crew relief, becoming or splitting into
 * another train, detector alarms, locomotive and hose problems, dispatcher orders and local work.
 * The fixture builds the line, adds the platform Mill in B1 and the hot box detector, and then
 * edits the freight type and the Mill stop through the store. Each test puts train 0 in slot 0
 * with an event due at kArrival, using Running or AtMill. It then calls Step or StepAt, which run
 * engine.StepTrains, and reads back the slot, station times, alerts and performance totals.
 * Looping cases call InitSimulationStatus first, so each case starts from fresh slots and
 * counters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "tests/engine/train_life_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

//   x:    2      9   11    18   20    27   29    36
//   WST   ===B0===   ===B1===   ===B2===   ===B3===  EST      y=4
//                    [Mill]
class StopsTest : public TrainLifeTest {
 protected:
  // The first event is due at the fixture's start clock, so a plain Step handles it without moving
  // the clock. The alert texts show this instant as 08:00.
  static constexpr int32_t kArrival = kStart;

  // Line() must run first, because the platform and detector refer to b[1]. The type and schedule
  // edits come after Start() and go through the store.
  void SetUp() override {
    Line();
    mill = t.Platform("Mill", b[1]);
    hotBox = t.Detector("hot box");
    Start();
    store().LoadedTrackVersion = 37;
    TrainType freight = store().GetTrainType(type);
    freight.TopSpeed = 50;
    freight.StartupSeconds = 60;
    store().UpdateTrainType(type, freight);
    TrainData d = Schedule(data);
    // The stop is scheduled at 490 minutes, 08:10, with a 30-second dwell, so the earliest
    // departure after arriving is kArrival + 30.
    d.Stations[mill].Minutes = 8 * 60 + 10;
    d.Stations[mill].DwellSeconds = 30;
    SetSchedule(data, d);
    ClearRight({b[2], b[3]});
    SetAspect(right[1], 1);
  }

  // 101 running right in B1, its head at `position`, due there now with head event `code`.
  TrainStatus Running(uint8_t code, int32_t position = 3000, int16_t speed = 60) {
    TrainStatus train = Put(0, b[1], 1, position, b[1], TrainState::Moving, speed);
    // Reason carries the head event code while moving. HeadEventTime at kArrival makes that event
    // due on the next step.
    train.Reason = code;
    train.HeadEventTime = kArrival;
    Store(0, train);
    return train;
  }
  // 101 arriving at Mill, scheduled there at `scheduled`.
  TrainStatus AtMill(int32_t scheduled) {
    TrainStatus train = Running(HeadEvent::PlatformStop);
    // The Platform field ties the stop to Mill. Without it the arrival has nothing due (see
    // ARunningTrainWithNothingDue).
    train.Platform = static_cast<int16_t>(mill);
    Store(0, train);
    TrainStationTime times = store().GetTrainStationTime(0);
    // This overrides the train's own time at Mill, so each case can set how early or late the
    // train is.
    times.Times[mill] = scheduled;
    store().UpdateTrainStationTime(0, times);
    return train;
  }
  // The alert threshold in minutes. Lateness must exceed it for a departure to count as late.
  void LateAfterMinutes(int minutes) {
    AlertData alerts = store().GetAlertData();
    alerts.LateArrivalMinutes = static_cast<uint8_t>(minutes);
    store().UpdateAlertData(alerts);
  }
  void Step() { engine.StepTrains(); }
  // The clock is set before stepping, so events due at `clock` fire on this step.
  void StepAt(int32_t clock) {
    store().SimClock = clock;
    engine.StepTrains();
  }

  // Stays -1 until SetUp fills it.
  int mill = -1, hotBox = -1;
};

TEST_F(StopsTest, DwellAndScheduleDecideTheDepartureAndOnlyRealLatenessIsReported) {
  LateAfterMinutes(5);
  // This is arrival plus the 30-second dwell. Lateness is measured from here against the scheduled
  // time.
  const int32_t earliest = kArrival + 30;
  struct Case {
    const char* Name;
    int32_t Scheduled;
    int32_t Departure;
    bool Late;
  };
  // Traces: a schedule at +600 beats earliest, so the train waits for it. At +10 lateness is 20 s.
  // At earliest - 300 it is 300 s, exactly five minutes, which is not over the threshold. At
  // earliest - 360 it is 360 s, which is late and adds 360 to the totals.
  const Case cases[] = {
      {"early: waits for its time", kArrival + 600, kArrival + 600, false},
      {"within the dwell", kArrival + 10, earliest, false},
      {"five minutes late", earliest - 300, earliest, false},
      {"six minutes late", earliest - 360, earliest, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    store().InitSimulationStatus();
    store().SimClock = kArrival;
    // Only the difference is checked, so alerts from earlier cases do not count.
    const int alertsBefore = store().Run.AlertCounter;
    AtMill(c.Scheduled);
    Step();
    const TrainStatus train = Train(0);
    EXPECT_EQ(+train.State, TrainState::Stopped);
    EXPECT_EQ(+train.Reason, StopReason::Platform);
    EXPECT_EQ(+train.Speed, 0);
    // The speed the train had when it arrived is kept for restarting.
    EXPECT_EQ(+train.SpeedBeforeStop, 60);
    EXPECT_EQ(+train.HeadEventTime, c.Departure);
    EXPECT_EQ(+train.LateDepartures, c.Late ? 1 : 0);
    EXPECT_EQ(+train.TotalLateDeparture, c.Late ? 360 : 0);
    EXPECT_EQ(+store().GetPerformStatus().LateDepartures, c.Late ? 1 : 0);
    EXPECT_EQ(store().Run.AlertCounter - alertsBefore, c.Late ? 1 : 0);
    if (c.Late) {
      EXPECT_THAT(LastAlert(), EndsWith("Train - \"101\" is late arriving at station \"Mill\"."));
    }
  }
}

// A saved run may carry totals near the 32-bit limit (a damaged file, or a very long run): they stop there.
TEST_F(StopsTest, LateTotalsNearTheirLimitStopAtIt) {
  LateAfterMinutes(5);
  store().InitSimulationStatus();
  store().SimClock = kArrival;
  // The train is 360 s late, as in the six-minute case, so both totals would pass INT32_MAX by
  // 260.
  TrainStatus train = AtMill(kArrival + 30 - 360);
  train.TotalLateDeparture = INT32_MAX - 100;
  Store(0, train);
  PerformStatus perform = store().GetPerformStatus();
  perform.LateTime = INT32_MAX - 100;
  // This is how the edited performance status is stored before the step.
  store().FormatPerformanceLine(perform);
  Step();
  EXPECT_EQ(+Train(0).TotalLateDeparture, INT32_MAX);
  EXPECT_EQ(+store().GetPerformStatus().LateTime, INT32_MAX);
  EXPECT_EQ(+Train(0).LateDepartures, 1);
}

TEST_F(StopsTest, TheTrainLeavesThePlatformWhenItsTimeComes) {
  // With Mill's window open, the departure must refresh it exactly once.
  lists.OpenPlatformWindows = {mill};
  AtMill(kArrival + 600);
  // The first step stops the train until kArrival + 600. The second step, at that time, starts it.
  Step();
  StepAt(kArrival + 600);
  const TrainStatus train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Moving);
  EXPECT_EQ(+train.Platform, -1);
  EXPECT_GT(+train.Speed, 0);
  // Mill counts as stopped at once the train leaves.
  EXPECT_EQ(+store().GetTrainStop(0).Stops[mill], 1);
  EXPECT_THAT(lists.PlatformRefreshes, ElementsAre(mill));
  // On to the end of the block.
  EXPECT_EQ(+train.HeadPosition, kMile);
  EXPECT_GT(+train.HeadEventTime, kArrival + 600);
}

TEST_F(StopsTest, ARunningTrainWithNothingDueKeepsItsArrivingCodeAndIsHandledNextTick) {
  // There is no Platform and no station time, so the arrival stops the train without a departure
  // time.
  Running(HeadEvent::PlatformStop);
  Step();
  EXPECT_EQ(+Train(0).State, TrainState::Stopped);
  EXPECT_EQ(+Train(0).Reason, HeadEvent::PlatformStop);
  // Zero means no time is due. The next step at any later clock picks the train up and moves it to
  // Starting.
  EXPECT_EQ(+Train(0).HeadEventTime, 0);
  StepAt(kArrival + 10);
  EXPECT_EQ(+Train(0).State, TrainState::Starting);
}

TEST_F(StopsTest, ARelievingCrewHoldsTheTrainUntilItArrives) {
  BlockData mills = store().GetBlockData(b[1]);
  // Twenty relief minutes are set on the block, but the hold below follows CrewOnDuty.
  mills.CrewReliefMinutes = 20;
  store().UpdateBlockData(b[1], mills);
  TrainStatus train = AtMill(kArrival + 60);
  train.CrewChangeOrdered = 1;
  // A platform location is given as 10000 plus its index. The local-work test gives a block by its
  // plain index.
  train.CrewChangeLocation = static_cast<int16_t>(10000 + mill);
  train.CrewReadyTime = kArrival;
  train.CrewOnDuty = kArrival + 1200;
  Store(0, train);
  Step();
  train = Train(0);
  EXPECT_EQ(+train.Reason, StopReason::CrewChange);
  // The crew coming on duty at +1200 outweighs the schedule at +60.
  EXPECT_EQ(+train.HeadEventTime, kArrival + 1200);

  StepAt(kArrival + 1200);
  train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Moving);
  EXPECT_EQ(+train.CrewChangeOrdered, 0);
  EXPECT_EQ(+train.CrewChangeLocation, -1);
  EXPECT_EQ(+train.CrewReadyTime, -1);
  // The new crew's expiry is its start plus 43200 s, twelve hours.
  EXPECT_EQ(+train.CrewExpiry, kArrival + 1200 + 43200);
  EXPECT_EQ(+train.CrewOnDuty, -1);
}

TEST_F(StopsTest, ATrainBecomesAnotherAtThePlaceItsScheduleNames) {
  const int local = t.TrainType("Local");
  TrainType localType = store().GetTrainType(local);
  localType.ReverseSpeed = 12;
  localType.TopSpeed = 40;
  store().UpdateTrainType(local, localType);
  const int next = t.Train(
      {.Id = "201", .Type = local, .Entrance = "WST", .Exit = "EST", .Length = 2000, .Stops = {{mill, 8 * 60 + 30}}});
  TrainData d = Schedule(data);
  // Train 101 becomes the Local train 201 at Mill, 5 minutes after the stop.
  d.BecomesTrain = static_cast<int16_t>(next);
  d.BecomeMinutes = 5;
  d.ChangePlaceKind = 'P';
  SetFieldText(d.ChangePlaceName, "Mill");
  SetSchedule(data, d);
  TrainStatus train = AtMill(kArrival + 60);
  train.BecomeDue = 1;
  // This is set so the test can show the count restarts at zero under the new identity.
  train.TotalStopTime = 99;
  Store(0, train);
  // The OS report on slot 0 must follow the old identity into its new slot.
  store().AddNewOSHit(b[1], 0, kArrival);

  Step();
  EXPECT_EQ(+Train(0).Reason, StopReason::BecomeOrSplit);
  // BecomeMinutes 5 gives 300 s after arrival.
  EXPECT_EQ(+Train(0).HeadEventTime, kArrival + 300);
  StepAt(kArrival + 300);

  train = Train(0);
  EXPECT_EQ(FieldText(train.TrainId), "201");
  EXPECT_EQ(+train.TrainIndex, next);
  EXPECT_EQ(+train.Type, local);
  EXPECT_EQ(+train.Length, 2000);
  EXPECT_EQ(+train.ReverseSpeed, 12);
  // The speed cap comes from the Local type's TopSpeed of 40, not from the freight's 50.
  EXPECT_EQ(+train.SpeedCap, 40);
  EXPECT_EQ(+train.TotalStopTime, 0);
  EXPECT_EQ(+train.BecomeDue, -1);
  // The new schedule stops at Mill too: that stop is due now.
  EXPECT_EQ(+train.Platform, mill);
  // 201's Mill time of 08:30 is stored as kDay plus its seconds.
  EXPECT_EQ(store().GetTrainStationTime(0).Times[mill], kDay + 8 * 3600 + 30 * 60);
  EXPECT_EQ(+store().GetTrainStop(0).Stops[mill], 0);

  // The old identity, kept in a slot of its own with its OS report.
  const TrainStatus old = Train(1);
  EXPECT_EQ(+old.InUse, 1);
  EXPECT_EQ(+old.State, TrainState::Became);
  EXPECT_EQ(FieldText(old.TrainId), "101");
  EXPECT_EQ(+old.HeadBlock, -1);
  EXPECT_EQ(+old.HeadEventTime, -1);
  EXPECT_EQ(+store().GetOSHit(0).TrainSlot, 1);
}

TEST_F(StopsTest, ANewTrainSplitsOffTheRearAndTheParentKeepsTheRest) {
  struct Case {
    int32_t SplitLength;
    int32_t ParentLength;  // unchanged when 100 or less would remain
  };
  // The parent is 1000 long. With a 400 split, 600 remains. With 950, only 50 would remain, which
  // is 100 or less, so the parent stays 1000 and the split's head sits at 2000.
  for (const Case c : {Case{400, 600}, Case{950, 1000}}) {
    SCOPED_TRACE(c.SplitLength);
    store().InitSimulationStatus();
    store().SimClock = kArrival;
    // The territory counter starts at 1, so the split shows as a second train.
    SetTrainsOnTerritory(1);
    const int tail = t.Train({.Id = "T" + std::to_string(c.SplitLength),
                              .Type = type,
                              .Entrance = "WST",
                              .Exit = "EST",
                              .Length = c.SplitLength});
    TrainData d = Schedule(data);
    d.SplitTrain = static_cast<int16_t>(tail);
    d.BecomeMinutes = 0;
    d.ChangePlaceKind = 'P';
    SetFieldText(d.ChangePlaceName, "Mill");
    SetSchedule(data, d);
    TrainStatus train = AtMill(kArrival);
    train.BecomeDue = 1;
    Store(0, train);
    Step();
    // The departure time is read from the stop rather than computed, so the check follows whatever
    // dwell the engine applies.
    const int32_t departure = Train(0).HeadEventTime;  // after the dwell
    StepAt(departure);

    const TrainStatus parent = Train(0);
    EXPECT_EQ(FieldText(parent.TrainId), "101");
    EXPECT_EQ(+parent.Length, c.ParentLength);
    const TrainStatus split = Train(1);
    ASSERT_EQ(+split.InUse, 1);
    EXPECT_EQ(FieldText(split.TrainId), "T" + std::to_string(c.SplitLength));
    EXPECT_EQ(+split.TrainIndex, tail);
    EXPECT_EQ(+split.Length, c.SplitLength);
    EXPECT_EQ(+split.State, TrainState::Stopped);
    EXPECT_EQ(+split.Reason, StopReason::WaitSignal);
    // The split waits 30 s past the parent's departure before trying its signal.
    EXPECT_EQ(+split.HeadEventTime, departure + 30);
    EXPECT_EQ(+split.ScheduledEntry, departure);
    EXPECT_EQ(+split.HeadBlock, b[1]);
    EXPECT_EQ(+split.HeadDirection, 1);
    EXPECT_EQ(+split.HeadPosition, 3000 - c.ParentLength);  // where the parent's rear now ends
    // Behind the parent in the block's slots.
    EXPECT_THAT(Slots(b[1]), ElementsAre(0, 1));
    EXPECT_EQ(+store().GetPerformStatus().Trains, 2);
  }
}

TEST_F(StopsTest, DetectorAlarmsAreCheckedAndMayBeFalse) {
  DetectorData detector = store().GetDetectorData(hotBox);
  detector.AlarmCheckMinutes = 10;
  detector.RepairMinutes = 30;
  store().UpdateDetectorData(hotBox, detector);
  struct Case {
    int16_t FalsePercent;
    int Draw;
    bool Real;
  };
  // The draw is compared with the false percent. 49 < 50 is false, 50 is real, and 0 with 0% is
  // real. 98 < 100 is false.
  const Case cases[] = {{50, 49, false}, {50, 50, true}, {0, 0, true}, {100, 98, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FalsePercent << "% false, r = " << c.Draw);
    store().InitSimulationStatus();
    store().SimClock = kArrival;
    RandomData random = store().GetRandomData();
    random.FalseAlarmPercent[hotBox] = c.FalsePercent;
    store().UpdateRandomData(random);
    TrainStatus train = Running(HeadEvent::Detector, kMile / 4);
    train.Detector = static_cast<int16_t>(hotBox);
    Store(0, train);

    Step();
    train = Train(0);
    EXPECT_EQ(+train.State, TrainState::Stopped);
    EXPECT_EQ(+train.Reason, StopReason::DetectorAlarm);
    // AlarmCheckMinutes 10 gives 600 s, reported as "by 08:10".
    EXPECT_EQ(+train.HeadEventTime, kArrival + 600);
    EXPECT_THAT(LastAlert(), EndsWith("Train - \"101\" is stopped due to hot box alarm.  Crew will finish checking "
                                      "train by 08:10"));

    // The scripted draw is the one used when the check ends.
    engine.Random().Script({c.Draw});
    StepAt(kArrival + 600);
    train = Train(0);
    EXPECT_EQ(+train.Reason, StopReason::DetectorProblem);
    if (c.Real) {
      // A real problem adds RepairMinutes 30, 1800 s, after the check.
      EXPECT_EQ(+train.HeadEventTime, kArrival + 600 + 1800);
      EXPECT_THAT(LastAlert(),
                  EndsWith("Train - \"101\" is stopped due to hot box problem.  Crew will fix the problem by 08:40"));
    } else {
      // A false alarm lets the train go when the check ends.
      EXPECT_EQ(+train.HeadEventTime, kArrival + 600);
    }
    StepAt(train.HeadEventTime);
    EXPECT_EQ(+Train(0).State, TrainState::Moving);
    EXPECT_EQ(+Train(0).Detector, -1);
  }
}

// The detector a block is fitted with is looked up once for all blocks and kept: an edit of the detector,
// of the block's fittings or a new detector of the name shows when the next train enters the block.
TEST_F(StopsTest, AnEditedDetectorOrFittingShowsWhenTheNextTrainEnters) {
  RandomData random = store().GetRandomData();
  // Filling Values0 makes every detector report something, so only the block's fitting decides
  // Detector.
  std::fill(std::begin(random.Values0), std::end(random.Values0), 1000);  // every detector finds something
  store().UpdateRandomData(random);
  // Each call resets the slots and moves train 0 from the end of B1 into B2. It returns the
  // detector the entry picked up.
  const auto detectorEntering = [&] {
    store().InitSimulationStatus();
    store().SimClock = kArrival;
    ClearRight({b[2], b[3]});
    Put(0, b[1], 1, kMile, b[1], TrainState::Moving, 60);
    engine.EnterNextBlock(0, b[2], 0, kArrival);
    EXPECT_EQ(+Train(0).HeadBlock, b[2]);
    return +Train(0).Detector;
  };
  // Writes detector name k into B2's fittings.
  const auto fit = [&](int k, const char* name) {
    BlockData block = store().GetBlockData(b[2]);
    SetFieldText(block.DetectorNames[k], name);
    store().UpdateBlockData(b[2], block);
  };
  EXPECT_EQ(detectorEntering(), -1);  // the block has no detector
  fit(1, "hot box");
  EXPECT_EQ(detectorEntering(), hotBox);

  DetectorData detector = store().GetDetectorData(hotBox);
  SetFieldText(detector.Description, "hot bearing");
  store().UpdateDetectorData(hotBox, detector);
  // The fitting still reads "hot box", but the detector is now "hot bearing".
  EXPECT_EQ(detectorEntering(), -1);  // its name no longer names the detector
  fit(0, "hot bearing");
  EXPECT_EQ(detectorEntering(), hotBox);

  // Of two detectors of the name the first in use is found, as by name.
  ASSERT_LT(hotBox + 1, kMaxDetectors);
  // Slot hotBox + 1 becomes a copy named "hot bearing", so two detectors share the name.
  store().UpdateDetectorData(hotBox + 1, detector);
  EXPECT_EQ(detectorEntering(), hotBox);
  detector.InUse = 0;
  store().UpdateDetectorData(hotBox, detector);
  EXPECT_EQ(detectorEntering(), hotBox + 1);
  detector.InUse = 1;
  store().UpdateDetectorData(hotBox, detector);
  EXPECT_EQ(detectorEntering(), hotBox);
}

TEST_F(StopsTest, ADetectorWithoutAlarmStopsTheTrainForTheRepair) {
  DetectorData detector = store().GetDetectorData(hotBox);
  // Without an alarm there is no check step. The repair starts at once, 1800 s, "by 08:30".
  detector.RaisesAlarm = 0;
  detector.RepairMinutes = 30;
  store().UpdateDetectorData(hotBox, detector);
  TrainStatus train = Running(HeadEvent::Detector, kMile / 4);
  train.Detector = static_cast<int16_t>(hotBox);
  Store(0, train);
  Step();
  EXPECT_EQ(+Train(0).Reason, StopReason::DetectorProblem);
  EXPECT_EQ(+Train(0).HeadEventTime, kArrival + 1800);
  EXPECT_THAT(LastAlert(),
              EndsWith("Train - \"101\" is stopped due to hot box problem.  Crew will fix the problem by 08:30"));
}

TEST_F(StopsTest, ALocomotiveProblemCapsTheSpeedButNeverRaisesIt) {
  struct Case {
    int16_t Speed;
    // 50 is the freight TopSpeed from SetUp. Draw 10 gives 50 × 50 / 100 = 25. Draw 39 gives 50 ×
    // 79 / 100 = 39 in integer division.
    int Draw;  // cap = 50 x (40 + draw) / 100
    int16_t Cap;
    int16_t After;
  };
  // At 60 the train drops to the cap of 25. At 20 it is already under 39 and keeps 20.
  for (const Case c : {Case{60, 10, 25, 25}, Case{20, 39, 39, 20}}) {
    SCOPED_TRACE(c.Speed);
    store().InitSimulationStatus();
    store().SimClock = kArrival;
    TrainStatus train = Running(HeadEvent::LocoProblem, kMile * 3 / 4, c.Speed);
    train.LocoProblem = 5;
    train.LocoProblemHere = 1;
    Store(0, train);
    engine.Random().Script({c.Draw});
    Step();
    train = Train(0);
    EXPECT_EQ(+train.State, TrainState::Moving);
    // The problem counter advances and the here-flag clears, so this spot does not fire twice.
    EXPECT_EQ(+train.LocoProblem, 6);
    EXPECT_EQ(+train.LocoProblemHere, 0);
    EXPECT_EQ(+train.SpeedCap, c.Cap);
    EXPECT_EQ(+train.Speed, c.After);
    EXPECT_EQ(+train.Reason, HeadEvent::Running);
    // The train runs on to the next event at the block's end.
    EXPECT_EQ(+train.HeadPosition, kMile);
    EXPECT_THAT(LastAlert(), EndsWith("Train - \"101\" is having locomotive problems.  The max speed is reduced to " +
                                      std::to_string(c.Cap) + "."));
  }
}

TEST_F(StopsTest, ABrokenHoseStopsTheTrainTwentyToFortyMinutes) {
  TrainStatus train = Running(HeadEvent::BrokenHose, kMile * 4 / 5);
  train.TrainProblem = 5;
  train.BrokenHoseHere = 1;
  Store(0, train);
  // With a draw of 5 the stop is 25 minutes, "by 08:25".
  engine.Random().Script({5});
  Step();
  train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Stopped);
  EXPECT_EQ(+train.Reason, StopReason::BrokenHose);
  EXPECT_EQ(+train.HeadEventTime, kArrival + 25 * 60);
  EXPECT_EQ(+train.WaitStart, kArrival);
  EXPECT_THAT(LastAlert(),
              EndsWith("Train - \"101\" is stopped due to a broken hose.  Crew will fix the problem by 08:25."));

  StepAt(kArrival + 25 * 60);
  train = Train(0);
  EXPECT_EQ(+train.State, TrainState::Moving);
  // Like the locomotive counter, the train-problem count advances once the hose is fixed.
  EXPECT_EQ(+train.TrainProblem, 6);
  EXPECT_EQ(+train.BrokenHoseHere, 0);
}

TEST_F(StopsTest, DispatcherOrdersStopTheTrainWhereItStands) {
  struct Case {
    uint8_t Code;
    uint8_t Reason;
    int32_t Wait;
  };
  // A dispatcher stop holds 30 s. Throwing a switch by hand holds 300 s.
  for (const Case c : {Case{HeadEvent::DispatcherStop, StopReason::DispatcherRequest, 30},
                       Case{HeadEvent::ThrowSwitchByHand, StopReason::AfterSwitchThrow, 300}}) {
    SCOPED_TRACE(+c.Code);
    store().InitSimulationStatus();
    store().SimClock = kArrival;
    Running(c.Code);
    Step();
    const TrainStatus train = Train(0);
    EXPECT_EQ(+train.State, TrainState::Stopped);
    EXPECT_EQ(+train.Reason, c.Reason);
    EXPECT_EQ(+train.HeadEventTime, kArrival + c.Wait);
    EXPECT_EQ(+train.WaitStart, kArrival);
    EXPECT_EQ(+train.SpeedBeforeStop, 60);
  }
}

TEST_F(StopsTest, LocalWorkEndsWithTheNewLengthCappedAndAnExpiredCrewStopsForGood) {
  TrainData d = Schedule(data);
  SetFieldText(d.LocalWork[0].AreaName, "Yard");
  d.LocalWork[0].Minutes = 20;
  d.LocalWork[0].DirectionAfter = 1;
  // The new length of 9000 is asked for, but it is capped by the blocks the train spans.
  d.LocalWork[0].NewLength = 9000;
  SetSchedule(data, d);
  OptionData options = store().GetOptionData();
  options.CrewExpirationActive = 1;
  store().UpdateOptionData(options);
  // The head is in B1 at 500 and the rear is in B0, so the length comes from the rear block.
  TrainStatus train = Put(0, b[1], 1, 500, b[0]);
  train.Reason = StopReason::LocalWork;
  // The crew expired a minute ago. With CrewExpirationActive on, finishing the work stops the
  // train.
  train.CrewExpiry = kArrival - 60;
  Store(0, train);

  Step();
  train = Train(0);
  EXPECT_EQ(+train.LocalWorkIndex, 1);
  EXPECT_EQ(+train.LastLocalWorkBlock, b[1]);
  EXPECT_EQ(+train.Length, kMile);  // the rear block's length: nothing lies between head and rear
  EXPECT_EQ(+train.State, TrainState::Stopped);
  EXPECT_EQ(+train.Reason, StopReason::CrewTimeExpired);
  // -1 leaves no time at which the train would move again.
  EXPECT_EQ(+train.HeadEventTime, -1);
  EXPECT_EQ(+train.CrewExpiredHandled, 1);
  EXPECT_THAT(LastAlert(), EndsWith("Train - \"101\" is stopped due to crew expiration"));
}

// A crew change ordered for a train at its local work: the train leaves the work with its new crew once the
// crew is ready and the block's relief minutes have passed, and waits for them until then.
TEST_F(StopsTest, LocalWorkDoneWaitsForTheReliefMinutesOfTheBlock) {
  struct Case {
    const char* Name;
    uint16_t ReliefMinutes;
    bool Waits;
  };
  const Case cases[] = {{"relief takes twenty minutes", 20, true}, {"relief at once", 0, false}};
  TrainData d = Schedule(data);
  SetFieldText(d.LocalWork[0].AreaName, "Yard");
  d.LocalWork[0].Minutes = 20;
  // The train goes on the way it came, so the relief block is still B1.
  d.LocalWork[0].DirectionAfter = 1;  // goes on the way it came
  SetSchedule(data, d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BlockData block = store().GetBlockData(b[1]);
    block.CrewReliefMinutes = c.ReliefMinutes;
    store().UpdateBlockData(b[1], block);
    TrainStatus train = Put(0, b[1], 1, 500, b[0]);
    train.Reason = StopReason::LocalWork;
    train.CrewChangeOrdered = 1;
    train.CrewChangeLocation = static_cast<int16_t>(b[1]);
    // The crew is ready a minute before the work ends. With 20 relief minutes, departure moves to
    // ready + 1200.
    train.CrewReadyTime = train.HeadEventTime - 60;
    Store(0, train);
    const int32_t ready = train.CrewReadyTime;

    Step();
    train = Train(0);
    if (c.Waits) {
      EXPECT_EQ(+train.State, TrainState::Stopped);
      EXPECT_EQ(+train.Reason, StopReason::CrewChange);
      EXPECT_EQ(+train.HeadEventTime, ready + 20 * 60);
      EXPECT_EQ(+train.CrewChangeOrdered, 1);
    } else {
      // With no relief minutes the change completes at the step itself and the order is cleared.
      EXPECT_EQ(+train.CrewChangeOrdered, 0);
      EXPECT_EQ(+train.CrewChangeLocation, -1);
    }
  }
}

}  // namespace
