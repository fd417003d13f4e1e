// However often and by whichever path a run is replaced, the store is left as a fresh program leaves it: a
// desk (the store, the engine and the interface, with recording fakes for the windows) works one territory
// for a while, replaces its run once or twice on that territory, then moves to a larger or a smaller one by
// the same path or another; every table must then hold, byte for byte, what a fresh desk holds after taking
// that last step alone. The larger territory is the demonstration's; the smaller has 13 blocks, 13 signals,
// one switch and one diamond.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/run_control.h"
#include "fuzz/loop_territories.h"
#include "interface/incoming.h"
#include "interface/interface_service.h"
#include "interface/xfer_msg.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_recorder.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "tests/support/fake_services.h"
#include "tests/support/kept_state.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/short_folder.h"
#include "tests/support/test_store.h"
#include "tests/support/wired_desk.h"
#include "tools/territory/demo_dispatcher.h"

namespace {

namespace fs = std::filesystem;
using kept_state::Table;
using kept_state::TableOf;

// The store with its services as the program puts them together, minus the windows, and External I/O's folder.
struct Desk : WiredDesk {
  explicit Desk(const fs::path& folder) : WiredDesk(folder) {
    OptionData options = store.GetOptionData();
    options.CTCLogOn = options.EIOLogOn = 0;
    options.EIOLastReceived = -1;
    SetFieldText(options.EIOFolder, (folder / "io").string() + "/");
    store.UpdateOptionData(options);
  }
  int sequence = 0;  // of the External I/O commands sent
};

// The first start time of the loaded territory: its day (0 Sunday) and minute.
struct Start {
  int Day = 1, Minute = 8 * 60;
};
Start FirstStart(const Corvane3Data& s) {
  for (int i = 0; i < kMaxStartTimes; ++i) {
    const StartTime start = s.GetStartTime(i);
    if (start.InUse == 0) continue;
    for (int d = 1; d < 8; ++d)
      if (start.Days[d % 7] == 1) return {d % 7, start.Word1};
  }
  return {};
}

// Starts the run (prepared at the territory's first start time when it waits for one) and works it on.
void Work(Desk& d, int ticks) {
  RunControl control(d.engine);
  if (d.store.Run.AwaitingStart == 1) {
    const Start start = FirstStart(d.store);
    d.dialogs.SelectStartResults.push_back(1000 + start.Minute * 7 + start.Day);
    control.CmStart();
  }
  if (d.store.Run.SimStopped == 1) control.CmStart();
  for (int i = 0; i < ticks; ++i) {
    d.engine.Tick();
    if (d.store.OperatingMode != operating_mode::kPlayback) demo::ClearSignalsForWaitingTrains(d.store, d.engine);
  }
  d.store.StopSimulation();
}

// The ways a user or a peer replaces the run, each with the file it takes.
enum class Way { Restart, ChangeTerritory, OpenSaved, ExternalLoad, ExternalSimLoad, Playback };
constexpr Way kWays[] = {Way::Restart,      Way::ChangeTerritory, Way::OpenSaved,
                         Way::ExternalLoad, Way::ExternalSimLoad, Way::Playback};
const char* NameOf(Way way) {
  switch (way) {
    case Way::Restart:
      return "Restart";
    case Way::ChangeTerritory:
      return "Change Territory";
    case Way::OpenSaved:
      return "Open Saved Simulation";
    case Way::ExternalLoad:
      return "External I/O load";
    case Way::ExternalSimLoad:
      return "External I/O simload";
    case Way::Playback:
      return "Playback";
  }
  return "";
}

// One territory's files: the track file, a run saved on it and a recording of it.
struct Territory {
  fs::path Track, Saved, Recording;
  std::string Start;  // day and time of its first start time, as an External I/O load names them
};

void Replace(Desk& d, Way way, const Territory& t) {
  d.messages.Calls.clear();
  switch (way) {
    case Way::Restart:
      FileCommands(d.store).AddOldFile(t.Track.string());
      d.messages.ScriptAnswers({MessageResult::Yes});
      FileCommands(d.store).CmRestartSimulation();
      break;
    case Way::ChangeTerritory:
      d.shell.OpenFileAnswers = {t.Track.string()};
      FileCommands(d.store).CmChangeTerritory();
      break;
    case Way::OpenSaved:
      d.shell.OpenFileAnswers = {t.Saved.string()};
      FileCommands(d.store).CmOpenSavedSimulation();
      break;
    case Way::ExternalLoad:
      xfer::EIOProcessXferInMsg(
          d.engine, "control," + std::to_string(++d.sequence) + ",load,w," + t.Track.string() + "," + t.Start);
      break;
    case Way::ExternalSimLoad:
      xfer::EIOProcessXferInMsg(d.engine, "control," + std::to_string(++d.sequence) + ",simload,w," + t.Saved.string());
      break;
    case Way::Playback:
      d.shell.OpenFileAnswers = {t.Recording.string()};
      d.dialogs.PlaybackTimeResults.push_back(1);
      RunControl(d.engine).CmPlayback();
      break;
  }
  for (const MessageCall& call : d.messages.Calls)
    EXPECT_NE(call.Icon, MessageIcon::Error) << NameOf(way) << " of " << t.Track << ": " << call.Text;
}

// Every table of the store. A train slot keeps its crew expiry and its last bytes through a reset, as
// clearing a slot does, and an OS hit emptied keeps its train and time: those are left out.
std::vector<Table> EveryTable(const Corvane3Data& s) {
  const auto get = [&s](auto getter) { return [&s, getter](int i) { return (s.*getter)(i); }; };
  std::vector<Table> tables;
  tables.push_back(TableOf<TrainStatus>("TrainStatus", kMaxTrainStatus, [&s](int i) {
    TrainStatus train = s.GetTrainStatus(i);
    train.CrewExpiry = 0;
    std::memset(train.Bytes165, 0, sizeof train.Bytes165);
    return train;
  }));
  tables.push_back(
      TableOf<TrainStationTime>("TrainStationTime", kMaxTrainStatus, get(&Corvane3Data::GetTrainStationTime)));
  tables.push_back(TableOf<TrainStop>("TrainStop", kMaxTrainStatus, get(&Corvane3Data::GetTrainStop)));
  tables.push_back(TableOf<BlockStatus>("BlockStatus", kMaxBlocks, get(&Corvane3Data::GetBlockStatus)));
  tables.push_back(TableOf<SwitchStatus>("SwitchStatus", kMaxSwitches, get(&Corvane3Data::GetSwitchStatus)));
  tables.push_back(TableOf<SignalStatus>("SignalStatus", kMaxSignals, get(&Corvane3Data::GetSignalStatus)));
  tables.push_back(TableOf<CrossStatus>("CrossStatus", kMaxCrossings, get(&Corvane3Data::GetCrossStatus)));
  tables.push_back(TableOf<OrgStatus>("OrgStatus", kMaxLocations, get(&Corvane3Data::GetOrgStatus)));
  tables.push_back(TableOf<SlowStatus>("SlowStatus", kMaxSlowStatus, get(&Corvane3Data::GetSlowStatus)));
  tables.push_back(TableOf<PermitStatus>("PermitStatus", kMaxPermitStatus, get(&Corvane3Data::GetPermitStatus)));
  tables.push_back(TableOf<StackData>("StackData", kMaxStack, get(&Corvane3Data::GetStackData)));
  tables.push_back(TableOf<int32_t>("OSHitCount", 1, [&s](int) { return s.GetOSHitCount(); }));
  tables.push_back(TableOf<OSHit>("OSHit", kMaxOSHits, [&s](int i) {
    OSHit hit = s.GetOSHit(i);
    if (hit.Device == 0xFFFF) hit = {0xFFFF, 0, 0};
    return hit;
  }));
  tables.push_back(TableOf<PerformStatus>("PerformStatus", 1, [&s](int) { return s.GetPerformStatus(); }));
  tables.push_back(
      TableOf<PerformStatus>("ArchivePerform", kMaxArchivePerform, get(&Corvane3Data::GetArchivePerformStatus)));
  tables.push_back(TableOf<BlockData>("BlockData", kMaxBlocks, get(&Corvane3Data::GetBlockData)));
  tables.push_back(TableOf<SwitchData>("SwitchData", kMaxSwitches, get(&Corvane3Data::GetSwitchData)));
  tables.push_back(TableOf<SignalData>("SignalData", kMaxSignals, get(&Corvane3Data::GetSignalData)));
  tables.push_back(TableOf<CrossData>("CrossData", kMaxCrossings, get(&Corvane3Data::GetCrossData)));
  tables.push_back(TableOf<OrgData>("OrgData", kMaxLocations, get(&Corvane3Data::GetOrgData)));
  tables.push_back(TableOf<PermitData>("PermitData", kMaxPermitData, get(&Corvane3Data::GetPermitData)));
  tables.push_back(TableOf<SlowData>("SlowData", kMaxSlowData, get(&Corvane3Data::GetSlowData)));
  tables.push_back(TableOf<TrainData>("TrainData", kMaxTrains, get(&Corvane3Data::GetTrainData)));
  tables.push_back(TableOf<TrainType>("TrainType", kMaxTrainTypes, get(&Corvane3Data::GetTrainType)));
  tables.push_back(TableOf<TrainIconData>("TrainIconData", kMaxTrainIcons, get(&Corvane3Data::GetTrainIconData)));
  tables.push_back(TableOf<StartTime>("StartTime", kMaxStartTimes, get(&Corvane3Data::GetStartTime)));
  tables.push_back(TableOf<DetectorData>("DetectorData", kMaxDetectors, get(&Corvane3Data::GetDetectorData)));
  tables.push_back(TableOf<AreaData>("AreaData", kMaxAreas, get(&Corvane3Data::GetAreaData)));
  tables.push_back(TableOf<OSData>("OSData", kMaxOSData, get(&Corvane3Data::GetOSData)));
  tables.push_back(TableOf<PlatformData>("PlatformData", kMaxPlatforms, get(&Corvane3Data::GetPlatformData)));
  tables.push_back(TableOf<StationData>("StationData", kMaxStations, get(&Corvane3Data::GetStationData)));
  tables.push_back(TableOf<TextData>("TextData", kMaxTexts, get(&Corvane3Data::GetTextData)));
  tables.push_back(TableOf<BitmapMaint>("BitmapMaint", kMaxMaintBitmaps, get(&Corvane3Data::GetBitmapMaint)));
  tables.push_back(TableOf<BitmapInsert>("BitmapInsert", kMaxBitmapInserts, get(&Corvane3Data::GetBitmapInsert)));
  tables.push_back(TableOf<CountData>("CountData", 1, [&s](int) { return s.GetCountData(); }));
  tables.push_back(TableOf<TerritoryData>("TerritoryData", 1, [&s](int) { return s.GetTerritoryData(); }));
  tables.push_back(TableOf<TerritoryOptions>("TerritoryOptions", 1, [&s](int) { return s.GetTerritoryOptions(); }));
  const int cells = kGridCells;
  tables.push_back(
      TableOf<int16_t>("GridTrack", cells, [&s](int i) { return s.GetGridTrack(i / kGridRows, i % kGridRows); }));
  auto& grids = const_cast<Corvane3Data&>(s);  // the grid readers are not const
  tables.push_back(TableOf<int16_t>("GridDevice", cells,
                                    [&grids](int i) { return grids.GetGridDevice(i / kGridRows, i % kGridRows); }));
  tables.push_back(
      TableOf<uint8_t>("GridFlag", cells, [&grids](int i) { return grids.GetGridFlag(i / kGridRows, i % kGridRows); }));
  tables.push_back(TableOf<int32_t>("SimClock", 1, [&s](int) { return s.GetSimClock(); }));
  return tables;
}

// The first record of each table that differs, and its first differing byte.
void ExpectSameTables(const Corvane3Data& fresh, const Corvane3Data& worked) {
  const std::vector<Table> want = EveryTable(fresh), got = EveryTable(worked);
  ASSERT_EQ(want.size(), got.size());
  for (size_t t = 0; t < want.size(); ++t) {
    const std::vector<unsigned char>& a = want[t].Bytes;
    const std::vector<unsigned char>& b = got[t].Bytes;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      ADD_FAILURE() << want[t].Name << " record " << i / want[t].RecordSize << " byte " << i % want[t].RecordSize
                    << ": a fresh program holds " << +a[i] << ", the worked one " << +b[i];
      break;
    }
  }
}

class ReplacedTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ShortFolder;
    const fs::path& at = folder_->Path();
    fs::create_directory(at / "io");
    big_ = {at / "big.trk", at / "big.ssm", at / "big.ply", ""};
    small_ = {at / "small.trk", at / "small.ssm", at / "small.ply", ""};
    fs::copy_file(CORVANE_DEFAULT_TRK, big_.Track);
    {
      const auto writer = std::make_unique<Corvane3Data>();
      fuzz::BuildLoopTerritory(*writer, fuzz::LoopMarking::RightEnds);
      ASSERT_EQ(TrackFile(*writer).Write(small_.Track.string(), 0), 0);
    }
    for (Territory* t : {&big_, &small_}) {
      const auto desk = std::make_unique<Desk>(at);  // a store is too large for the stack
      Desk& d = *desk;
      TheStore = &d.store;
      Replace(d, Way::ChangeTerritory, *t);
      static const char* const kDays[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
      const Start start = FirstStart(d.store);
      char text[16];
      std::snprintf(text, sizeof text, "%s,%02d:%02d", kDays[start.Day], start.Minute / 60, start.Minute % 60);
      t->Start = text;
      // A recording of the first hour, and a run saved at its end.
      const Start first = FirstStart(d.store);
      d.dialogs.SelectStartResults.push_back(1000 + first.Minute * 7 + first.Day);
      RunControl(d.engine).CmStart();
      d.store.SetPlaybackSink(&d.store.Recorder());
      d.store.OperatingMode = operating_mode::kRecording;
      d.shell.SaveFileAnswers = {t->Recording.string()};
      ASSERT_EQ(PlaybackFile(d.store).Create(d.store.SimClock), 0);
      d.store.Run.OutputHold = 0;  // the run is under way: its changes are recorded
      Work(d, 360);
      PlaybackFile(d.store).Close();
      d.store.SetPlaybackSink(&d.playback);
      d.store.OperatingMode = operating_mode::kSimulation;
      ASSERT_EQ(SimulationFile(d.store).Save(t->Saved.string()), 0);
      TheStore = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static ShortFolder* folder_;
  static Territory big_, small_;
  PinnedWallClock wallClock_{1'700'000'000};
};

ShortFolder* ReplacedTablesTest::folder_ = nullptr;
Territory ReplacedTablesTest::big_, ReplacedTablesTest::small_;

// The demonstration, worked, replaced once or twice on itself, then the smaller territory by any path (and
// the other way round): the run reset left no status of the territory before in use.
TEST_F(ReplacedTablesTest, EveryTableHoldsWhatAFreshProgramHoldsAfterAnySequenceOfReplacements) {
  for (const bool shrinking : {true, false}) {
    const Territory& from = shrinking ? big_ : small_;
    const Territory& to = shrinking ? small_ : big_;
    for (const Way first : kWays) {
      for (const int times : {1, 2}) {
        for (const Way last : kWays) {
          SCOPED_TRACE(std::string(shrinking ? "onto the smaller territory: " : "onto the larger territory: ") +
                       NameOf(first) + " x" + std::to_string(times) + ", then " + NameOf(last));
          const auto workedDesk = std::make_unique<Desk>(folder_->Path());
          Desk& worked = *workedDesk;
          TheStore = &worked.store;
          Replace(worked, Way::ChangeTerritory, from);
          Work(worked, 120);
          for (int k = 0; k < times; ++k) {
            Replace(worked, first, from);
            Work(worked, 60);
          }
          worked.engine.Random().Seed(5);
          Replace(worked, last, to);

          const auto freshDesk = std::make_unique<Desk>(folder_->Path());
          Desk& fresh = *freshDesk;
          TheStore = &fresh.store;
          fresh.engine.Random().Seed(5);
          Replace(fresh, last, to);
          TheStore = nullptr;
          ExpectSameTables(fresh.store, worked.store);
          if (HasFailure()) return;  // the first sequence that fails is the one to read
        }
      }
    }
  }
}

// A run saved by a build whose reset left the statuses of a larger territory in use (a Restart, then a
// change to a smaller territory) holds statuses of blocks, switches, signals and diamonds the territory does
// not have. Opened, it leaves what opening the same run without them leaves.
TEST_F(ReplacedTablesTest, ASavedRunWithStatusesOfDevicesTheTerritoryLacksOpensAsTheRunWithout) {
  const fs::path clean = folder_->Path() / "clean.ssm", stale = folder_->Path() / "stale.ssm";
  {
    const auto deskBefore = std::make_unique<Desk>(folder_->Path());
    Desk& d = *deskBefore;
    TheStore = &d.store;
    Replace(d, Way::ChangeTerritory, small_);
    Work(d, 120);
    ASSERT_EQ(SimulationFile(d.store).Save(clean.string()), 0);
    // What such a reset left: a status in use past the territory's last device of each kind.
    const auto past = [](auto inUse, int capacity) {
      int last = -1;
      for (int i = 0; i < capacity; ++i)
        if (inUse(i)) last = i;
      return last + 3;
    };
    Corvane3Data& s = d.store;
    const int block = past([&s](int i) { return s.GetBlockData(i).InUse != 0; }, kMaxBlocks);
    const int sw = past([&s](int i) { return s.GetSwitchData(i).InUse != 0; }, kMaxSwitches);
    const int signal = past([&s](int i) { return s.GetSignalData(i).InUse != 0; }, kMaxSignals);
    const int cross = past([&s](int i) { return s.GetCrossData(i).InUse != 0; }, kMaxCrossings);
    BlockStatus b = s.GetBlockStatus(block);
    b.InUse = 1;
    s.UpdateBlockStatus(block, b, 0, 1);
    SwitchStatus w = s.GetSwitchStatus(sw);
    w.InUse = 1;
    s.UpdateSwitchStatus(sw, w, 1);
    SignalStatus g = s.GetSignalStatus(signal);
    g.InUse = 1;
    s.UpdateSignalStatus(signal, g, 1);
    CrossStatus c = s.GetCrossStatus(cross);
    c.InUse = 1;
    s.UpdateCrossStatus(cross, c);
    ASSERT_EQ(SimulationFile(d.store).Save(stale.string()), 0);
    ASSERT_GT(fs::file_size(stale), fs::file_size(clean));
  }
  const auto opened = [](const fs::path& saved) {
    auto desk = std::make_unique<Desk>(folder_->Path());
    TheStore = &desk->store;
    desk->shell.OpenFileAnswers = {saved.string()};
    FileCommands(desk->store).CmOpenSavedSimulation();
    for (const MessageCall& call : desk->messages.Calls) ADD_FAILURE() << saved << ": " << call.Text;
    return desk;
  };
  const auto withStale = opened(stale);
  const auto withoutStale = opened(clean);
  TheStore = nullptr;
  ExpectSameTables(withoutStale->store, withStale->store);
}

}  // namespace
