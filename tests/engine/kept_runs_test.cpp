// Kept runs of a dispatcher at work. Each run starts from a territory kept in the repository (a copy of the
// demonstration territory: this test never reads the one the build writes), pins the wall clock its random
// draws reseed from, and drives the engine through the entry points the layout window, its pop-up menus and
// the request windows call: switches thrown by a click and by lining up routes, entrance-exit routes, stack
// commands added, carried out and deleted, fleeting, Stop Now, Stop in Block given and taken back, Start
// Movement, Clear Block Ahead, reverse, passing a red signal, coupling and splitting, merging ahead and behind, crew
// calls and changes, trains let out of the yard, block permits requested and granted, the slow order of the day,
// random switch and signal failures with their maintainers, and a signal taken back in front of a
// train with its running time. Beside that script run errands (the junction's switch clicked two hundred times, a route
// cancelled short of the route beyond it, a moving train turned and turned back, relief crews called to the block where
// relief takes fifteen minutes) and the late morning's work around the siding's permit (put off, authorized from
// the active permit list, held back by a route into the siding, two stack commands over the siding's switch).
// Leave to pass a red signal is given before a turn and before a coupling, a switch of a fleeted route is
// clicked, and a fleet is taken back by a click on its signal. Each step of a script waits for a moment the run offers
// (a train waiting at a signal, a train standing behind another) and must find one. The run's state after each
// step and every half hour of its clock must be the kept one byte for byte: a change to any of those operations that
// alters the run fails it, naming the first checkpoint and record that differ. A second run is saved half-way,
// reopened and run on: it must pass the same checkpoints.
//
// The run includes refusals (a signal that will not clear, a route refused), and the marks they leave on the
// devices are part of the kept states: a deliberate change to how a refusal marks a device means regenerating
// them as below.
//
// The kept territory and states were written by an earlier build. To regenerate them after a deliberate
// change of behaviour (say why in the commit):
//   CORVANE_WRITE_RECORDING=$PWD/tests/engine/data build/tests/engine/engine_tests
//     --gtest_filter='KeptRunTest.DISABLED_WriteTheKeptRun' --gtest_also_run_disabled_tests
// which writes kept_runs.trk (the demonstration territory as the build now makes it) and
// dispatcher_run.states. To keep the territory and regenerate only the states (as after a change to how a
// refusal marks a device), set CORVANE_KEEP_TERRITORY=1 as well. The CTC kept run (tests/interface) works
// the same territory: regenerate its states too when the territory changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine.h"
#include "engine/permit_request.h"
#include "engine/run_control.h"
#include "engine/train_commands.h"
#include "store/device_numbers.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/playback_recorder.h"
#include "store/status_codes.h"
#include "store/stop_status.h"
#include "store/track_codes.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/support/device_names.h"
#include "tests/support/kept_state.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

using demo::DemoDispatcher;
using demo::OnTerritory;

const std::filesystem::path kData = CORVANE_TEST_DATA;
constexpr int kMonday = 1;
constexpr int kStartMinute = 300;                    // 05:00, the territory's morning start time
constexpr int32_t kEnd = 86400 + 14 * 3600;          // Monday 14:00: the block permit has been and gone
constexpr int32_t kSaveAt = 86400 + 8 * 3600;        // where the second run is saved and reopened
constexpr std::time_t kWallClockStart = 1773000000;  // a Sunday in March 2026, UTC

// One step of the dispatcher's script: it acts when the run offers its moment, and says so.
struct Step {
  const char* Name;
  std::function<bool()> Act;
  int32_t DoneAt = -1;
};

// Steps taken one after the other; the run works several such scripts side by side.
struct Sequence {
  std::vector<Step> Steps;
  size_t Next = 0;
};

class KeptRunTest : public StoreFixture {
 protected:
  // The wall clock the random draws reseed from keeps pace with the run's clock: the draws are the same on
  // every machine, and the same whether or not the run was saved and reopened on the way.
  KeptRunTest() { clockStore_ = &store(); }

  // The run's settings: every random event and request the territory offers is on.
  void Settings() {
    OptionData options = store().GetOptionData();
    options.HelpMessagesOn = 1;
    options.SlowOrdersActive = 1;
    options.BlockPermitsActive = 1;
    options.PermissionToEnterActive = 1;
    options.YardCapacityLimitActive = 1;
    options.CrewExpirationActive = 1;
    store().UpdateOptionData(options);
    RandomData random = territory::DemonstrationRandomData(store().GetRandomData());
    // Different rates, so that a click drawing against the other device's rate changes the run.
    random.SwitchFailuresPer1000 = 60;
    random.SignalFailuresPer1000 = 30;
    random.MaintainerRepairMinutes = 20;
    random.MaintainerVariationPercent = 50;
    store().UpdateRandomData(random);
  }

  // Opens a copy of the kept territory in the test's folder (a track file writes its comments file beside
  // itself when it is read, and a saved run looks for its track file beside itself).
  void Open(const std::filesystem::path& kept) {
    const std::filesystem::path track = folder() / "kept_runs.trk";
    if (kept != track) std::filesystem::copy_file(kept, track, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(TrackFile(store()).Load(track.string(), -1), 0);
    Settings();
    RunControl control(engine);
    int record = -1;
    for (int i = 0; i < kMaxStartTimes && record < 0; ++i)
      if (store().GetStartTime(i).InUse == 1 && store().GetStartTime(i).Word1 == kStartMinute) record = i;
    ASSERT_GE(record, 0);
    SetFieldText(store().TrackFilePath, track.string());  // as File > Open does
    ASSERT_TRUE(control.StartSimulation(kMonday, kStartMinute, record));
    store().Run.SimStopped = 0;
    store().Run.SimPaused = 0;
  }

  // ---- devices by their names, as the dispatcher knows them
  int Signal(const std::string& name) { return device_names::Signal(store(), name); }
  int Switch(const std::string& name) { return device_names::Switch(store(), name); }

  // ---- what the dispatcher looks at
  std::vector<int> Trains() {
    std::vector<int> slots;
    const int running = std::clamp(+store().GetCountData().Words[kCountRunningTrains], 0, kMaxTrainStatus);
    for (int slot = store().NextLiveTrainSlot(-1); slot >= 0 && slot < running;
         slot = store().NextLiveTrainSlot(slot)) {
      const TrainStatus& train = store().TrainStatusRef(slot);
      if (OnTerritory(train) && train.MergePrevious == -1) slots.push_back(slot);
    }
    return slots;
  }
  const TrainStatus& Train(int slot) { return store().TrainStatusRef(slot); }
  bool Moving(int slot) { return Train(slot).State == TrainState::Moving && Train(slot).Speed > 0; }
  bool StandingFor(int slot, uint8_t reason) {
    return Train(slot).State == TrainState::Stopped && Train(slot).Reason == reason;
  }
  // A crew whose time runs out within two hours: left to run out, for the relief that follows.
  bool CrewNearlyOut(int slot) {
    return Train(slot).CrewExpiry != -1 && Train(slot).CrewExpiry < store().SimClock + 7200;
  }
  bool Busy(int slot) {
    for (const int used : used_)
      if (used == slot) return true;
    return false;
  }
  // The blocks of a train's way out beyond its head block.
  std::vector<int> BlocksAhead(int slot) {
    std::vector<int> blocks;
    const std::vector<demo::Step> way = dispatcher.WayOut(Train(slot));
    for (size_t i = 1; i < way.size(); ++i)
      if (device::IsBlock(way[i].Device) && store().GetBlockData(way[i].Device).PassThrough != 1)
        blocks.push_back(way[i].Device);
    return blocks;
  }
  // The first signal beyond the train's head block on its way out, in its direction: a route's exit.
  int ExitSignal(int slot) {
    const int direction = Train(slot).HeadDirection == 1 ? 1 : 0;
    for (const int block : BlocksAhead(slot)) {
      const BlockData& data = store().BlockDataRef(block);
      const int signal = direction == 1 ? data.RightSignal : data.LeftSignal;
      if (signal >= 0) return signal;
    }
    return -1;
  }
  // True when a train stands in a block, head or rear.
  bool InBlock(int block, int slot) {
    // Read by value: the packed record's train words need not be aligned.
    const BlockStatus& status = store().BlockStatusRef(block);
    for (size_t i = 0; i < std::extent_v<decltype(BlockStatus::Trains)>; ++i)
      if (status.Trains[i] == slot) return true;
    return false;
  }
  // The train standing in the next block of a train's trace, in the same direction, or -1.
  int TrainStandingAhead(int slot) {
    const TrainStatus& train = Train(slot);
    DevicePath path;
    engine.TraceDevicePath(train.HeadDirection == 1 ? 1 : 0, train.HeadBlock, path);
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int device = path.Ids[i];
      if (!device::IsBlock(device)) continue;
      if (store().GetBlockData(device).PassThrough == 1) continue;
      for (const int other : Trains())
        if (other != slot && InBlock(device, other) && Train(other).HeadDirection == train.HeadDirection &&
            Train(other).State == TrainState::Stopped && Train(other).Speed == 0)
          return other;
      return -1;
    }
    return -1;
  }

  // A train whose head block has a signalled block behind it, where a train following it waits.
  bool SignalBehind(int slot) {
    const TrainStatus& train = Train(slot);
    const int direction = train.HeadDirection == 1 ? 1 : 0;
    DevicePath path;
    engine.TraceDevicePath(1 - direction, train.HeadBlock, path);
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int device = path.Ids[i];
      if (!device::IsBlock(device) || store().GetBlockData(device).PassThrough == 1) continue;
      const BlockData& data = store().BlockDataRef(device);
      return (direction == 1 ? data.RightSignal : data.LeftSignal) >= 0;
    }
    return false;
  }

  // ---- what the dispatcher does, as the layout window and its pop-up menu do it
  void Command(int base, int slot) {
    store().Run.PopupTrains[0] = slot;
    StopStatusGuard hold(store());  // the clock holds until the command is done
    ASSERT_TRUE(engine.TrainCommand(base));
  }

  // The requests the engine put before the dispatcher since the last look: trains let out of the yard now,
  // permits granted as asked, relief crews for crews out of time.
  void Answer() {
    for (; entryRequests_ < dialogs.EntryDialogs.size(); ++entryRequests_) {
      const int slot = dialogs.EntryDialogs[entryRequests_].first;
      TrainStatus train = store().GetTrainStatus(slot);
      // The entry window's "Authorized" with the time it proposes, now, and the window gone.
      if (train.InUse != 1) continue;
      train.HeadEventTime = store().SimClock;
      train.EntryGranted = 1;
      train.EntryDialogOpen = 0;
      store().UpdateTrainStatus(slot, train);
      ++answeredEntries;
    }
    // Ten minutes after putting the permit's request off, the dispatcher authorizes it from the active permit
    // list, which puts the request before him again.
    if (putAside_ >= 0 && !listAuthorized_ && store().SimClock >= putAsideAt_ + 600) {
      listAuthorized_ = true;
      engine.AuthorizeBlockPermit(putAside_, 0);
    }
    for (; permitRequests_ < dialogs.PermitRequests.size(); ++permitRequests_) {
      const int slot = dialogs.PermitRequests[permitRequests_];
      const std::shared_ptr<PermitRequestForm> form = engine.PermitRequestDialog(slot);
      if (form == nullptr) continue;
      if (putAside_ < 0) {
        // The first request is put off with the window's Cancel: asked again for an hour later.
        form->SetupWindow();
        form->RequestLater();
        putAside_ = slot;
        putAsideAt_ = store().SimClock;
        continue;
      }
      const PermitRequestForm::Fields fields = form->SetupWindow();
      // As the window does: an answered request closes the window and stays with the engine until the permit
      // starts.
      if (form->Authorize(fields.GrantedFrom, fields.GrantedTo) == PermitRequestForm::Answer::Close) ++grantedPermits;
    }
    for (const int slot : Trains()) {
      if (!StandingFor(slot, StopReason::CrewTimeExpired) || Train(slot).CrewChangeOrdered == 1) continue;
      CallCrew(slot, Train(slot).HeadBlock, 600);
      ++reliefCrews;
    }
  }

  void CallCrew(int slot, int location, int32_t inSeconds) {
    dialogs.CrewDialogAction = [this, location, inSeconds](int s) {
      TrainStatus t = store().GetTrainStatus(s);
      t.CrewChangeLocation = static_cast<int16_t>(location);
      t.CrewReadyTime = store().SimClock + inSeconds;
      store().UpdateTrainStatus(s, t);
    };
    dialogs.CrewCallResults.push_back(1);
    Command(train_menu::kChangeCrew, slot);
    dialogs.CrewDialogAction = nullptr;
  }

  // A train taken by a step of the script, left alone by the others.
  int Take(int slot) {
    used_.push_back(slot);
    return slot;
  }

  // A moving train with a signalled block behind it stopped with Stop Now: the leader a follower will run up
  // behind.
  bool StopALeader() {
    for (const int slot : Trains()) {
      if (!Moving(slot) || Busy(slot) || BlocksAhead(slot).size() < 4 || !SignalBehind(slot)) continue;
      Command(train_menu::kStopNow, Take(slot));
      leader_ = slot;
      leaderStoppedAt_ = store().SimClock;
      return Train(slot).DispatcherStop == 1;
    }
    return false;
  }
  // A train waiting at the signal behind the standing leader, or -1. A leader that no train has come up
  // behind in an hour is sent on, and another stopped in its place.
  int Follower() {
    if (StandingFor(leader_, StopReason::DispatcherRequest))
      for (const int slot : Trains())
        if (slot != leader_ && !CrewNearlyOut(slot) && demo::SignalAtStopAhead(store(), Train(slot)) >= 0 &&
            TrainStandingAhead(slot) == leader_)
          return slot;
    if (store().SimClock >= leaderStoppedAt_ + 3600) {
      if (StandingFor(leader_, StopReason::DispatcherRequest)) Command(train_menu::kStartMovement, leader_);
      StopALeader();
    }
    return -1;
  }

  // The direction a signal governs.
  int Governs(int signal) { return track::SignalDirection(store().GetSignalStatus(signal).TrackCode); }
  // The first switch of a signal's route, up to the block of the next signal; -1 when none.
  int RouteSwitch(int signal) {
    const int direction = Governs(signal);
    DevicePath path;
    engine.TraceDevicePath(direction, store().GetSignalData(signal).Block, path);
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int device = path.Ids[i];
      if (device::IsSwitch(device)) return device::SwitchIndex(device);
      if (device::IsBlock(device)) {
        const BlockData& data = store().BlockDataRef(device);
        if ((direction == 1 ? data.RightSignal : data.LeftSignal) >= 0) return -1;
      }
    }
    return -1;
  }
  // The next signal a signal's route leads to over the switches as they lie; -1 when none.
  int NextSignalAlong(int signal) {
    const int direction = Governs(signal);
    DevicePath path;
    engine.TraceDevicePath(direction, store().GetSignalData(signal).Block, path);
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      if (!device::IsBlock(path.Ids[i])) continue;
      const BlockData& data = store().BlockDataRef(path.Ids[i]);
      const int far = direction == 1 ? data.RightSignal : data.LeftSignal;
      if (data.PassThrough != 1 && far >= 0) return far;
    }
    return -1;
  }
  // The first block of a signal's route.
  int FirstBlockOfRoute(int signal) {
    DevicePath path;
    engine.TraceDevicePath(Governs(signal), store().GetSignalData(signal).Block, path);
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i)
      if (device::IsBlock(path.Ids[i]) && store().GetBlockData(path.Ids[i]).PassThrough != 1) return path.Ids[i];
    return -1;
  }
  // A click on a signal: clears it at stop, cancels it when cleared. True when it shows a clear aspect after.
  bool Click(int signal) {
    engine.ClearSignal(device::SignalNumber(signal), 0, kScreenRequest);
    return store().GetSignalStatus(signal).Aspect != aspect::kStop;
  }
  int StackCommandsAt(int entrance) {
    int commands = 0;
    for (int i = 0; i < kMaxStack; ++i)
      if (store().GetStackData(i).InUse == 1 && store().GetStackData(i).EntranceSignal == entrance) ++commands;
    return commands;
  }
  // The permit of the day, once authorized and waiting for its start; -1 before.
  int PendingPermit() {
    for (int i = 0; i < kMaxPermitStatus; ++i)
      if (store().GetPermitStatus(i).InUse == 1 && store().GetPermitStatus(i).State == kPermitPending) return i;
    return -1;
  }
  std::string TypeOf(int slot) {
    const int type = Train(slot).Type;
    return type < kMaxTrainTypes ? FieldText(store().GetTrainType(type).Name) : std::string();
  }

  // A relief crew called for a moving train of a kind to a block on its way where relief takes its minutes, ready
  // in half an hour: the train is there before the crew and its relief minutes are over.
  bool CallReliefWithMinutes(const std::string& kind, int& taken) {
    for (const int slot : Trains()) {
      if (!Moving(slot) || Busy(slot) || TypeOf(slot) != kind || Train(slot).CrewChangeLocation != -1 ||
          CrewNearlyOut(slot))
        continue;
      const std::vector<int> ahead = BlocksAhead(slot);
      for (size_t i = 1; i < ahead.size(); ++i) {
        if (store().GetBlockData(ahead[i]).CrewReliefMinutes == 0) continue;
        CallCrew(Take(slot), ahead[i], 1800);
        taken = slot;
        return Train(slot).CrewChangeLocation == ahead[i];
      }
    }
    return false;
  }
  bool Relieved(int slot) {
    return slot >= 0 && Train(slot).CrewChangeLocation == -1 && Train(slot).CrewChangeOrdered == 0;
  }

  // The script: each step in turn waits for its moment.
  std::vector<Step> Script() {
    std::vector<Step> steps;
    // A click on a switch no route holds, and a click back.
    steps.push_back({"a switch thrown by a click and back", [this] {
                       for (int i = 0; i < store().GetCountData().Words[kCountSwitches]; ++i) {
                         const int before = store().GetSwitchStatus(i).Position;
                         if (engine.ThrowSwitch(device::SwitchNumber(i), 0, 0, kScreenRequest) != 1) continue;
                         EXPECT_NE(+store().GetSwitchStatus(i).Position, before);
                         return engine.ThrowSwitch(device::SwitchNumber(i), 0, 0, kScreenRequest) == 1;
                       }
                       return false;
                     }});
    // Entrance-exit: the signal in front of a waiting train to the next signal on its way.
    steps.push_back({"an entrance-exit route", [this] {
                       for (const int slot : Trains()) {
                         const int entrance = demo::SignalAtStopAhead(store(), Train(slot));
                         const int exit = ExitSignal(slot);
                         if (entrance < 0 || exit < 0 || Busy(slot)) continue;
                         if (engine.CreateRoute(entrance, exit) == 1 &&
                             store().GetSignalStatus(entrance).Aspect != aspect::kStop)
                           return true;
                       }
                       return false;
                     }});
    steps.push_back({"a stack command", [this] {
                       for (const int slot : Trains()) {
                         const int entrance = demo::SignalAtStopAhead(store(), Train(slot));
                         const int exit = ExitSignal(slot);
                         if (entrance < 0 || exit < 0 || Busy(slot)) continue;
                         if (engine.AddStackCommand(entrance, exit) == 1) {
                           stacked_ = entrance;
                           return true;
                         }
                       }
                       return false;
                     }});
    steps.push_back({"the stack command carried out",
                     [this] { return store().GetSignalStatus(stacked_).Aspect != aspect::kStop; }});
    steps.push_back({"a stack command added and deleted from the signal's pop-up", [this] {
                       for (const int slot : Trains()) {
                         const int entrance = demo::SignalAtStopAhead(store(), Train(slot));
                         const int exit = ExitSignal(slot);
                         if (entrance < 0 || exit < 0 || Busy(slot)) continue;
                         if (engine.AddStackCommand(entrance, exit) != 1) continue;
                         store().Run.PopupSignal = device::SignalNumber(entrance);
                         engine.DeleteStackCommand(0);
                         for (int i = 0; i < kMaxStack; ++i)
                           if (store().GetStackData(i).InUse == 1 && store().GetStackData(i).EntranceSignal == entrance)
                             return false;
                         return true;
                       }
                       return false;
                     }});
    steps.push_back({"the block ahead of a waiting train cleared from its pop-up", [this] {
                       for (const int slot : Trains()) {
                         if (demo::SignalAtStopAhead(store(), Train(slot)) < 0 || Busy(slot)) continue;
                         Command(train_menu::kClearBlockAhead, slot);
                         return true;
                       }
                       return false;
                     }});
    steps.push_back({"a train's schedule, status and OS report looked at", [this] {
                       for (const int slot : Trains()) {
                         if (!Moving(slot)) continue;
                         Command(train_menu::kProperties, slot);
                         Command(train_menu::kStatus, slot);
                         Command(train_menu::kOS, slot);
                         return true;
                       }
                       return false;
                     }});
    steps.push_back({"Stop in Block given and taken back", [this] {
                       for (const int slot : Trains()) {
                         const std::vector<int> ahead = BlocksAhead(slot);
                         if (!Moving(slot) || Busy(slot) || ahead.size() < 3) continue;
                         dialogs.StopResults.push_back(1000 + ahead[2]);
                         Command(train_menu::kStopInBlock, slot);
                         if (Train(slot).StopInBlock != ahead[2]) return false;
                         Command(train_menu::kClearStop, slot);
                         return Train(slot).StopInBlock == -1;
                       }
                       return false;
                     }});
    steps.push_back({"a signal fleeted", [this] {
                       for (const int slot : Trains()) {
                         const int signal = demo::SignalAtStopAhead(store(), Train(slot));
                         if (signal < 0 || Busy(slot) || RouteSwitch(signal) < 0) continue;
                         engine.FleetSignal(device::SignalNumber(signal), kScreenRequest);
                         if (store().GetSignalStatus(signal).Fleet != 0) {
                           fleeted_ = signal;
                           fleetedAt_ = store().SimClock;
                           return true;
                         }
                       }
                       return false;
                     }});
    // Once the train has gone over the switch and the route beyond is still its own, the switch lies free
    // but locked: a click on it is refused.
    steps.push_back({"a switch of the fleeted route clicked", [this] {
                       const int index = RouteSwitch(fleeted_);
                       if (store().GetSwitchStatus(index).Occupancy != occupancy::kFree) return false;
                       const int position = store().GetSwitchStatus(index).Position;
                       EXPECT_EQ(engine.ThrowSwitch(device::SwitchNumber(index), 0, 0, kScreenRequest), 0);
                       EXPECT_EQ(+store().GetSwitchStatus(index).Position, position);
                       EXPECT_NE(messages.Calls.back().Text.find("signal fleet request"), std::string::npos)
                           << messages.Calls.back().Text;
                       return true;
                     }});
    steps.push_back({"the fleet taken off after half an hour", [this] {
                       if (store().SimClock < fleetedAt_ + 1800) return false;
                       engine.FleetSignal(device::SignalNumber(fleeted_), kScreenRequest);
                       return store().GetSignalStatus(fleeted_).Fleet == 0;
                     }});
    // Stop in Block: a moving train told to stop in the second block of its way.
    steps.push_back({"Stop in Block", [this] {
                       for (const int slot : Trains()) {
                         const std::vector<int> ahead = BlocksAhead(slot);
                         if (!Moving(slot) || Busy(slot) || ahead.size() < 3) continue;
                         dialogs.StopResults.push_back(1000 + ahead[1]);
                         Command(train_menu::kStopInBlock, Take(slot));
                         stopInBlock_ = {slot, ahead[1]};
                         return Train(slot).StopInBlock == ahead[1];
                       }
                       return false;
                     }});
    steps.push_back({"the train stopped in the block reversed", [this] {
                       const auto [slot, block] = stopInBlock_;
                       if (!StandingFor(slot, StopReason::DispatcherRequest)) return false;
                       EXPECT_EQ(Train(slot).HeadBlock, block);
                       reversedFrom_ = Train(slot).HeadDirection;
                       Command(train_menu::kPassRedSignal, slot);
                       EXPECT_EQ(+Train(slot).PassRedPermission, 1);
                       Command(train_menu::kReverse, slot);
                       EXPECT_EQ(+Train(slot).PassRedPermission, 0) << "the leave was for the other way";
                       return Train(slot).HeadDirection != reversedFrom_;
                     }});
    steps.push_back({"reversed back and sent on", [this] {
                       const int slot = stopInBlock_.first;
                       Command(train_menu::kReverse, slot);
                       if (Train(slot).HeadDirection != reversedFrom_) return false;
                       Command(train_menu::kStartMovement, slot);
                       return Train(slot).State != TrainState::Stopped;
                     }});
    // A leader stopped with Stop Now until a follower waits behind it: the follower passes the red signal,
    // runs up behind the leader and couples to it; later the two part again and both go on.
    steps.push_back({"a leader stopped now", [this] { return StopALeader(); }});
    steps.push_back({"a follower passes the red signal behind it", [this] {
                       follower_ = Follower();
                       if (follower_ < 0) return false;
                       Command(train_menu::kPassRedSignal, Take(follower_));
                       return Train(follower_).PassRedPermission == 1;
                     }});
    steps.push_back({"the follower coupled to the leader", [this] {
                       const TrainStatus& follower = Train(follower_);
                       if (!InBlock(follower.HeadBlock, leader_) || follower.State != TrainState::Stopped ||
                           follower.Speed != 0)
                         return false;
                       // Leave to pass a red signal given again just before: the coupled train takes none with it.
                       Command(train_menu::kPassRedSignal, follower_);
                       EXPECT_EQ(+Train(follower_).PassRedPermission, 1);
                       Command(train_menu::kMerge, follower_);
                       EXPECT_EQ(+Train(follower_).PassRedPermission, 0);
                       return Train(follower_).State == TrainState::Merged;
                     }});
    steps.push_back({"the two split a quarter of an hour later", [this] {
                       if (!splitTime_) splitTime_ = store().SimClock + 900;
                       if (store().SimClock < splitTime_) return false;
                       dialogs.SplitResults.push_back(1000 + follower_);
                       Command(train_menu::kSplit, leader_);
                       return Train(follower_).State != TrainState::Merged;
                     }});
    steps.push_back({"the leader sent on", [this] {
                       Command(train_menu::kStartMovement, leader_);
                       return Train(leader_).State != TrainState::Stopped;
                     }});
    // Merge Ahead: a train waiting at a signal takes in the train standing in the block beyond.
    steps.push_back({"a second leader stopped now", [this] { return StopALeader(); }});
    steps.push_back({"the train behind merged ahead", [this] {
                       const int follower = Follower();
                       if (follower < 0) return false;
                       Command(train_menu::kMergeAhead, Take(follower));
                       return Train(follower).InUse == 0;
                     }});
    steps.push_back({"the merged train sent on", [this] {
                       Command(train_menu::kStartMovement, leader_);
                       return Train(leader_).State != TrainState::Stopped;
                     }});
    // Merge Behind: a stopped leader takes in the train waiting at the signal behind it.
    steps.push_back({"a third leader stopped now", [this] { return StopALeader(); }});
    steps.push_back({"the leader merged behind", [this] {
                       const int follower = Follower();
                       if (follower < 0) return false;
                       Command(train_menu::kMergeBehind, leader_);
                       return Train(follower).InUse == 0;
                     }});
    steps.push_back({"the train merged behind sent on", [this] {
                       Command(train_menu::kStartMovement, leader_);
                       return Train(leader_).State != TrainState::Stopped;
                     }});
    // Crews: a relief crew called to a block ahead of a moving train, and another train's crew change
    // moved to a block ahead.
    steps.push_back({"a relief crew called ahead", [this] {
                       for (const int slot : Trains()) {
                         const std::vector<int> ahead = BlocksAhead(slot);
                         if (!Moving(slot) || Busy(slot) || ahead.size() < 3 || CrewNearlyOut(slot)) continue;
                         CallCrew(Take(slot), ahead[1], 1200);
                         crewTrain_ = slot;
                         return Train(slot).CrewChangeLocation == ahead[1];
                       }
                       return false;
                     }});
    steps.push_back({"the crew changed", [this] {
                       return crewTrain_ >= 0 && Train(crewTrain_).CrewChangeLocation == -1 &&
                              Train(crewTrain_).CrewChangeOrdered == 0;
                     }});
    steps.push_back({"a crew change location moved", [this] {
                       for (const int slot : Trains()) {
                         const std::vector<int> ahead = BlocksAhead(slot);
                         if (!Moving(slot) || Busy(slot) || ahead.size() < 2) continue;
                         dialogs.CrewDialogAction = [this, block = ahead[0]](int s) {
                           TrainStatus t = store().GetTrainStatus(s);
                           t.CrewChangeLocation = static_cast<int16_t>(block);
                           t.CrewReadyTime = store().SimClock + 300;
                           store().UpdateTrainStatus(s, t);
                         };
                         dialogs.CrewChangeResults.push_back(1);
                         Command(train_menu::kNewCrewLocation, Take(slot));
                         dialogs.CrewDialogAction = nullptr;
                         return Train(slot).CrewChangeLocation == ahead[0];
                       }
                       return false;
                     }});
    // A signal cleared ahead of a moving train and taken back in front of it ("Yes" to the question): its
    // route is held for the running time, and given back five minutes later.
    steps.push_back({"a signal cancelled in front of an approaching train", [this] {
                       for (const int slot : Trains()) {
                         if (!Moving(slot) || Busy(slot) || BlocksAhead(slot).size() < 2) continue;
                         const TrainStatus& train = Train(slot);
                         const BlockData& head = store().BlockDataRef(train.HeadBlock);
                         const int signal = train.HeadDirection == 1 ? head.RightSignal : head.LeftSignal;
                         if (signal < 0 || store().GetSignalStatus(signal).Aspect != aspect::kStop ||
                             engine.ClearSignal(device::SignalNumber(signal), 0, kScreenRequest) != 1)
                           continue;
                         if (engine.ClearSignal(device::SignalNumber(signal), 0, kScreenRequest) != 1) return false;
                         Take(slot);
                         runningTimeSignal_ = signal;
                         return store().GetSignalStatus(signal).RunningTimeEnd ==
                                store().SimClock + kRunningTimeSeconds;
                       }
                       return false;
                     }});
    steps.push_back(
        {"the running time over", [this] { return store().GetSignalStatus(runningTimeSignal_).RunningTimeEnd == -1; }});
    return steps;
  }

  // Errands beside the script: a switch clicked again and again, a route cancelled short of the one
  // beyond it, a moving train turned twice, relief crews called to a block whose relief takes minutes.
  std::vector<Step> Errands() {
    std::vector<Step> steps;
    // The junction's switch (the branch's trains come hours later) clicked once a tick for half an hour: now
    // and then a click fails, and the next clicks try again until one works or a maintainer is called, so how
    // often clicks fail shows in the run.
    steps.push_back({"the junction switch clicked two hundred times", [this] {
                       engine.ThrowSwitch(device::SwitchNumber(Switch("J1")), 0, 0, kScreenRequest);
                       return ++clicks_ == 200;
                     }});
    steps.push_back({"the junction switch working and normal again", [this] {
                       const int index = Switch("J1");
                       if (store().GetSwitchStatus(index).FailureCount != -1) return false;
                       if (store().GetSwitchStatus(index).Position != 0)
                         engine.ThrowSwitch(device::SwitchNumber(index), 0, 0, kScreenRequest);
                       return store().GetSwitchStatus(index).Position == 0;
                     }});
    // Track 1's signals for eastward moves: its trains run west, so none approaches them. The route of the
    // farther signal is cleared first; cancelling the nearer one gives back its own route and no more.
    steps.push_back(
        {"a route cancelled short of the route beyond it", [this] {
           for (int n = 4; n < 10; ++n) {
             const int nearer = Signal("1T" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "R");
             const int farther = Signal("1T" + std::string(n + 1 < 10 ? "0" : "") + std::to_string(n + 1) + "R");
             if (!Click(farther)) continue;
             if (!Click(nearer)) {
               Click(farther);
               continue;
             }
             EXPECT_FALSE(Click(nearer));
             EXPECT_EQ(+store().GetBlockStatus(FirstBlockOfRoute(nearer)).Occupancy, occupancy::kFree);
             EXPECT_EQ(+store().GetBlockStatus(FirstBlockOfRoute(farther)).Occupancy, occupancy::kClearedRight);
             farther_ = farther;
             return store().GetSignalStatus(farther).Aspect != aspect::kStop;
           }
           return false;
         }});
    steps.push_back({"the route beyond cancelled", [this] { return !Click(farther_); }});
    // A fleet given and taken back by a click on its signal: the switches of its route are free again.
    steps.push_back({"a fleeted route cancelled by a click on its signal", [this] {
                       const int signal = Signal("1T06R");
                       engine.FleetSignal(device::SignalNumber(signal), kScreenRequest);
                       if (store().GetSignalStatus(signal).Fleet != 1) return false;
                       const int index = RouteSwitch(signal);
                       EXPECT_EQ(+store().GetSwitchStatus(index).FleetLocked, 1);
                       EXPECT_FALSE(Click(signal));
                       EXPECT_EQ(+store().GetSwitchStatus(index).FleetLocked, 0);
                       return store().GetSignalStatus(signal).Fleet == 0;
                     }});
    // A moving train with leave to pass a red signal told to reverse: the leave goes at once; the train stops,
    // turns and runs back; told again, it turns to its own way.
    steps.push_back({"a moving train told to reverse", [this] {
                       for (const int slot : Trains()) {
                         if (!Moving(slot) || Busy(slot) || BlocksAhead(slot).size() < 3) continue;
                         Command(train_menu::kPassRedSignal, slot);
                         Command(train_menu::kReverse, slot);
                         if (Train(slot).StopAndReverse != 1) continue;
                         EXPECT_EQ(+Train(slot).PassRedPermission, 0);
                         turned_ = Take(slot);
                         turnedFrom_ = Train(slot).HeadDirection;
                         return true;
                       }
                       return false;
                     }});
    steps.push_back({"the turned train running back, told to reverse again", [this] {
                       if (Train(turned_).HeadDirection == turnedFrom_ || !Moving(turned_)) return false;
                       Command(train_menu::kReverse, turned_);
                       return Train(turned_).StopAndReverse == 1;
                     }});
    steps.push_back({"the turned train on its own way again",
                     [this] { return Train(turned_).HeadDirection == turnedFrom_ && Moving(turned_); }});
    // At the station's block, a train that stops there and a train that runs through.
    steps.push_back({"a relief crew called for a passenger train",
                     [this] { return CallReliefWithMinutes("Passenger", reliefPassenger_); }});
    steps.push_back(
        {"a relief crew called for a freight", [this] { return CallReliefWithMinutes("Freight", reliefFreight_); }});
    steps.push_back({"both relieved", [this] { return Relieved(reliefPassenger_) && Relieved(reliefFreight_); }});
    return steps;
  }

  // The late morning around the siding's permit: a route into the siding holds its start back, and two stack
  // commands over the siding's switch wait, the second behind the first, while the siding is out of service.
  std::vector<Step> LateMorning() {
    std::vector<Step> steps;
    steps.push_back({"a route into the siding just before its permit starts", [this] {
                       const int slot = PendingPermit();
                       if (slot < 0 || store().SimClock < store().GetPermitStatus(slot).StartTime - 300) return false;
                       permitSlot_ = slot;
                       permitStart_ = store().GetPermitStatus(slot).StartTime;
                       return engine.CreateRoute(Signal("2T06L"), Signal("ASL")) == 1 &&
                              store().GetSignalStatus(Signal("2T06L")).Aspect != aspect::kStop;
                     }});
    steps.push_back({"the permit held back, and the route taken back", [this] {
                       if (store().SimClock < permitStart_ + 60) return false;
                       const PermitStatus permit = store().GetPermitStatus(permitSlot_);
                       EXPECT_EQ(+permit.State, kPermitPending);
                       EXPECT_EQ(+permit.StartTime, permitStart_ + 300);
                       EXPECT_FALSE(Click(Signal("2T06L")));
                       engine.ThrowSwitch(device::SwitchNumber(Switch("S2")), 0, 0, kScreenRequest);
                       return store().GetSwitchStatus(Switch("S2")).Position == 0;
                     }});
    steps.push_back({"two stack commands over the siding's switch while the siding is out of service", [this] {
                       if (store().GetPermitStatus(permitSlot_).State != kPermitActive) return false;
                       const int entrance = Signal("2T04R");
                       return engine.AddStackCommand(entrance, Signal("ASR")) == 1 &&
                              engine.AddStackCommand(entrance, NextSignalAlong(entrance)) == 1;
                     }});
    steps.push_back({"both commands still waiting after twenty minutes, and deleted", [this] {
                       if (!stackedAt_) stackedAt_ = store().SimClock + 1200;
                       if (store().SimClock < stackedAt_) return false;
                       const int entrance = Signal("2T04R");
                       EXPECT_EQ(StackCommandsAt(entrance), 2) << "the second command waits behind the first";
                       store().Run.PopupSignal = device::SignalNumber(entrance);
                       engine.DeleteStackCommand(0);
                       engine.DeleteStackCommand(0);
                       return StackCommandsAt(entrance) == 0;
                     }});
    return steps;
  }

  // Runs the script from where it stands up to `until`, the dispatcher lining up and clearing the way of
  // every train waiting at a signal after the script's step has had its look; the state is checked every
  // half hour.
  void RunUntil(int32_t until, kept_state::Checkpoints& checkpoints) {
    while (store().SimClock < until) {
      ASSERT_EQ(store().Run.SimStopped, 0) << (messages.Calls.empty() ? "" : messages.Calls.back().Text);
      // A device flashing for a refusal is the window's show and no part of a saved run: the dispatcher ends
      // the flash where the second run is saved, so that both runs go on alike.
      if (store().SimClock == kSaveAt) engine.EndFlash(false);
      engine.Tick();
      for (Sequence& script : scripts_) {
        if (script.Next == script.Steps.size() || !script.Steps[script.Next].Act()) continue;
        Step& step = script.Steps[script.Next++];
        step.DoneAt = store().SimClock;
        // What a step did is compared at once: a mark it set or took back may be gone by the next half hour.
        checkpoints.Check(store(), Engine::FormatClockTime(store().SimClock % 86400) + ", " + step.Name);
      }
      dispatcher.ClearForWaitingTrains();
      if (store().SimClock % 60 == 0) Answer();
      if (store().SimClock % 1800 == 0) checkpoints.Check(store(), Engine::FormatClockTime(store().SimClock % 86400));
    }
  }

  // The run from its start to its end, its states checked against (writing, collected into) the checkpoints.
  void RunStraightThrough(const std::filesystem::path& track, kept_state::Checkpoints& checkpoints) {
    ASSERT_NO_FATAL_FAILURE(Open(track));
    ASSERT_NO_FATAL_FAILURE(RunUntil(kEnd, checkpoints));
    ExpectTheWholeScript();
    checkpoints.Finish();
  }

  void ExpectTheWholeScript() {
    for (const Sequence& script : scripts_)
      for (const Step& step : script.Steps)
        EXPECT_GE(step.DoneAt, 0) << "the run never gave a moment for: " << step.Name;
    for (const MessageCall& call : messages.Calls) ASSERT_NE(call.Caption, "Internal Error Trap") << call.Text;
    EXPECT_GE(answeredEntries, 1) << "a train let out of the yard";
    EXPECT_EQ(grantedPermits, 1);
    EXPECT_TRUE(listAuthorized_) << "a permit authorized from the active permit list";
    EXPECT_GE(reliefCrews, 1) << "a crew out of time relieved";
  }

  static inline const Corvane3Data* clockStore_ = nullptr;
  PinnedWallClock wallClock_{
      PinnedWallClock::Following{[]() -> std::time_t { return kWallClockStart + clockStore_->SimClock; }}};
  Engine engine{store()};
  DemoDispatcher dispatcher{store(), engine};
  std::vector<Sequence> scripts_{{Script()}, {Errands()}, {LateMorning()}};
  std::vector<int> used_;
  int stacked_ = 0, fleeted_ = 0, leader_ = -1, follower_ = -1, crewTrain_ = -1, runningTimeSignal_ = -1;
  int clicks_ = 0, farther_ = -1, turned_ = -1, reliefPassenger_ = -1, reliefFreight_ = -1, permitSlot_ = -1;
  uint8_t turnedFrom_ = 0;
  int32_t permitStart_ = 0, stackedAt_ = 0, putAsideAt_ = 0;
  int putAside_ = -1;
  bool listAuthorized_ = false;
  int32_t fleetedAt_ = 0, splitTime_ = 0, leaderStoppedAt_ = 0;
  uint8_t reversedFrom_ = 0;
  std::pair<int, int> stopInBlock_{-1, -1};
  size_t entryRequests_ = 0, permitRequests_ = 0;
  int answeredEntries = 0, grantedPermits = 0, reliefCrews = 0;
};

// Writes the kept territory (unless CORVANE_KEEP_TERRITORY is set) and the dispatcher run's states into the
// folder named by CORVANE_WRITE_RECORDING.
TEST_F(KeptRunTest, DISABLED_WriteTheKeptRun) {
  const char* out = std::getenv("CORVANE_WRITE_RECORDING");
  ASSERT_NE(out, nullptr) << "name the folder to write in CORVANE_WRITE_RECORDING";
  const std::filesystem::path folder = out;
  if (std::getenv("CORVANE_KEEP_TERRITORY") == nullptr) {
    territory::BuildDemonstrationTerritory(store());
    ASSERT_EQ(TrackFile(store()).Write((folder / "kept_runs.trk").string(), 0), 0);
    std::filesystem::remove(folder / "kept_runs.txt");  // its comments, kept inside it
  }
  kept_state::Checkpoints checkpoints(folder / "dispatcher_run.states", true);
  RunStraightThrough(folder / "kept_runs.trk", checkpoints);
}

TEST_F(KeptRunTest, TheDispatchersRunPassesTheKeptStates) {
  kept_state::Checkpoints checkpoints(kData / "dispatcher_run.states", false);
  RunStraightThrough(kData / "kept_runs.trk", checkpoints);
}

// With the store's own recorder and no recording open, as the program runs, a train's step into the next block
// writes the train once rather than at each change; the run passes the same kept states.
TEST_F(KeptRunTest, TheDispatchersRunWithItsStepsWrittenOncePassesTheKeptStates) {
  store().SetPlaybackSink(&store().Recorder());
  kept_state::Checkpoints checkpoints(kData / "dispatcher_run.states", false);
  ASSERT_NO_FATAL_FAILURE(Open(kData / "kept_runs.trk"));
  ASSERT_TRUE(store().TrainWritesMerge());
  ASSERT_NO_FATAL_FAILURE(RunUntil(kEnd, checkpoints));
  ExpectTheWholeScript();
  checkpoints.Finish();
}

// Saved half-way and reopened (File > Open Saved Simulation), the run goes on as if it had never stopped.
TEST_F(KeptRunTest, SavedHalfWayAndReopenedTheRunPassesTheKeptStates) {
  kept_state::Checkpoints checkpoints(kData / "dispatcher_run.states", false);
  ASSERT_NO_FATAL_FAILURE(Open(kData / "kept_runs.trk"));
  ASSERT_NO_FATAL_FAILURE(RunUntil(kSaveAt, checkpoints));
  // File > Save Simulation As, then File > Open Saved Simulation and Start, as the main window's commands do.
  const std::string saved = (folder() / "half_way.ssm").string();
  shell.SaveFileAnswers.push_back(saved);
  FileCommands(store()).CmSaveSimulationAs();
  ASSERT_TRUE(std::filesystem::exists(saved));
  store().InitSimulationStatus();
  shell.OpenFileAnswers.push_back(saved);
  FileCommands(store()).CmOpenSavedSimulation();
  ASSERT_EQ(store().SimClock, kSaveAt);
  RunControl(engine).CmStart();
  ASSERT_EQ(store().Run.SimStopped, 0);
  ASSERT_NO_FATAL_FAILURE(RunUntil(kEnd, checkpoints));
  ExpectTheWholeScript();
  checkpoints.Finish();
}

// The packing of kept states gives back every byte.
TEST(KeptStatePacking, GivesBackEveryByte) {
  const std::vector<std::vector<unsigned char>> cases = {{},
                                                         {1},
                                                         std::vector<unsigned char>(100, 0),
                                                         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 5},
                                                         {7, 7, 7, 7, 7, 7, 7}};
  for (const auto& bytes : cases) EXPECT_EQ(kept_state::Unpack(kept_state::Pack(bytes)), bytes);
  EXPECT_TRUE(kept_state::Unpack({1, 0, 0}).empty()) << "a damaged packing gives nothing";
}

}  // namespace
