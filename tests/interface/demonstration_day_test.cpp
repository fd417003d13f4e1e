// A weekday on the demonstration territory (default.trk as the build wrote it, with its settings file), run
// headless the way the tick runs it, with a small dispatcher of the test's own: it finds each train's way to
// its exit, throws the switches for it, clears the signals ahead, lets trains out of the yard, grants the
// block permit and sends a relief crew. The day must show everything the territory is there to show.
#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "engine/permit_request.h"
#include "engine/run_control.h"
#include "engine/train_commands.h"
#include "interface/interface_service.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_dispatcher.h"

namespace {

constexpr int kMonday = 1;

using demo::DemoDispatcher;
using demo::OnTerritory;

class DemonstrationDayTest : public StoreFixture {
 protected:
  DemonstrationDayTest() {
    EXPECT_EQ(TrackFile(store()).Load(CORVANE_DEFAULT_TRK, -1), 0);
    OptionData options = store().GetOptionData();
    demo::AllFunctionsOn(options);
    store().UpdateOptionData(options);
    store().SetInterfaceService(&service);
    store().Run.ClockSpeed = 20;
    store().Run.SimStopped = 0;
    store().Run.SimPaused = 0;
  }

  // The start time of that minute of the day.
  int StartRecord(int minute) {
    for (int i = 0; i < kMaxStartTimes; ++i)
      if (store().GetStartTime(i).InUse == 1 && store().GetStartTime(i).Word1 == minute) return i;
    return -1;
  }

  // The dispatcher's answers to what the engine put before it since the last minute.
  void Answer() {
    // Trains asking to come out of the yard: authorized for now, as the entry request's "Authorized" does.
    for (; entryRequests_ < dialogs.EntryDialogs.size(); ++entryRequests_) {
      const int slot = dialogs.EntryDialogs[entryRequests_].first;
      TrainStatus train = store().GetTrainStatus(slot);
      train.EntryGranted = 1;
      train.HeadEventTime = store().SimClock;
      store().UpdateTrainStatus(slot, train);
      ++answeredEntries;
    }
    // Block permit requests: granted as asked.
    for (; permitRequests_ < dialogs.PermitRequests.size(); ++permitRequests_) {
      PermitRequestForm form(store(), dialogs.PermitRequests[permitRequests_], 1);
      const PermitRequestForm::Fields fields = form.SetupWindow();
      if (form.Authorize(fields.GrantedFrom, fields.GrantedTo) == PermitRequestForm::Answer::Close) ++grantedPermits;
      form.Destroy();
    }
    // A crew out of time: a relief crew to where the train stands, there in ten minutes.
    const int slots = std::min(+store().GetCountData().Words[kCountRunningTrains], kMaxTrainStatus);
    for (int slot = 0; slot < slots; ++slot) {
      const TrainStatus train = store().GetTrainStatus(slot);
      if (!OnTerritory(train) || train.Reason != StopReason::CrewTimeExpired || train.State != TrainState::Stopped)
        continue;
      dialogs.CrewDialogAction = [this](int s) {
        TrainStatus t = store().GetTrainStatus(s);
        t.CrewChangeLocation = t.HeadBlock;
        t.CrewReadyTime = store().SimClock + 600;
        store().UpdateTrainStatus(s, t);
      };
      dialogs.CrewCallResults.push_back(1);
      store().Run.PopupTrains[0] = slot;
      engine.SetStopStatus();  // as the pop-up menu does
      engine.CmTrainChangeCrew(train_menu::kChangeCrew);
      dialogs.CrewDialogAction = nullptr;
      crewExpired.insert(slot);
    }
  }

  // What the minute shows.
  void Watch() {
    const CrossStatus diamond = store().GetCrossStatus(0);
    crossing = crossing || occupancy::IsOccupied(diamond.Occupancy[1]);
    for (int i = 0; i < kMaxPermitStatus && !permitInForce; ++i)
      permitInForce = store().GetPermitStatus(i).InUse == 1 && store().GetPermitStatus(i).State == kPermitActive;
    for (int b = 0; b < store().GetCountData().Words[kCountBlocks] && !slowInForce; ++b)
      slowInForce =
          store().GetBlockStatus(b).SlowSpeeds[0][0] != -1 || store().GetBlockStatus(b).SlowSpeeds[1][0] != -1;
    const int slots = std::min(+store().GetCountData().Words[kCountRunningTrains], kMaxTrainStatus);
    for (int slot = 0; slot < slots; ++slot) {
      const TrainStatus train = store().GetTrainStatus(slot);
      const std::string id = FieldText(train.TrainId);
      if (train.InUse != 1) continue;
      if (train.State == TrainState::Became) became.insert(id);
      if (OnTerritory(train)) {
        entered.insert(slot);
        if (leftOnce.count(slot) != 0) secondEntries.insert(id);
        if (train.State == TrainState::Stopped && train.Reason == StopReason::LocalWork) working.insert(slot);
        if (train.State == TrainState::Stopped &&
            (train.Reason == StopReason::DetectorAlarm || train.Reason == StopReason::DetectorProblem))
          detectorStops.insert(id);
        if (crewExpired.count(slot) != 0 && train.Reason != StopReason::CrewTimeExpired &&
            train.Reason != StopReason::CrewChange && train.CrewExpiry > store().SimClock + 11 * 3600)
          crewChanged.insert(id);
      } else if (entered.count(slot) != 0 && train.State == TrainState::Scheduled) {
        leftOnce.insert(slot);
      }
      if (working.count(slot) != 0 && train.LocalWorkIndex > 0) workDone.insert(id);
    }
  }

  Engine engine{store()};
  MessageInterfaceService service{engine};
  size_t entryRequests_ = 0, permitRequests_ = 0;
  int answeredEntries = 0, grantedPermits = 0;
  bool crossing = false, permitInForce = false, slowInForce = false;
  std::set<int> entered, leftOnce, working, crewExpired;
  std::set<std::string> became, secondEntries, workDone, detectorStops, crewChanged;
  // Random draws reseed from the wall clock: a clock that moves on with every look gives a day that is the
  // same on every run and still varied.
  PinnedWallClock wall_{1000000, PinnedWallClock::Reading::Ticking};
};

TEST_F(DemonstrationDayTest, AWeekdayShowsEverythingTheTerritoryHolds) {
  RunControl control(engine);
  ASSERT_TRUE(control.StartSimulation(kMonday, 300, StartRecord(300)));
  DemoDispatcher dispatcher(store(), engine);
  // Monday 05:00 to Tuesday 03:00: every train of Monday has come and gone, none of Tuesday's has come yet.
  const int32_t end = 2 * 86400 + 3 * 3600;
  while (store().SimClock < end) {
    // An internal error stops the run: its report is the failure.
    ASSERT_EQ(store().Run.SimStopped, 0) << (messages.Calls.empty() ? "" : messages.Calls.back().Text);
    engine.Tick();
    dispatcher.Dispatch();
    if (store().SimClock % 60 == 0) {
      Answer();
      Watch();
    }
  }

  for (const MessageCall& call : messages.Calls) ASSERT_NE(call.Caption, "Internal Error Trap") << call.Text;
  EXPECT_TRUE(crossing) << "a crossing railway train over the diamond";
  EXPECT_FALSE(workDone.empty()) << "local work in the mill's work area";
  EXPECT_EQ(secondEntries, (std::set<std::string>{"501"})) << "the local's second entry";
  EXPECT_GE(answeredEntries, 1) << "a train asking to come out of the yard";
  EXPECT_FALSE(detectorStops.empty()) << "a wayside detector report";
  const PerformStatus perform = store().GetPerformStatus();
  EXPECT_GT(perform.LostTime, 0);
  EXPECT_GT(perform.LateDepartures, 0);
  EXPECT_FALSE(crewChanged.empty()) << "a relief crew";
  EXPECT_EQ(grantedPermits, 1);
  EXPECT_TRUE(permitInForce);
  EXPECT_TRUE(slowInForce);
  EXPECT_EQ(became, (std::set<std::string>{"131"}));
  EXPECT_GE(entered.size(), 35u);
  // Every train that came has gone.
  EXPECT_EQ(perform.Trains, 0);
  for (const int slot : entered) {
    const TrainStatus train = store().GetTrainStatus(slot);
    EXPECT_TRUE(train.State == TrainState::Gone || train.State == TrainState::Became)
        << FieldText(train.TrainId) << " state " << +train.State << " in block " << train.HeadBlock;
  }
}

// Freight 305 stands in 2T05, beside the passing siding, its crew out of time, with the route it was given
// on through S2 into 2T06 cleared from 2T05R. The dispatcher takes that route back at 2T05R; once its running
// time is over S2 throws for the siding, and the train behind (in 2T04) passes through the siding to 2T06.
TEST_F(DemonstrationDayTest, AStoppedEastboundTrainIsPassedThroughTheSiding) {
  store().InitSimulationStatus();
  demo::StartRunAt(store(), kMonday * 86400 + 9 * 3600);
  const auto block = [&](const char* name) {
    for (int b = 0; b < store().GetCountData().Words[kCountBlocks]; ++b)
      if (FieldText(store().GetBlockData(b).Name) == name) return b;
    return -1;
  };
  const auto device = [&](int count, auto name, const char* wanted, int base) {
    for (int i = 0; i < store().GetCountData().Words[count]; ++i)
      if (name(i) == wanted) return base + i;
    return -1;
  };
  const auto signal = [&](const char* name) {
    return device(
        kCountSignals, [&](int i) { return FieldText(store().GetSignalData(i).Name); }, name, 3000);
  };
  const auto switchNamed = [&](const char* name) {
    return device(
        kCountSwitches, [&](int i) { return FieldText(store().GetSwitchData(i).Name); }, name, 2000);
  };
  const auto stand = [&](int slot, int at, const char* id) {
    TrainStatus train = store().GetTrainStatus(slot);
    train.InUse = 1;
    SetFieldText(train.TrainId, id);
    train.State = TrainState::Stopped;
    train.Reason = StopReason::CrewTimeExpired;
    train.HeadBlock = train.RearBlock = static_cast<int16_t>(at);
    train.HeadDirection = 1;
    store().UpdateTrainStatus(slot, train, 1);
    BlockStatus status = store().GetBlockStatus(at);
    status.Occupancy = occupancy::kOccupiedRight;
    status.Trains[0] = static_cast<uint16_t>(slot);
    store().UpdateBlockStatus(at, status);
  };
  const int t04 = block("2T04"), t05 = block("2T05"), t06 = block("2T06"), siding = block("AS");
  const int s1 = switchNamed("S1"), s2 = switchNamed("S2");
  const int t05r = signal("2T05R"), t04r = signal("2T04R"), asr = signal("ASR");
  ASSERT_GE(t05r, 0) << "2T05's right-end signal";
  ASSERT_GE(t04r, 0);
  ASSERT_GE(asr, 0);
  ASSERT_EQ(+store().GetBlockData(t05).RightSignal, t05r - 3000);

  stand(0, t05, "305");
  ASSERT_EQ(engine.ClearSignal(t05r, 0, demo::kSource), 1);
  ASSERT_EQ(+store().GetSwitchStatus(s2 - 2000).Occupancy, occupancy::kClearedRight);
  ASSERT_EQ(+store().GetBlockStatus(t06).Occupancy, occupancy::kClearedRight);
  EXPECT_EQ(engine.ThrowSwitch(s2, 0, 0, demo::kSource), 0) << "a route is cleared over S2";

  // The cancel: with 305 in front of the signal, the route runs time for five minutes, then is released.
  EXPECT_EQ(engine.ClearSignal(t05r, 0, demo::kSource), 1);
  EXPECT_EQ(+store().GetSignalStatus(t05r - 3000).Aspect, 5);
  store().SimClock += 300;
  engine.ExpireRunningTimes();
  EXPECT_EQ(+store().GetSwitchStatus(s2 - 2000).Occupancy, 0);
  EXPECT_EQ(+store().GetBlockStatus(t06).Occupancy, 0);

  // 109 behind it in 2T04: into the siding and out through S2 onto 2T06, ahead of 305.
  stand(1, t04, "109");
  EXPECT_EQ(engine.ThrowSwitch(s1, 0, 0, demo::kSource), 1);
  EXPECT_EQ(engine.ThrowSwitch(s2, 0, 0, demo::kSource), 1);
  EXPECT_EQ(engine.ClearSignal(t04r, 0, demo::kSource), 1);
  EXPECT_EQ(+store().GetBlockStatus(siding).Occupancy, occupancy::kClearedRight);
  EXPECT_EQ(engine.ClearSignal(asr, 0, demo::kSource), 1);
  EXPECT_EQ(+store().GetSwitchStatus(s2 - 2000).Occupancy, occupancy::kClearedRight);
  EXPECT_EQ(+store().GetBlockStatus(t06).Occupancy, occupancy::kClearedRight);
  EXPECT_EQ(+store().GetBlockStatus(t05).Occupancy, occupancy::kOccupiedRight) << "305 stays where it stands";
  for (const MessageCall& call : messages.Calls) EXPECT_NE(call.Caption, "Internal Error Trap") << call.Text;
}

// Every signal, on an empty territory with the switches set for one of its routes, clears and cancels: no
// signal stands where its route would run off the territory.
TEST_F(DemonstrationDayTest, EverySignalClearsAndCancelsWithItsRouteFree) {
  store().InitSimulationStatus();
  DemoDispatcher planner(store(), engine);
  int signals = 0;
  for (int s = 0; s < store().GetCountData().Words[kCountSignals]; ++s) {
    const SignalData data = store().GetSignalData(s);
    if (data.InUse != 1) continue;
    ++signals;
    SCOPED_TRACE(FieldText(data.Name));
    const int direction = data.TrackCode == 20 || data.TrackCode == 22 ? 1 : 0;
    const std::vector<demo::Step> way = planner.Plan(data.Block, direction, [&](int block) {
      const BlockData b = store().GetBlockData(block);
      return direction == 1 ? b.RightSignal >= 0 || b.RightLocation[0] != 0
                            : b.LeftSignal >= 0 || b.LeftLocation[0] != 0;
    });
    ASSERT_FALSE(way.empty()) << "the route runs off the territory";
    ASSERT_TRUE(planner.LineUp(way, 1));
    EXPECT_EQ(engine.ClearSignal(3000 + s, 0, demo::kSource), 1);
    EXPECT_EQ(+store().GetSignalStatus(s).Aspect, direction == 1 ? 1 : 2);
    EXPECT_EQ(+store().GetBlockStatus(way.back().Device).Occupancy, direction == 1 ? 1 : 2);
    EXPECT_EQ(engine.ClearSignal(3000 + s, 0, demo::kSource), 1);
    EXPECT_EQ(+store().GetSignalStatus(s).Aspect, 5);
    for (const demo::Step& step : way) {
      if (step.Device >= 2000) continue;
      EXPECT_EQ(+store().GetBlockStatus(step.Device).Occupancy, 0) << step.Device;
    }
  }
  EXPECT_GE(signals, 50);
  for (const MessageCall& call : messages.Calls) EXPECT_NE(call.Caption, "Internal Error Trap") << call.Text;
}

}  // namespace
