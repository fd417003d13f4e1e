// A run recorded on the demonstration territory, replayed into a fresh store loaded from the same track file,
// must end with the same run-time tables: anything the engine changes without the recorder seeing it, or that
// the replay applies differently, shows up here as the first differing record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "interface/interface_service.h"
#include "interface/xfer_msg.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/support/kept_state.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

constexpr int32_t kStart = 6 * 3600;
constexpr int kTicks = 3 * 360;  // three simulated hours at ten seconds a tick

// The signal at the end of the first main block of `way` in the train's direction: the exit of a stack
// command that clears the train's way out.
int ExitSignalOnTheWay(const Corvane3Data& s, const TrainStatus& train, const std::vector<demo::Step>& way) {
  for (size_t k = 1; k < way.size(); ++k) {
    if (!device::IsBlock(way[k].Device)) continue;
    const BlockData& data = s.BlockDataRef(way[k].Device);
    if (data.PassThrough != 1) return train.HeadDirection == 1 ? data.RightSignal : data.LeftSignal;
  }
  return -1;
}

// Compares two tables record by record and names the first record that differs.
template <class Record, class Get>
void ExpectSameTable(const char* table, int size, Get get) {
  for (int i = 0; i < size; ++i) {
    const auto [recorded, replayed] = get(i);
    static_assert(std::is_same_v<std::decay_t<decltype(recorded)>, Record>);
    if (std::memcmp(&recorded, &replayed, sizeof(Record)) != 0) {
      ADD_FAILURE() << table << " record " << i << " differs after replay";
      return;
    }
  }
}

void EnableAlert(Corvane3Data& s, int kind) {
  AlertData alerts = s.GetAlertData();
  alerts.Enabled[kind] = 1;
  s.UpdateAlertData(alerts);
}

// A store of its own for the replay, as a later program run would have.
struct ReplayStore {
  explicit ReplayStore(const std::filesystem::path& folder) {
    Store->SetMessageService(&Messages);
    Store->SetShellService(&Shell);
    Store->SetInterfaceService(&Interface);
    Store->SetDialogService(&Dialogs);
    Store->SetListService(&Lists);
    Store->SetPlaybackSink(&Playback);
    Store->SetDisplayService(&Display);
    SetFieldText(Store->ProgramFolder, kPathChars, folder.string());
  }
  ~ReplayStore() {
    if (Store->PlaybackIn) std::fclose(Store->PlaybackIn);
    Store->PlaybackIn = nullptr;
  }
  FakeMessageService Messages;
  FakeShellService Shell;
  FakeInterfaceService Interface;
  FakeDialogService Dialogs;
  FakeListService Lists;
  FakePlaybackSink Playback;
  FakeDisplayService Display;
  std::unique_ptr<Corvane3Data> Store = std::make_unique<Corvane3Data>();
};

// What a moment of a run shows, table by table: every run-time table the replay restores (the running
// performance record and the alert lines with them), each as a hash of its records.
struct Moment {
  std::vector<std::pair<std::string, size_t>> Tables;

  static Moment Of(const Corvane3Data& s) {
    Moment moment;
    const auto add = [&](const char* name, const void* bytes, size_t size) {
      moment.Tables.emplace_back(name, std::hash<std::string_view>{}({static_cast<const char*>(bytes), size}));
    };
    for (const kept_state::Table& table : kept_state::StateOf(s))
      add(table.Name, table.Bytes.data(), table.Bytes.size());
    const PerformStatus perform = s.GetPerformStatus();
    add("PerformStatus", &perform, sizeof perform);
    const int lines = std::clamp(+s.Run.AlertLinesUsed, 0, kAlertLines);
    add("AlertLines", s.Run.AlertLines.data(), sizeof s.Run.AlertLines[0] * static_cast<size_t>(lines));
    return moment;
  }
  // The tables that differ from the other moment's, by name.
  std::string Differences(const Moment& other) const {
    std::string names;
    for (size_t t = 0; t < Tables.size(); ++t)
      if (Tables[t] != other.Tables[t]) names += (names.empty() ? "" : ", ") + Tables[t].first;
    return names;
  }
};

class ReplayRegressionTest : public StoreFixture {
 public:
  Corvane3Data& Recording() { return store(); }
  // RecordRun with no dispatcher, `beforeTick` seeing the tick's number and the engine.
  std::string Record(int32_t start, int ticks, const std::function<void(int)>& afterTick,
                     const std::function<void(int, Engine&)>& beforeTick) {
    return RecordRun(
        start, ticks, afterTick, {}, [](demo::DemoDispatcher&, Engine&) {},
        [&](int i, demo::DemoDispatcher&, Engine& engine) { beforeTick(i, engine); });
  }
  // The ticks of the replay that differ from `live`.
  std::vector<std::string> Compare(const std::string& path, int32_t start, const std::map<int32_t, Moment>& live) {
    return CompareWithRun(path, start, live).Ticks;
  }

 protected:
  // Random draws reseed from the wall clock: one that moves on with every look gives the same varied run on
  // every machine, so a train's random slowness cannot decide whether it reaches a place within the run.
  PinnedWallClock wall_{1000000, PinnedWallClock::Reading::Ticking};

  // Loads default.trk into a store and resets its run at the start time.
  static void PrepareRun(Corvane3Data& s, int32_t start) {
    ASSERT_EQ(TrackFile(s).Load(CORVANE_DEFAULT_TRK, -1), 0);
    demo::StartRunAt(s, start);
  }

  // Records `ticks` ticks of the demonstration territory from `start` into run.ply, with a dispatcher that
  // lines up routes and clears signals, so that signals and switches change during the run and their records
  // are recorded too. `afterTick` sees each tick's number; `settings` changes the store's settings before the
  // run is prepared; `dispatch`, when given, dispatches after each tick in the dispatcher's place. The
  // recording's path.
  std::string RecordRun(int32_t start, int ticks, const std::function<void(int)>& afterTick = {},
                        const std::function<void(Corvane3Data&)>& settings = {},
                        const std::function<void(demo::DemoDispatcher&, Engine&)>& dispatch = {},
                        const std::function<void(int, demo::DemoDispatcher&, Engine&)>& beforeTick = {}) {
    Corvane3Data& rec = store();
    PrepareRun(rec, start);
    if (settings) settings(rec);
    rec.SetPlaybackSink(&rec.Recorder());
    rec.OperatingMode = 1;
    rec.Run.OutputHold = 0;
    const std::string path = (folder() / "run.ply").string();
    shell.SaveFileAnswers.push_back(path);
    EXPECT_EQ(PlaybackFile(rec).Create(start), 0);
    Engine engine(rec);
    demo::DemoDispatcher dispatcher(rec, engine);
    for (int i = 0; i < ticks; ++i) {
      if (beforeTick) beforeTick(i, dispatcher, engine);
      engine.Tick();
      if (dispatch) {
        dispatch(dispatcher, engine);
      } else {
        dispatcher.ClearForWaitingTrains();
      }
      if (afterTick) afterTick(i);
    }
    if (!beforeTick) {
      EXPECT_EQ(rec.SimClock, start + ticks * 10);
      EXPECT_EQ(rec.Run.SimStopped, 0);
    }
    PlaybackFile(rec).Close();
    for (const MessageCall& call : messages.Calls) EXPECT_NE(call.Caption, "Internal Error Trap") << call.Text;
    if (!beforeTick) {
      EXPECT_GT(std::filesystem::file_size(path), sizeof(PlaybackHeader) + 1000) << "the run must have been recorded";
    }
    return path;
  }

  // Replays the recording at `path` into `rep` ten seconds a tick, as a playback runs, until the recorded
  // run's clock; `atClock` sees each tick's clock. The last read's result.
  int Replay(ReplayStore& rep, const std::string& path, int32_t start,
             const std::function<void(int32_t)>& atClock = {}) {
    Corvane3Data& s = *rep.Store;
    TheStore = &s;
    PrepareRun(s, start);
    s.OperatingMode = 2;
    s.PlaybackIn = std::fopen(path.c_str(), "rb");
    EXPECT_NE(s.PlaybackIn, nullptr);
    if (!s.PlaybackIn) return -1;
    EXPECT_EQ(std::fseek(s.PlaybackIn, sizeof(PlaybackHeader), SEEK_SET), 0);
    s.NextPlaybackTime = -1;
    int result = 8;
    for (int32_t clock = start; result == 8 && clock <= store().SimClock + 10; clock += 10) {
      result = PlaybackFile(s).Read(clock);
      if (atClock) atClock(clock);
    }
    TheStore = &store();
    EXPECT_TRUE(rep.Messages.Calls.empty());
    return result;
  }

  // Replays the recording at `path` a tick at a time and by jumps of an hour's tenth from `start`, and names
  // each clock at which the replay shows other tables than `live`, the run's moments by clock.
  struct Differing {
    std::vector<std::string> Ticks, Jumps;
    int JumpsMade = 0;
  };
  Differing CompareWithRun(const std::string& path, int32_t start, const std::map<int32_t, Moment>& live) {
    Differing found;
    const auto differs = [&](const Corvane3Data& s, int32_t clock, std::vector<std::string>& into) {
      const std::string names = live.at(clock).Differences(Moment::Of(s));
      if (!names.empty()) into.push_back(std::to_string(clock) + ": " + names);
    };
    {
      ReplayStore replay(folder());
      Replay(replay, path, start, [&](int32_t clock) {
        if (live.count(clock) != 0) differs(*replay.Store, clock, found.Ticks);
      });
    }
    const int32_t last = live.empty() ? start : live.rbegin()->first;
    for (int32_t target = start + 360; target < last; target += 360, ++found.JumpsMade) {
      ReplayStore replay(folder());
      Corvane3Data& s = *replay.Store;
      TheStore = &s;
      PrepareRun(s, start);
      s.SetSimClock(target);
      s.OperatingMode = 2;
      s.PlaybackIn = std::fopen(path.c_str(), "rb");
      EXPECT_NE(s.PlaybackIn, nullptr);
      if (!s.PlaybackIn) break;
      EXPECT_EQ(std::fseek(s.PlaybackIn, sizeof(PlaybackHeader), SEEK_SET), 0);
      s.NextPlaybackTime = -1;
      EXPECT_EQ(PlaybackFile(s).Read(target), 8);
      if (live.count(target) != 0) differs(s, target, found.Jumps);
      TheStore = &store();
    }
    return found;
  }
};

TEST_F(ReplayRegressionTest, HoursOnTheDemonstrationTerritoryReplayToTheRecordedState) {
  Corvane3Data& rec = store();
  int32_t midClock = -1;
  std::vector<SignalStatus> midSignals;
  std::vector<SwitchStatus> midSwitches;
  const std::string path = RecordRun(kStart, kTicks, [&](int tick) {
    if (tick != kTicks / 2) return;
    // Cleared signals and thrown switches are back at rest by the end: compare them mid-run as well.
    midClock = rec.SimClock;
    for (int k = 0; k < kMaxSignals; ++k) midSignals.push_back(rec.GetSignalStatus(k));
    for (int k = 0; k < kMaxSwitches; ++k) midSwitches.push_back(rec.GetSwitchStatus(k));
  });
  int trains = 0;
  for (int i = 0; i < kMaxTrainStatus; ++i) trains += rec.GetTrainStatus(i).State != 0;
  ASSERT_GT(trains, 0) << "the run must have moved trains for the replay to prove anything";

  ReplayStore replay(folder());
  Corvane3Data& rep = *replay.Store;
  EXPECT_EQ(Replay(replay, path, kStart,
                   [&](int32_t clock) {
                     if (clock != midClock) return;
                     ExpectSameTable<SignalStatus>("SignalStatus mid-run", kMaxSignals, [&](int k) {
                       return std::make_pair(midSignals[k], rep.GetSignalStatus(k));
                     });
                     ExpectSameTable<SwitchStatus>("SwitchStatus mid-run", kMaxSwitches, [&](int k) {
                       return std::make_pair(midSwitches[k], rep.GetSwitchStatus(k));
                     });
                   }),
            7)
      << "the recording must end by the recorded run's last tick";

  const auto pairOf = [&](auto getter) {
    return [&, getter](int i) { return std::make_pair((rec.*getter)(i), (rep.*getter)(i)); };
  };
  ExpectSameTable<TrainStatus>("TrainStatus", kMaxTrainStatus, pairOf(&Corvane3Data::GetTrainStatus));
  ExpectSameTable<BlockStatus>("BlockStatus", kMaxBlocks, pairOf(&Corvane3Data::GetBlockStatus));
  ExpectSameTable<SwitchStatus>("SwitchStatus", kMaxSwitches, pairOf(&Corvane3Data::GetSwitchStatus));
  ExpectSameTable<SignalStatus>("SignalStatus", kMaxSignals, pairOf(&Corvane3Data::GetSignalStatus));
  ExpectSameTable<CrossStatus>("CrossStatus", kMaxCrossings, pairOf(&Corvane3Data::GetCrossStatus));
  ExpectSameTable<SlowStatus>("SlowStatus", kMaxSlowStatus, pairOf(&Corvane3Data::GetSlowStatus));
  ExpectSameTable<PermitStatus>("PermitStatus", kMaxPermitStatus, pairOf(&Corvane3Data::GetPermitStatus));
  ExpectSameTable<OrgStatus>("OrgStatus", kMaxLocations, pairOf(&Corvane3Data::GetOrgStatus));
  ExpectSameTable<StackData>("StackData", kMaxStack, pairOf(&Corvane3Data::GetStackData));
  ExpectSameTable<TrainStationTime>("TrainStationTime", kMaxTrainStatus, pairOf(&Corvane3Data::GetTrainStationTime));
  ExpectSameTable<TrainStop>("TrainStop", kMaxTrainStatus, pairOf(&Corvane3Data::GetTrainStop));
  EXPECT_EQ(rep.GetOSHitCount(), rec.GetOSHitCount());
  ExpectSameTable<OSHit>("OSHit", rec.GetOSHitCount(), pairOf(&Corvane3Data::GetOSHit));
}

// The recorded run shown again, as its replay shows it at each clock: a tick at a time and by a jump from the
// start, every run-time table must be what the run held at that clock, with the random failures and repairs
// of a dispatched run on the way.
TEST_F(ReplayRegressionTest, EveryTickAndEveryJumpOfADispatchedRunShowTheRunAsItWasThen) {
  constexpr int32_t kMondayMorning = 86400 + 5 * 3600;
  constexpr int kTwoHours = 720;
  std::map<int32_t, Moment> live;
  Corvane3Data& rec = store();
  int failedDevices = 0;  // over the run's ticks
  const std::string path = RecordRun(
      kMondayMorning, kTwoHours,
      [&](int) {
        live.emplace(rec.SimClock, Moment::Of(rec));
        for (int i = 0; i < kMaxSwitches; ++i) failedDevices += rec.SwitchStatusRef(i).MaintainerCalled != 0;
        for (int i = 0; i < kMaxSignals; ++i) failedDevices += rec.SignalStatusRef(i).MaintainerCalled != 0;
      },
      [](Corvane3Data& s) {
        OptionData options = s.GetOptionData();
        demo::AllFunctionsOn(options);
        s.UpdateOptionData(options);
        RandomData random = territory::DemonstrationRandomData(s.GetRandomData());
        random.SwitchFailuresPer1000 = 60;
        random.SignalFailuresPer1000 = 30;
        random.MaintainerRepairMinutes = 20;
        random.MaintainerVariationPercent = 50;
        s.UpdateRandomData(random);
      });
  const Differing found = CompareWithRun(path, kMondayMorning, live);
  EXPECT_TRUE(found.Ticks.empty()) << found.Ticks.size() << " of " << live.size() << " ticks differ, the first at "
                                   << found.Ticks.front();
  EXPECT_TRUE(found.Jumps.empty()) << found.Jumps.size() << " of " << found.JumpsMade << " jumps differ, the first at "
                                   << found.Jumps.front();
  EXPECT_GT(failedDevices, 0) << "random failures must have come in the run";
}

// A dispatcher that stacks its routes: each train waiting at a signal gets its switches lined and a stack command
// from that signal to the next one on its way, which the tick carries out once the route is free. The replay
// shows each carried-out command with the tick that carried it out, not with the moment before.
TEST_F(ReplayRegressionTest, StackCommandsCarriedOutByTheTickReplayWithThatTick) {
  constexpr int32_t kMondayMorning = 86400 + 5 * 3600;
  constexpr int kHour = 360;
  std::map<int32_t, Moment> live;
  Corvane3Data& rec = store();
  int carriedOut = 0;  // stack commands gone from the stack in a tick
  int before = 0;
  const auto stacked = [&] {
    int used = 0;
    for (int i = 0; i < kMaxStack; ++i) used += rec.StackDataRef(i).InUse == 1;
    return used;
  };
  const std::string path = RecordRun(
      kMondayMorning, 2 * kHour,
      [&](int) {
        live.emplace(rec.SimClock, Moment::Of(rec));
        before = stacked();
      },
      {},
      [&](demo::DemoDispatcher& dispatcher, Engine& engine) {
        carriedOut += std::max(0, before - stacked());
        for (int slot = rec.NextLiveTrainSlot(-1); slot >= 0; slot = rec.NextLiveTrainSlot(slot)) {
          const TrainStatus& train = rec.TrainStatusRef(slot);
          const int entrance = demo::SignalAtStopAhead(rec, train);
          if (entrance < 0) continue;
          bool waiting = false;
          for (int i = 0; i < kMaxStack; ++i)
            waiting = waiting || (rec.StackDataRef(i).InUse == 1 && rec.StackDataRef(i).EntranceSignal == entrance);
          if (waiting) continue;
          const std::vector<demo::Step> way = dispatcher.WayOut(train);
          if (way.empty() || !dispatcher.LineUp(way, 1)) continue;
          const int exit = ExitSignalOnTheWay(rec, train, way);
          if (exit >= 0) engine.AddStackCommand(entrance, exit);
        }
      });
  ASSERT_GT(carriedOut, 0) << "the tick must have carried out stack commands";
  const Differing found = CompareWithRun(path, kMondayMorning, live);
  EXPECT_TRUE(found.Ticks.empty()) << found.Ticks.size() << " of " << live.size() << " ticks differ, the first at "
                                   << found.Ticks.front();
  EXPECT_TRUE(found.Jumps.empty()) << found.Jumps.size() << " of " << found.JumpsMade << " jumps differ, the first at "
                                   << found.Jumps.front();
}

// A run recorded from its very start (the clock before the first tick, which schedules the trains), driven by
// every source of change: the dispatcher between ticks, stack commands the tick carries out, and an outside
// program's command file, which the tick reads and which stops the run and starts it again. While the run stands
// (stopped by a command, paused as by a message box) the tick still carries out the stack and the commands. Every
// tick and every jump of the replay shows what the run showed at that clock: a change shows from the tick that
// made it, or at the clock that stood still.
TEST_F(ReplayRegressionTest, ARunRecordedFromItsStartWithEverySourceOfChangeReplaysAsItRan) {
  constexpr int32_t kMondayMorning = 86400 + 5 * 3600;
  constexpr int kTicks = 720;
  constexpr int kStopAt = 150, kStartAt = 156, kPauseAt = 300, kPauseEnd = 306;
  Corvane3Data& rec = store();
  const std::filesystem::path io = folder() / "io";
  std::filesystem::create_directory(io);
  std::unique_ptr<MessageInterfaceService> outside;
  std::map<int32_t, Moment> live;
  int sequence = 0, commandLines = 0, stackedWhileStanding = 0, standingTicks = 0, tick = 0, before = 0;
  std::vector<std::string> lines;
  const auto command = [&](const std::string& type, const std::string& name, const std::string& what) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", ++sequence % 10000);
    lines.push_back(type + "," + number + "," + name + ",05:00:00," + what);
  };
  const auto stacked = [&] {
    int used = 0;
    for (int i = 0; i < kMaxStack; ++i) used += rec.StackDataRef(i).InUse == 1;
    return used;
  };
  // A train waiting at a signal with no stack command for it: that signal, or -1.
  const auto waitingAt = [&](const TrainStatus& train) {
    const int entrance = demo::SignalAtStopAhead(rec, train);
    for (int i = 0; i < kMaxStack && entrance >= 0; ++i)
      if (rec.StackDataRef(i).InUse == 1 && rec.StackDataRef(i).EntranceSignal == entrance) return -1;
    return entrance;
  };

  // Before the run stands, trains are left waiting for a while: the stack commands made for them then are carried
  // out by the standing ticks.
  const auto quiet = [&](int i) { return (i >= kStopAt - 12 && i < kStopAt) || (i >= kPauseAt - 12 && i < kPauseAt); };
  const auto beforeTick = [&](int i, demo::DemoDispatcher& dispatcher, Engine& engine) {
    tick = i;
    if (i == 0) {
      outside = std::make_unique<MessageInterfaceService>(engine);
      rec.SetInterfaceService(outside.get());
      OptionData options = rec.GetOptionData();
      SetFieldText(options.EIOFolder, io.string() + "/");
      options.ExternalIOOn = 1;
      options.EIOLogOn = 0;
      options.EIOLastReceived = -1;
      rec.UpdateOptionData(options);
      rec.Run.AwaitingStart = 0;  // a run under way: the outside program's stop and start reach it
      live.insert_or_assign(rec.SimClock, Moment::Of(rec));  // the clock before the first tick
    }
    lines.clear();
    if (i == kStartAt) command("control", "start", "x");
    if (i % 4 < 2 && !quiet(i)) {
      // The outside program lines up each waiting train's way and clears its signal.
      for (int slot = rec.NextLiveTrainSlot(-1); slot >= 0; slot = rec.NextLiveTrainSlot(slot)) {
        const TrainStatus& train = rec.TrainStatusRef(slot);
        const int entrance = waitingAt(train);
        if (entrance < 0) continue;
        const std::vector<demo::Step> way = dispatcher.WayOut(train);
        for (size_t k = 1;
             k < way.size() && !(device::IsBlock(way[k].Device) && rec.BlockDataRef(way[k].Device).PassThrough != 1);
             ++k) {
          if (!device::IsSwitch(way[k].Device)) continue;
          const int index = device::SwitchIndex(way[k].Device);
          command("SWITCH", FieldText(rec.SwitchDataRef(index).Name), way[k].Position == 1 ? "REVERSE" : "NORMAL");
        }
        command("SIGNAL", FieldText(rec.GetSignalData(entrance).Name), "CLEAR");
      }
    }
    // Changes and the stop in one command file: the changes show at the clock the stopped run stands at.
    if (i == kStopAt) command("control", "stop", "x");
    if (!lines.empty()) {
      std::ofstream out(io / xfer::kEIOCommandFile, std::ios::binary | std::ios::app);
      for (const std::string& line : lines) out << line << "\n";
      commandLines += static_cast<int>(lines.size());
    }
    if (i == kPauseAt) engine.SetStopStatus();
    if (i == kPauseEnd) engine.ClearStopStatus();
  };
  const auto dispatch = [&](demo::DemoDispatcher& dispatcher, Engine& engine) {
    // While the run stands, stack commands only: the standing ticks carry them out.
    const bool standing = rec.Run.SimStopped == 1 || rec.Run.SimPaused == 1;
    if (standing) stackedWhileStanding += std::max(0, before - stacked());
    if (quiet(tick)) return;
    if (tick % 4 == 3 && !standing) {
      dispatcher.ClearForWaitingTrains();
      return;
    }
    if (tick % 4 != 2 && !standing) return;
    // Stack commands, carried out by a later tick once their route is free.
    for (int slot = rec.NextLiveTrainSlot(-1); slot >= 0; slot = rec.NextLiveTrainSlot(slot)) {
      const TrainStatus& train = rec.TrainStatusRef(slot);
      const int entrance = waitingAt(train);
      if (entrance < 0) continue;
      const std::vector<demo::Step> way = dispatcher.WayOut(train);
      if (way.empty() || !dispatcher.LineUp(way, 1)) continue;
      const int exit = ExitSignalOnTheWay(rec, train, way);
      if (exit >= 0) engine.AddStackCommand(entrance, exit);
    }
  };
  const std::string path = RecordRun(
      kMondayMorning, kTicks,
      [&](int) {
        standingTicks += rec.Run.SimStopped == 1 || rec.Run.SimPaused == 1;
        // A clock that stands still shows what its last tick left.
        live.insert_or_assign(rec.SimClock, Moment::Of(rec));
        before = stacked();
      },
      {}, dispatch, beforeTick);
  rec.SetInterfaceService(&interface);
  EXPECT_EQ(rec.SimClock, kMondayMorning + (kTicks - standingTicks) * 10);
  ASSERT_EQ(standingTicks, (kStartAt - kStopAt) + (kPauseEnd - kPauseAt));
  ASSERT_GT(commandLines, 20) << "the outside program must have sent commands";
  ASSERT_GT(stackedWhileStanding, 0) << "the tick must have carried out stack commands while the run stood";
  EXPECT_FALSE(std::filesystem::exists(io / xfer::kEIOCommandFile)) << "every command file must have been read";

  const Differing found = CompareWithRun(path, kMondayMorning, live);
  EXPECT_TRUE(found.Ticks.empty()) << found.Ticks.size() << " of " << live.size() << " ticks differ, the first at "
                                   << found.Ticks.front();
  EXPECT_TRUE(found.Jumps.empty()) << found.Jumps.size() << " of " << found.JumpsMade << " jumps differ, the first at "
                                   << found.Jumps.front();
}

// What a tick changes before its clock moves (here an alert raised and a switch thrown while the tick reads the
// command file) shows when the tick ends: a running tick's changes replay with the clock it ends on, a stopped or
// paused tick's with the clock that stood still. Each run in a store of its own: a reset keeps a train slot's
// crew expiry, which no recording holds.
void ExpectChangesBeforeTheClockMovesReplayWhenTheTickEnds(ReplayRegressionTest& test, bool stopped, bool paused) {
  constexpr int32_t kMondayMorning = 86400 + 5 * 3600;
  Corvane3Data& rec = test.Recording();
  std::map<int32_t, Moment> live;
  bool changed = false;
  const std::string path = test.Record(
      kMondayMorning, 3, [&](int) { live.insert_or_assign(rec.SimClock, Moment::Of(rec)); },
      [&](int i, Engine& engine) {
        if (i != 0) return;
        EnableAlert(rec, 1);
        rec.Run.SimStopped = stopped;
        rec.Run.SimPaused = paused;
        live.insert_or_assign(rec.SimClock, Moment::Of(rec));
        engine.SetStepTrace([&](std::string_view step) {
          if (step != "EIOReadXferInFile" || changed) return;
          changed = true;
          engine.RaiseAlert(1, "X1");
          EXPECT_EQ(engine.ThrowSwitch(device::SwitchNumber(0), 0, 0, demo::kSource), 1);
        });
      });
  ASSERT_TRUE(changed);
  ASSERT_EQ(rec.Run.AlertLinesUsed, 1);
  ASSERT_EQ(live.size(), stopped || paused ? 1u : 4u);
  const auto found = test.Compare(path, kMondayMorning, live);
  EXPECT_TRUE(found.empty()) << found.size() << " of " << live.size() << " ticks differ, the first at "
                             << found.front();
}

TEST_F(ReplayRegressionTest, ChangesMadeBeforeARunningTicksClockMovesReplayWithTheClockItEndsOn) {
  ExpectChangesBeforeTheClockMovesReplayWhenTheTickEnds(*this, false, false);
}
TEST_F(ReplayRegressionTest, ChangesMadeInAStoppedTickReplayWithTheClockThatStoodStill) {
  ExpectChangesBeforeTheClockMovesReplayWhenTheTickEnds(*this, true, false);
}
TEST_F(ReplayRegressionTest, ChangesMadeInAPausedTickReplayWithTheClockThatStoodStill) {
  ExpectChangesBeforeTheClockMovesReplayWhenTheTickEnds(*this, false, true);
}

// Two alerts raised in one tick with the alert list full: each moves the lines up, so the line the first was
// written to holds the second by the tick's end. The replay shows each alert with the text it was raised with.
TEST_F(ReplayRegressionTest, AlertsRaisedInOneTickOverAFullListReplayWithTheirOwnTexts) {
  constexpr int32_t kMondayMorning = 86400 + 5 * 3600;
  Corvane3Data& rec = store();
  std::map<int32_t, Moment> live;
  bool raised = false;
  const std::string path = Record(
      kMondayMorning, 3, [&](int) { live.insert_or_assign(rec.SimClock, Moment::Of(rec)); },
      [&](int i, Engine& engine) {
        if (i != 0) return;
        EnableAlert(rec, 1);
        for (int k = 0; k < kAlertLines; ++k) engine.RaiseAlert(1, ("F" + std::to_string(k)).c_str());
        ASSERT_EQ(rec.Run.AlertLinesUsed, kAlertLines);
        live.insert_or_assign(rec.SimClock, Moment::Of(rec));
        engine.SetStepTrace([&](std::string_view step) {
          if (step != "EIOReadXferInFile" || raised) return;
          raised = true;
          engine.RaiseAlert(1, "FIRST");
          engine.RaiseAlert(1, "SECOND");
        });
      });
  ASSERT_TRUE(raised);
  const auto found = Compare(path, kMondayMorning, live);
  EXPECT_TRUE(found.empty()) << found.size() << " of " << live.size() << " ticks differ, the first at "
                             << found.front();
}

// A full stack whose first command the tick carries out: every command moves a slot down and the last slot is
// freed, in the replay as in the run.
TEST_F(ReplayRegressionTest, AFullStackThatATickCarriesACommandOutOfReplaysWithItsLastSlotFreed) {
  constexpr int32_t kMondayMorning = 86400 + 5 * 3600;
  Corvane3Data& rec = store();
  std::map<int32_t, Moment> live;
  int before = 0, after = 0;
  const auto stacked = [&] {
    int used = 0;
    for (int i = 0; i < kMaxStack; ++i) used += rec.StackDataRef(i).InUse == 1;
    return used;
  };
  const std::string path = Record(
      kMondayMorning, 3, [&](int) { live.insert_or_assign(rec.SimClock, Moment::Of(rec)); },
      [&](int i, Engine& engine) {
        if (i != 0) return;
        // The first route the stack takes, over and over.
        for (int entrance = 0; entrance < kMaxSignals && stacked() == 0; ++entrance)
          for (int exit = entrance + 1; exit < entrance + 4 && exit < kMaxSignals && stacked() == 0; ++exit)
            if (rec.SignalStatusRef(entrance).InUse == 1 && rec.SignalStatusRef(exit).InUse == 1)
              engine.AddStackCommand(entrance, exit);
        ASSERT_EQ(stacked(), 1);
        const StackData first = rec.GetStackData(0);
        while (stacked() < kMaxStack && engine.AddStackCommand(first.EntranceSignal, first.ExitSignal) == 1) {
        }
        before = stacked();
        live.insert_or_assign(rec.SimClock, Moment::Of(rec));
      });
  after = stacked();
  ASSERT_EQ(before, kMaxStack);
  ASSERT_LT(after, kMaxStack) << "a tick must have carried a command out";
  const auto found = Compare(path, kMondayMorning, live);
  EXPECT_TRUE(found.empty()) << found.size() << " of " << live.size() << " ticks differ, the first at "
                             << found.front();
}

// 131 becomes 931 at Bexley: the hits 131 made move to the slot that keeps its old identity. The replay
// must move them too, or the OS report and the train graph show 131's run under 931. Two hours leave 131
// room to reach Bexley should a change in the random draws make it run slower than it does now.
TEST_F(ReplayRegressionTest, ATrainThatBecomesAnotherReplaysToTheRunsOSHitRing) {
  constexpr int32_t kMondayAfternoon = 86400 + 15 * 3600 + 50 * 60;  // 131 enters at 16:00
  constexpr int kHour = 360;
  const std::string path = RecordRun(kMondayAfternoon, 2 * kHour);
  Corvane3Data& rec = store();
  int oldIdentity = -1;
  for (int i = 0; i < kMaxTrainStatus; ++i) {
    const TrainStatus& train = rec.TrainStatusRef(i);
    if (train.State == TrainState::Became && FieldText(train.TrainId) == "131") oldIdentity = i;
  }
  ASSERT_GE(oldIdentity, 0) << "131 must have become 931 in the run";
  int oldHits = 0;
  for (int i = 0; i < rec.GetOSHitCount(); ++i) {
    const OSHit hit = rec.GetOSHit(i);
    oldHits += hit.Device != 0xFFFF && hit.TrainSlot == oldIdentity;
  }
  ASSERT_GT(oldHits, 0) << "131 must have passed OS points before Bexley";

  ReplayStore replay(folder());
  EXPECT_EQ(Replay(replay, path, kMondayAfternoon), 7);
  const Corvane3Data& rep = *replay.Store;
  EXPECT_EQ(rep.GetOSHitCount(), rec.GetOSHitCount());
  for (int i = 0; i < kMaxOSHits; ++i) {
    const OSHit recorded = rec.GetOSHit(i), replayed = rep.GetOSHit(i);
    ASSERT_EQ(std::memcmp(&recorded, &replayed, sizeof(OSHit)), 0)
        << "OS hit " << i << ": train slot " << replayed.TrainSlot << " in the replay, " << recorded.TrainSlot
        << " in the run";
  }
}

}  // namespace
