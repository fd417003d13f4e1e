// libFuzzer target for a recording's round trip: every input is a dispatch_fuzz input (fuzz/dispatch_input.h: a
// territory, the dispatcher's requests, stack commands and an outside program's command lines) run while the run
// is recorded from its very start, the clock before the first tick. The recording is then replayed into a store
// of its own a tick at a time, and by a jump to every tenth of an hour: at each clock the replay must show every
// run-time table as the run showed it then (when the clock stood, as its last tick there left it). A clock that
// differs aborts, naming the clock and the tables.
//
// Up to four bytes after the last whole action choose what else the recorded run meets. The first: bit 0 fills
// every train slot with trains that have left as the recording begins, so that each train that enters is handed
// a slot again; bits 1-2 an end of the recording from the action the second byte numbers on: 1 a file-size limit
// (the file given room for the third byte's count of 16 bytes more) that a later write meets, the run going on
// unrecorded; 2 the run replaced there (its run-time state reset, as every path that replaces a run resets it).
// The replay must show the run at every clock up to the recording's last moment.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "fuzz/dispatch_input.h"
#include "fuzz/fuzz_run.h"
#include "store/null_services.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/track_file.h"
#include "tools/territory/demo_dispatcher.h"

namespace {

constexpr const char* kRecording = "round_trip.ply";
constexpr int32_t kJumpSeconds = 360;

// What a clock of the run shows: a digest of each run-time table the replay restores.
struct Moment {
  std::vector<uint64_t> Tables;

  // Eight bytes a step: a digest is taken of every table after every tick.
  static uint64_t Digest(const void* bytes, size_t size, uint64_t hash = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
      hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
  }
  template <class Record, class Get>
  void Add(int count, Get get) {
    uint64_t hash = Digest(nullptr, 0);
    for (int i = 0; i < count; ++i) {
      const Record record = get(i);
      hash = Digest(&record, sizeof record, hash);
    }
    Tables.push_back(hash);
  }
  static Moment Of(const Corvane3Data& s) {
    Moment m;
    // A slot out of use only as such: a reset keeps a cleared slot's crew expiry, which no recording holds, and
    // both stores serve one input after another.
    m.Add<TrainStatus>(kMaxTrainStatus, [&](int i) {
      const TrainStatus train = s.GetTrainStatus(i);
      return train.InUse == 1 ? train : TrainStatus{};
    });
    // A device slot the territory does not define only as such: a reset after another territory's run may leave
    // its status as that run left it (see the report of this harness' first run), which no replay shows.
    m.Add<BlockStatus>(kMaxBlocks,
                       [&](int i) { return s.BlockDataRef(i).InUse != 0 ? s.GetBlockStatus(i) : BlockStatus{}; });
    m.Add<SwitchStatus>(kMaxSwitches,
                        [&](int i) { return s.SwitchDataRef(i).InUse != 0 ? s.GetSwitchStatus(i) : SwitchStatus{}; });
    m.Add<SignalStatus>(kMaxSignals,
                        [&](int i) { return s.GetSignalData(i).InUse != 0 ? s.GetSignalStatus(i) : SignalStatus{}; });
    m.Add<CrossStatus>(kMaxCrossings,
                       [&](int i) { return s.GetCrossData(i).InUse != 0 ? s.GetCrossStatus(i) : CrossStatus{}; });
    m.Add<SlowStatus>(kMaxSlowStatus, [&](int i) { return s.GetSlowStatus(i); });
    m.Add<PermitStatus>(kMaxPermitStatus, [&](int i) { return s.GetPermitStatus(i); });
    m.Add<OrgStatus>(kMaxLocations, [&](int i) { return s.GetOrgStatus(i); });
    m.Add<StackData>(kMaxStack, [&](int i) { return s.GetStackData(i); });
    m.Add<TrainStationTime>(kMaxTrainStatus, [&](int i) { return s.GetTrainStationTime(i); });
    m.Add<TrainStop>(kMaxTrainStatus, [&](int i) { return s.GetTrainStop(i); });
    const int32_t hits = s.GetOSHitCount();
    m.Add<OSHit>(hits, [&](int i) { return s.GetOSHit(i); });
    m.Tables.push_back(static_cast<uint64_t>(hits));
    const PerformStatus perform = s.GetPerformStatus();
    m.Tables.push_back(Digest(&perform, sizeof perform));
    const int lines = std::clamp(+s.Run.AlertLinesUsed, 0, kAlertLines);
    m.Tables.push_back(Digest(s.Run.AlertLines.data(), sizeof s.Run.AlertLines[0] * static_cast<size_t>(lines)));
    return m;
  }
};

constexpr const char* kTableNames[] = {"TrainStatus", "BlockStatus",      "SwitchStatus", "SignalStatus",
                                       "CrossStatus", "SlowStatus",       "PermitStatus", "OrgStatus",
                                       "StackData",   "TrainStationTime", "TrainStop",    "OSHit",
                                       "OSHitCount",  "PerformStatus",    "AlertLines"};

void Differs(const char* how, int32_t clock, const Moment& shown, const Moment& replayed) {
  std::fprintf(stderr, "round_trip_fuzz: the %s at clock %d shows other", how, clock);
  for (size_t t = 0; t < shown.Tables.size(); ++t)
    if (shown.Tables[t] != replayed.Tables[t]) std::fprintf(stderr, " %s", kTableNames[t]);
  std::fprintf(stderr, " than the run showed\n");
  std::abort();
}

// The recording's name asked for when it is created.
class SaveAs : public NullShellService {
 public:
  std::string AskSaveFileName(const FileDialogRequest&) override { return fuzz::Folder() + kRecording; }
};

// A store of its own for the replay, over the same track file, reset as the recorded run was.
Corvane3Data& ReplayStore(const Corvane3Data& recorded) {
  static auto* store = [] {
    auto* s = new Corvane3Data();
    SetFieldText(s->ProgramFolder, kPathChars, fuzz::Folder() + "replay/");
    return s;
  }();
  static fuzz::TerritoryMark mark{};
  const std::string path(FieldText(recorded.TrackFilePath));
  if (!(fuzz::TerritoryMark::Of(*store) == mark) || FieldText(store->TrackFilePath) != path) {
    store->InitTerritoryData();
    if (TrackFile(*store).Load(path, -1) != 0) std::abort();
    SetFieldText(store->TrackFilePath, path);
    mark = fuzz::TerritoryMark::Of(*store);
  }
  return *store;
}

// The replay store reset to the run's start, the recording opened past its header.
bool OpenReplay(Corvane3Data& replay, const std::string& path) {
  if (replay.PlaybackIn) std::fclose(replay.PlaybackIn);
  fuzz::StartDispatchRun(replay);
  replay.OperatingMode = operating_mode::kPlayback;
  replay.PlaybackIn = std::fopen(path.c_str(), "rb");
  if (!replay.PlaybackIn || std::fseek(replay.PlaybackIn, sizeof(PlaybackHeader), SEEK_SET) != 0) std::abort();
  replay.NextPlaybackTime = -1;
  return true;
}

// The time stamp of a recording's last record (its start when it holds none); aborts on a torn record.
int32_t LastMoment(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) std::abort();
  PlaybackHeader header{};
  if (std::fread(&header, sizeof header, 1, file) != 1) std::abort();
  int32_t last = header.ClockAtStart;
  unsigned char head[kPlaybackRecordHead];
  while (std::fread(head, sizeof head, 1, file) == 1) {
    std::memcpy(&last, head, 4);
    const uint32_t bytes = head[4] <= static_cast<uint8_t>(PlaybackKind::View)
                               ? PlaybackImageBytes(static_cast<PlaybackKind>(head[4]))
                               : 0;
    if (bytes == 0 || std::fseek(file, bytes, SEEK_CUR) != 0) std::abort();
  }
  const long end = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  if (std::ftell(file) != end) std::abort();  // a record cut short
  std::fclose(file);
  return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // As the program does at start-up: a write past the file-size limit fails instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  Corvane3Data& store = fuzz::Store();
  Engine& engine = fuzz::InterfaceEngine();
  static SaveAs shell;
  store.SetShellService(&shell);
  fuzz::LoadDispatchTerritory(store, data[0]);
  fuzz::StartDispatchRun(store);
  // A run under way, as Start leaves it: its records are written, and the outside program's stop and start reach it.
  store.Run.OutputHold = 0;
  store.Run.AwaitingStart = 0;
  store.OperatingMode = operating_mode::kRecording;
  const int32_t start = store.SimClock;
  if (PlaybackFile(store).Create(start) != 0) std::abort();

  const size_t actions = (size - 1) / fuzz::kActionBytes * fuzz::kActionBytes;
  const uint8_t* extra = data + 1 + actions;
  const size_t extras = size - 1 - actions;
  const bool reuse = extras > 0 && (extra[0] & 1) != 0;
  const int ending = extras > 0 ? (extra[0] >> 1) & 3 : 0;
  const size_t endAt = extras > 1 ? extra[1] : 0;
  const uintmax_t room = extras > 2 ? 16u * extra[2] : 0;
  if (reuse) demo::FillSlotsWithDepartedTrains(store, start);

  std::map<int32_t, Moment> shown;
  const auto show = [&] { shown.insert_or_assign(store.SimClock, Moment::Of(store)); };
  show();
  int ticks = 0;
  bool limited = false, replaced = false;
  rlimit kept{};  // the file-size limit before the one the input sets
  for (size_t at = 0, index = 0;
       at + fuzz::kActionBytes <= actions && ticks < fuzz::kMostTicks && store.Run.RunEnded == 0;
       at += fuzz::kActionBytes, ++index) {
    if (index == endAt && ending == 2) {
      store.InitSimulationStatus();
      replaced = true;
      break;
    }
    if (index == endAt && ending == 1 && getrlimit(RLIMIT_FSIZE, &kept) == 0) {
      std::error_code error;
      rlimit tight = kept;
      tight.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(fuzz::Folder() + kRecording, error) + room);
      limited = setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ticks += fuzz::ApplyAction(store, engine, data + 1 + at, fuzz::kMostTicks - ticks, show);
    show();
  }
  if (!replaced) PlaybackFile(store).Close();
  if (limited) setrlimit(RLIMIT_FSIZE, &kept);
  store.OperatingMode = operating_mode::kSimulation;
  fuzz::RemoveEIOFiles();
  if (store.PlaybackWriteFailed && !limited && !replaced) std::abort();

  const std::string path = fuzz::Folder() + kRecording;
  Corvane3Data& replay = ReplayStore(store);
  int32_t last = shown.rbegin()->first;
  // A recording that met the limit ends with its last whole moment: the clocks up to it.
  if (store.PlaybackWriteFailed && !replaced) last = std::min(last, LastMoment(path));
  OpenReplay(replay, path);
  for (int32_t clock = start; clock <= last; clock += Engine::kTickSeconds) {
    PlaybackFile(replay).Read(clock);  // once the recording has ended, the clocks after it show what it left
    const auto at = shown.find(clock);
    if (at != shown.end()) {
      const Moment replayed = Moment::Of(replay);
      if (replayed.Tables != at->second.Tables) Differs("tick", clock, at->second, replayed);
    }
  }
  for (int32_t target = start + kJumpSeconds; target <= last; target += kJumpSeconds) {
    const auto at = shown.find(target);
    if (at == shown.end()) continue;
    OpenReplay(replay, path);
    replay.SetSimClock(target);
    PlaybackFile(replay).Read(target);
    const Moment replayed = Moment::Of(replay);
    if (replayed.Tables != at->second.Tables) Differs("jump", target, at->second, replayed);
  }
  if (replay.PlaybackIn) std::fclose(replay.PlaybackIn);
  replay.PlaybackIn = nullptr;
  return 0;
}
