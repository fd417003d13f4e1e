// Saved simulations: the run-time state of a running simulation, tied to the
// track file it was made from. The reader takes the whole file into memory and
// checks every count and size before anything reaches the store, so a damaged
// file ends in a clean empty run, never in a half-loaded one.
#include "store/simulation_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "store/atomic_file.h"
#include "store/binary_io.h"
#include "store/corvane3_data.h"
#include "store/file_commands.h"
#include "store/file_results.h"
#include "store/fixed_text.h"
#include "store/kept_paths.h"
#include "store/run_check.h"
#include "store/run_times.h"
#include "store/running_time.h"
#include "store/simulation_file_format.h"
#include "store/track_file.h"
#include "store/whole_file/path_field.h"

namespace {

constexpr const char* kCannotOpen = "Could not open simulation file";
constexpr const char* kIllegal = "Illegal simulation file!";

// One more than the highest slot whose record is in use, counting from `start` (at least start + 1).
template <class Getter>
int32_t SlotsInUse(int capacity, int start, Getter inUse) {
  int highest = start;
  for (int i = 0; i < capacity; ++i)
    if (inUse(i)) highest = std::max(highest, i);
  return highest + 1;
}

struct Limits {
  int32_t Capacity[kSimCountWords];
};

// The capacity of each counted table; C12 and C13 are not read.
constexpr Limits kLimits = {{kMaxTrainStatus, kMaxPermitStatus, kMaxSlowStatus, kMaxBlocks, kMaxSwitches, kMaxSignals,
                             kMaxCrossings, kMaxLocations, kMaxStack, kMaxOSHits - 1, kAlertLines, kMaxArchivePerform,
                             INT32_MAX, INT32_MAX}};

// The track file's name (and extension) from a stored path, which may have been written on Windows.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A refusal's flash belongs to the screen of the moment, not to the run: a saved run carries none and a loaded
// one shows none (a file saved in a flash, or by a build that never ended one, is drawn again). A switch
// waiting for the field's answer keeps blinking for it.
void WithoutFlash(BlockStatus& block) { block.Highlight = block.Highlight2 = 0; }
void WithoutFlash(SwitchStatus& sw) {
  sw.Highlight = 0;
  sw.Highlight2 = sw.NormalRequested == 1 || sw.ReverseRequested == 1 ? 1 : 0;
}
void WithoutFlash(CrossStatus& cross) { cross.Highlight = cross.Highlight2 = 0; }

// Writes the first `count` records of a device status table as a saved run keeps them.
template <class Record, class Table>
void PutWithoutFlash(ByteWriter& out, const Table& table, int count) {
  for (int i = 0; i < count; ++i) {
    Record record = table[i];
    WithoutFlash(record);
    out.Put(record);
  }
}

// Overlays the bytes [from, to] of an old record on a record that holds the reset values.
template <class Record>
void TakeBytes(Record& record, const uint8_t* old, size_t from, size_t to) {
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + from, old + from, to - from + 1);
}

// The byte ranges [from, to] an old device record holds, overlaid in that order.
constexpr std::array<size_t, 4> kOldSwitchKept = {0, 103, 106, 112};
constexpr std::array<size_t, 2> kOldSignalKept = {0, 21};
constexpr std::array<size_t, 2> kOldCrossKept = {0, 46};

// A device record as the load stores it: whole from a record of today's size, else the kept ranges of the
// old one laid over `record`.
template <class Record, size_t N>
Record DeviceRecord(Record record, const uint8_t* old, size_t bytes, const std::array<size_t, N>& kept) {
  if (bytes == sizeof record) {
    std::memcpy(&record, old, sizeof record);
    return record;
  }
  for (size_t k = 0; k < N; k += 2) TakeBytes(record, old, kept[k], kept[k + 1]);
  return record;
}

// Record `i` of a table of them in the file's bytes.
template <class Record>
Record RecordAt(const uint8_t* table, int i) {
  Record record;
  std::memcpy(&record, table + sizeof(Record) * i, sizeof record);
  return record;
}

// The records of the slots below `end` whose bit in `inUse` is clear, with their slots: what the reset left
// there, to be put back after a table is copied in whole.
template <class Record, std::size_t N, std::size_t W>
std::vector<std::pair<int, Record>> FreeSlotRecords(const std::array<Record, N>& table,
                                                    const std::array<uint64_t, W>& inUse, int end) {
  std::vector<std::pair<int, Record>> records;
  end = std::min<int>(end, static_cast<int>(N));
  for (int word = 0; word * 64 < end; ++word) {
    for (uint64_t free = ~inUse[static_cast<size_t>(word)]; free != 0; free &= free - 1) {
      const int i = word * 64 + std::countr_zero(free);
      if (i >= end) break;
      records.emplace_back(i, table[static_cast<size_t>(i)]);
    }
  }
  return records;
}

}  // namespace

int SimulationFile::Save(const std::string& path) {
  // The recent-file list keeps the saved run's path: a cut one would open another file.
  if (!PathKeptWhole(store_, "saved simulation", path)) return file_result::kCannotOpen;
  int32_t counts[kSimCountWords] = {};
  counts[kSimTrains] = SlotsInUse(kMaxTrainStatus, 0, [&](int i) { return store_.trainStatus_[i].InUse == 1; });
  counts[kSimPermits] = SlotsInUse(kMaxPermitStatus, 0, [&](int i) { return store_.permitStatus_[i].InUse == 1; });
  counts[kSimSlowOrders] = SlotsInUse(kMaxSlowStatus, 0, [&](int i) { return store_.slowStatus_[i].InUse == 1; });
  counts[kSimBlocks] = SlotsInUse(kMaxBlocks, 0, [&](int i) { return store_.blockStatus_[i].InUse == 1; });
  counts[kSimSwitches] = SlotsInUse(kMaxSwitches, 0, [&](int i) { return store_.switchStatus_[i].InUse == 1; });
  counts[kSimSignals] = SlotsInUse(kMaxSignals, 0, [&](int i) { return store_.signalStatus_[i].InUse == 1; });
  counts[kSimDiamonds] = SlotsInUse(kMaxCrossings, 0, [&](int i) { return store_.crossStatus_[i].InUse == 1; });
  counts[kSimLocations] = SlotsInUse(kMaxLocations, 1, [&](int i) { return store_.orgStatus_[i].InUse == 1; });
  counts[kSimStack] = SlotsInUse(kMaxStack, 0, [&](int i) { return store_.stack_[i].InUse == 1; });
  counts[kSimOSHits] = std::clamp(store_.OSHitCount, 0, kMaxOSHits - 1);
  counts[kSimAlertLines] = std::clamp(store_.Run.AlertLinesUsed, 0, kAlertLines);
  // A run whose clock has not started has no start and no end, whatever a run before it left in the store.
  const bool started = store_.SimClock >= 0;
  const int32_t startTime = started ? store_.SimStartTime : -1;
  // The archive holds at most 2,184 hours, whatever the clock says.
  const int64_t hours = (static_cast<int64_t>(store_.SimClock) - startTime) / 3600 + 1;
  counts[kSimArchiveHours] = static_cast<int32_t>(std::clamp<int64_t>(hours, 0, kMaxArchivePerform));

  SimulationRunState run{};
  run.SimClock = store_.SimClock;
  run.EndTime = started ? store_.SimEndTime : -1;
  run.WindowWord14 = store_.RunWindowWord;
  run.HighestAlertViewed = static_cast<int16_t>(store_.Run.HighestAlertViewed);
  run.AlertCounter = static_cast<int16_t>(store_.Run.AlertCounter);
  run.AlertLinesUsed = static_cast<int16_t>(counts[kSimAlertLines]);
  // Kept to what a load accepts, so that a saved run always loads again.
  run.SelectedAlertLine = static_cast<int16_t>(std::clamp(store_.Run.SelectedAlertLine, 0, kAlertLines - 1));
  run.ClockSpeed = static_cast<int16_t>(std::clamp(store_.Run.ClockSpeed, 1, 40));
  run.HighlightedDevice = static_cast<int16_t>(store_.Run.HighlightedDevice);
  run.OutputHold = store_.Run.OutputHold;
  run.StartTime = startTime;
  run.StartDay = static_cast<int16_t>(started ? store_.SimStartDay : -1);

  ByteWriter out;
  out.Put(kSimulationMagic);
  out.Put(kSimulationVersion);
  out.Put(counts);
  out.Put(store_.TrackFilePath);
  out.Put(store_.LoadedTrackVersion);
  out.Put(store_.TrackIdentity1);
  out.Put(store_.TrackIdentity2);
  out.Put(store_.LoadedChangeCount);
  out.Write(store_.trainStatus_.data(), sizeof(TrainStatus) * counts[kSimTrains]);
  out.Write(store_.trainStationTimes_.data(), sizeof(TrainStationTime) * counts[kSimTrains]);
  out.Write(store_.trainStops_.data(), sizeof(TrainStop) * counts[kSimTrains]);
  out.Write(store_.permitStatus_.data(), sizeof(PermitStatus) * counts[kSimPermits]);
  out.Write(store_.slowStatus_.data(), sizeof(SlowStatus) * counts[kSimSlowOrders]);
  PutWithoutFlash<BlockStatus>(out, store_.blockStatus_, counts[kSimBlocks]);
  PutWithoutFlash<SwitchStatus>(out, store_.switchStatus_, counts[kSimSwitches]);
  // The file holds running times on the run's clock, whichever clock counts them now.
  std::vector<SignalStatus> signals(store_.signalStatus_.begin(), store_.signalStatus_.begin() + counts[kSimSignals]);
  if (RunningTimesOnMonotonicClock(store_)) {
    const int32_t now = RunningTimeNow(store_);
    for (SignalStatus& status : signals) {
      const int32_t end = status.RunningTimeEnd;
      if (end != -1) status.RunningTimeEnd = TimeAfter(RunningTimeSimNow(store_.SimClock), RunningTimeLeft(end, now));
    }
  }
  out.Write(signals.data(), sizeof(SignalStatus) * signals.size());
  PutWithoutFlash<CrossStatus>(out, store_.crossStatus_, counts[kSimDiamonds]);
  out.Write(store_.orgStatus_.data(), sizeof(OrgStatus) * counts[kSimLocations]);
  out.Write(store_.osHits_.data(), sizeof(OSHit) * counts[kSimOSHits]);
  out.Put(counts[kSimOSHits]);
  out.Write(store_.stack_.data(), sizeof(StackData) * counts[kSimStack]);
  for (int i = 0; i < counts[kSimAlertLines]; ++i) out.Write(store_.Run.AlertLines[i].data(), kAlertLineChars);
  out.Put(run);
  out.Put(store_.perform_);
  out.Write(store_.archivePerform_.data(), sizeof(PerformStatus) * counts[kSimArchiveHours]);
  out.Put(kSimulationMagic);

  if (!ReplaceFile(path, out.Bytes())) {
    store_.ShowMessage("Could not save simulation file", MessageIcon::Error);
    return file_result::kCannotOpen;
  }
  store_.Messages().ShowMessage(path_field::PathMessage("Created new simulation file called \"" + path + "\"."),
                                FieldText(store_.Captions[0], kCaptionChars), MessageIcon::Information,
                                MessageButtons::Ok);
  return file_result::kDone;
}

int SimulationFile::Load(const std::string& path, int report) {
  const bool tell = report != -1;
  // No saved simulation is longer than this: anything behind it is never read.
  constexpr size_t kLargest =
      16 + 4 + 4 * kSimCountWords + kPathChars + 16 +
      kMaxTrainStatus * (sizeof(TrainStatus) + sizeof(TrainStationTime) + sizeof(TrainStop)) +
      kMaxPermitStatus * sizeof(PermitStatus) + kMaxSlowStatus * sizeof(SlowStatus) + kMaxBlocks * sizeof(BlockStatus) +
      kMaxSwitches * sizeof(SwitchStatus) + kMaxSignals * sizeof(SignalStatus) + kMaxCrossings * sizeof(CrossStatus) +
      kMaxLocations * sizeof(OrgStatus) + kMaxOSHits * sizeof(OSHit) + 4 + kMaxStack * sizeof(StackData) +
      kAlertLines * kAlertLineChars + sizeof(SimulationRunState) + sizeof(PerformStatus) +
      kMaxArchivePerform * sizeof(PerformStatus) + 16;
  if (!PathKeptWhole(store_, "saved simulation", path)) return file_result::kCannotOpen;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, kLargest)) {
    if (tell) store_.ShowMessage(kCannotOpen, MessageIcon::Error);
    return file_result::kCannotOpen;
  }
  ByteReader in(bytes);

  int32_t magic[4] = {};
  if (!in.Get(magic) || std::memcmp(magic, kSimulationMagic, sizeof magic) != 0) {
    if (tell) store_.ShowMessage(kIllegal, MessageIcon::Error);
    return file_result::kDamaged;
  }
  const auto damaged = [&] {
    if (tell) store_.ShowMessage(kIllegal, MessageIcon::Error);
    store_.InitSimulationStatus();
    return file_result::kDamaged;
  };

  int32_t version = 0;
  int32_t counts[kSimCountWords] = {};
  char storedTrackPath[kPathChars] = {};
  if (!in.Get(version) || !in.Get(counts) || !in.Get(storedTrackPath)) return damaged();
  for (int i = 0; i < kSimCountWords - 2; ++i)
    if (counts[i] < 0 || counts[i] > kLimits.Capacity[i]) return damaged();

  // The track file is always looked for beside the saved simulation, under its stored name.
  const std::string expected = FolderPart(path) + FileNamePart(FieldText(storedTrackPath));
  if (expected != FieldText(store_.TrackFilePath)) {
    const int loaded = TrackFile(store_).Load(expected, report);
    if (loaded != file_result::kDone) {
      store_.InitSimulationStatus();
      return loaded;
    }
    SetFieldText(store_.TrackFilePath, expected);
  }

  int32_t identity[4] = {};
  if (!in.Get(identity)) return damaged();
  if (identity[0] != store_.LoadedTrackVersion || identity[1] != store_.TrackIdentity1 ||
      identity[2] != store_.TrackIdentity2 || identity[3] != store_.LoadedChangeCount) {
    store_.ShowMessage(path_field::PathMessage("This simulation file was created from a different version of the \"" +
                                               expected + "\" track file and, therefore, cannot be loaded."),
                       MessageIcon::Error);
    store_.InitSimulationStatus();
    return file_result::kOtherTrackVersion;
  }

  // Every size follows from the version and the counts: check that all of it is there before taking any.
  const size_t permitBytes = version < 34 ? kOldPermitStatusBytes : sizeof(PermitStatus);
  const size_t switchBytes = version < 32 ? kOldSwitchStatusBytes : sizeof(SwitchStatus);
  const size_t signalBytes = version < 32 ? kOldSignalStatusBytes : sizeof(SignalStatus);
  const size_t crossBytes = version < 33 ? kOldCrossStatusBytes : sizeof(CrossStatus);
  const bool hasHitCount = version > 30;
  const size_t body =
      size_t(counts[kSimTrains]) * (sizeof(TrainStatus) + sizeof(TrainStationTime) + sizeof(TrainStop)) +
      size_t(counts[kSimPermits]) * permitBytes + size_t(counts[kSimSlowOrders]) * sizeof(SlowStatus) +
      size_t(counts[kSimBlocks]) * sizeof(BlockStatus) + size_t(counts[kSimSwitches]) * switchBytes +
      size_t(counts[kSimSignals]) * signalBytes + size_t(counts[kSimDiamonds]) * crossBytes +
      size_t(counts[kSimLocations]) * sizeof(OrgStatus) + size_t(counts[kSimOSHits]) * sizeof(OSHit) +
      (hasHitCount ? 4 : 0) + size_t(counts[kSimStack]) * sizeof(StackData) +
      size_t(counts[kSimAlertLines]) * kAlertLineChars + sizeof(SimulationRunState) + sizeof(PerformStatus) +
      size_t(counts[kSimArchiveHours]) * sizeof(PerformStatus) + sizeof kSimulationMagic;
  if (in.Left() < body) return damaged();
  const uint8_t* trains = in.Take(sizeof(TrainStatus) * counts[kSimTrains]);
  const uint8_t* stationTimes = in.Take(sizeof(TrainStationTime) * counts[kSimTrains]);
  const uint8_t* stops = in.Take(sizeof(TrainStop) * counts[kSimTrains]);
  const uint8_t* permits = in.Take(permitBytes * counts[kSimPermits]);
  const uint8_t* slows = in.Take(sizeof(SlowStatus) * counts[kSimSlowOrders]);
  const uint8_t* blocks = in.Take(sizeof(BlockStatus) * counts[kSimBlocks]);
  const uint8_t* switches = in.Take(switchBytes * counts[kSimSwitches]);
  const uint8_t* signals = in.Take(signalBytes * counts[kSimSignals]);
  const uint8_t* crosses = in.Take(crossBytes * counts[kSimDiamonds]);
  const uint8_t* orgs = in.Take(sizeof(OrgStatus) * counts[kSimLocations]);
  const uint8_t* hits = in.Take(sizeof(OSHit) * counts[kSimOSHits]);
  int32_t hitCount = counts[kSimOSHits];
  if (hasHitCount) in.Get(hitCount);
  const uint8_t* stack = in.Take(sizeof(StackData) * counts[kSimStack]);
  const uint8_t* alerts = in.Take(size_t(kAlertLineChars) * counts[kSimAlertLines]);
  SimulationRunState run{};
  PerformStatus running{};
  in.Get(run);
  in.Get(running);
  const uint8_t* archive = in.Take(sizeof(PerformStatus) * counts[kSimArchiveHours]);
  in.Get(magic);
  if (std::memcmp(magic, kSimulationMagic, sizeof magic) != 0) return damaged();
  // Values that index a table or divide must be ones the program could have written.
  const int32_t alertLines = run.AlertLinesUsed;
  const int32_t selectedLine = run.SelectedAlertLine;
  // The run's elapsed time picks the hourly archive slot, and the ticks add to its clock. A clock of -1 has
  // not started, whatever start and end a run reset before it left beside it; a run saved with no start (-1)
  // has only its clock bounded.
  const bool notStarted = run.SimClock == -1;
  const bool clockFits =
      notStarted || (run.StartTime == -1 ? ClockWithinArchive(run.StartTime, run.SimClock)
                                         : RunClockFits(run.StartDay, run.StartTime, run.SimClock, run.EndTime));
  if (!clockFits) return damaged();
  if (hitCount < 0 || hitCount >= kMaxOSHits || alertLines < 0 || alertLines > kAlertLines || selectedLine < 0 ||
      selectedLine >= kAlertLines || run.ClockSpeed < 1 || run.ClockSpeed > 40) {
    return damaged();
  }

  // Every time, position and index the engine reckons with must be one the program could have written.
  const RunCheck check(store_, notStarted ? -1 : run.StartTime, run.SimClock);
  for (int i = 0; i < counts[kSimTrains]; ++i) {
    if (!check.Train(RecordAt<TrainStatus>(trains, i)) ||
        !check.StationTimes(RecordAt<TrainStationTime>(stationTimes, i)))
      return damaged();
  }
  // An old permit record is laid over the reset values; the bytes it lacks are not among those checked.
  const auto permitAt = [&](int i, PermitStatus record) {
    const uint8_t* old = permits + permitBytes * i;
    if (permitBytes == sizeof(PermitStatus)) {
      std::memcpy(&record, old, sizeof record);
    } else {
      TakeBytes(record, old, 0, 22);
      TakeBytes(record, old, 25, 33);
    }
    return record;
  };
  for (int i = 0; i < counts[kSimPermits]; ++i)
    if (!check.Permit(permitAt(i, PermitStatus{}))) return damaged();
  for (int i = 0; i < counts[kSimSlowOrders]; ++i)
    if (!check.Slow(RecordAt<SlowStatus>(slows, i))) return damaged();
  for (int i = 0; i < counts[kSimBlocks]; ++i)
    if (!check.Block(RecordAt<BlockStatus>(blocks, i))) return damaged();
  // The device records of an older run lack bytes, none of them among those checked.
  for (int i = 0; i < counts[kSimSwitches]; ++i)
    if (!check.Switch(DeviceRecord(SwitchStatus{}, switches + switchBytes * i, switchBytes, kOldSwitchKept)))
      return damaged();
  for (int i = 0; i < counts[kSimSignals]; ++i)
    if (!check.Signal(DeviceRecord(SignalStatus{}, signals + signalBytes * i, signalBytes, kOldSignalKept)))
      return damaged();
  for (int i = 0; i < counts[kSimDiamonds]; ++i)
    if (!check.Cross(DeviceRecord(CrossStatus{}, crosses + crossBytes * i, crossBytes, kOldCrossKept)))
      return damaged();

  store_.InitSimulationStatus();
  // The loaded state is the starting point, not a change to record.
  store_.RecordingSuppressed = 1;
  std::memcpy(store_.trainStatus_.data(), trains, sizeof(TrainStatus) * counts[kSimTrains]);
  for (int i = 0; i < counts[kSimTrains]; ++i) store_.NoteTrainSlot(i);
  std::memcpy(store_.trainStationTimes_.data(), stationTimes, sizeof(TrainStationTime) * counts[kSimTrains]);
  std::memcpy(store_.trainStops_.data(), stops, sizeof(TrainStop) * counts[kSimTrains]);
  for (int i = 0; i < counts[kSimPermits]; ++i) {
    if (permitBytes == sizeof(PermitStatus)) {
      std::memcpy(&store_.permitStatus_[i], permits + permitBytes * i, sizeof(PermitStatus));
      continue;
    }
    store_.UpdatePermitStatus(i, permitAt(i, store_.GetPermitStatus(i)));
  }
  std::memcpy(store_.slowStatus_.data(), slows, sizeof(SlowStatus) * counts[kSimSlowOrders]);
  // A status of a device the territory does not have stays as the reset left it: earlier builds' resets could
  // leave a larger territory's statuses in use, and their saved runs hold them.
  const auto freeBlocks = FreeSlotRecords(store_.blockStatus_, store_.blocksInUse_, counts[kSimBlocks]);
  std::memcpy(store_.blockStatus_.data(), blocks, sizeof(BlockStatus) * counts[kSimBlocks]);
  for (const auto& [i, record] : freeBlocks) store_.blockStatus_[static_cast<size_t>(i)] = record;
  for (int i = 0; i < counts[kSimSwitches]; ++i) {
    if (!Corvane3Data::SlotBitIn(store_.switchesInUse_, i)) continue;
    const uint8_t* old = switches + switchBytes * i;
    if (switchBytes == sizeof(SwitchStatus)) {
      std::memcpy(&store_.switchStatus_[i], old, sizeof(SwitchStatus));
      continue;
    }
    SwitchStatus record = store_.GetSwitchStatus(i);
    record = DeviceRecord(record, old, switchBytes, kOldSwitchKept);
    record.Byte113 = record.Byte114 = 0;
    store_.UpdateSwitchStatus(i, record, 0);
  }
  for (int i = 0; i < counts[kSimSignals]; ++i) {
    if (!Corvane3Data::SlotBitIn(store_.signalsInUse_, i)) continue;
    const uint8_t* old = signals + signalBytes * i;
    if (signalBytes == sizeof(SignalStatus)) {
      std::memcpy(&store_.signalStatus_[i], old, sizeof(SignalStatus));
      continue;
    }
    SignalStatus record = store_.GetSignalStatus(i);
    record = DeviceRecord(record, old, signalBytes, kOldSignalKept);
    record.CTCClearRequest = record.CTCCancelRequest = 0;
    store_.UpdateSignalStatus(i, record, 0);
  }
  for (int i = 0; i < counts[kSimDiamonds]; ++i) {
    if (!Corvane3Data::SlotBitIn(store_.crossesInUse_, i)) continue;
    const uint8_t* old = crosses + crossBytes * i;
    if (crossBytes == sizeof(CrossStatus)) {
      std::memcpy(&store_.crossStatus_[i], old, sizeof(CrossStatus));
      continue;
    }
    CrossStatus record = store_.GetCrossStatus(i);
    record = DeviceRecord(record, old, crossBytes, kOldCrossKept);
    store_.UpdateCrossStatus(i, record);
  }
  // The file holds running times on the run's clock. An end no run of this build can hold (earlier builds saved
  // CTC control mode's as seconds of the computer's clock, hours ahead of the run's or behind it) is held to a
  // whole running time from the load: never longer, so no route stays held beyond one, and never shorter, so
  // none ends early. The minute's work releases a running time once due, so a run saved between an end and
  // that work holds the end less than a minute behind its clock: such an end ends at the next step. In CTC
  // control mode the computer's clock counts on from what each had left.
  {
    constexpr int64_t kMinuteWorkSeconds = 60;  // the minute's work runs once a simulated minute
    const bool monotonic = RunningTimesOnMonotonicClock(store_);
    const int32_t saved = RunningTimeSimNow(run.SimClock);
    const int32_t now = monotonic ? RunningTimeNow(store_) : saved;
    for (int i = 0; i < counts[kSimSignals]; ++i) {
      const int32_t end = store_.signalStatus_[i].RunningTimeEnd;
      if (end == -1) continue;
      const int64_t ahead = int64_t{end} - saved;
      if (ahead <= -kMinuteWorkSeconds || ahead > kRunningTimeSeconds) {
        store_.signalStatus_[i].RunningTimeEnd = TimeAfter(now, kRunningTimeSeconds);
      } else if (monotonic) {
        store_.signalStatus_[i].RunningTimeEnd = TimeAfter(now, RunningTimeLeft(end, saved));
      }
    }
  }
  for (int i = 0; i < counts[kSimBlocks]; ++i) WithoutFlash(store_.blockStatus_[i]);
  for (int i = 0; i < counts[kSimSwitches]; ++i) WithoutFlash(store_.switchStatus_[i]);
  for (int i = 0; i < counts[kSimDiamonds]; ++i) WithoutFlash(store_.crossStatus_[i]);
  store_.NoteTimedWorkOfAllDevices();
  std::memcpy(store_.orgStatus_.data(), orgs, sizeof(OrgStatus) * counts[kSimLocations]);
  std::memcpy(store_.osHits_.data(), hits, sizeof(OSHit) * counts[kSimOSHits]);
  store_.osHitsReach_ = std::max(store_.osHitsReach_, counts[kSimOSHits]);
  store_.osHitStretchesKnown_ = false;
  store_.OSHitCount = hitCount;
  std::memcpy(store_.stack_.data(), stack, sizeof(StackData) * counts[kSimStack]);
  for (int i = 0; i < kAlertLines; ++i) {
    auto& line = store_.Run.AlertLines[i];
    line.fill('\0');
    if (i < counts[kSimAlertLines]) std::memcpy(line.data(), alerts + size_t(kAlertLineChars) * i, kAlertLineChars - 1);
  }
  store_.perform_ = running;
  std::memcpy(store_.archivePerform_.data(), archive, sizeof(PerformStatus) * counts[kSimArchiveHours]);
  store_.NoteEveryStatusWritten();  // the tables above were copied in whole
  store_.RecordingSuppressed = 0;

  // Top speed of each train type over the ordinary blocks, as a track file load works it out.
  for (int t = 0; t < kMaxTrainTypes; ++t) {
    TrainType type = store_.GetTrainType(t);
    if (type.InUse == 0) continue;
    int16_t top = 0;
    for (int b = 0; b < kMaxBlocks; ++b) {
      const BlockData& block = store_.blockData_[b];
      if (block.InUse == 0 || block.PassThrough == 1) continue;
      for (int d = 0; d < 2; ++d)
        if (block.SpeedMax[d][t] > top) top = block.SpeedMax[d][t];
    }
    type.TopSpeed = top;
    store_.UpdateTrainType(t, type);
  }

  if (notStarted) {
    store_.ResetSimClock();
  } else {
    store_.SetSimClock(run.SimClock);
    store_.SetSimEndTime(run.EndTime);
    store_.SetSimStartTime(run.StartTime);
    store_.SetSimStartDay(run.StartDay);
  }
  store_.RunWindowWord = run.WindowWord14;
  store_.Run.HighestAlertViewed = run.HighestAlertViewed;
  store_.Run.AlertCounter = run.AlertCounter;
  store_.Run.AlertLinesUsed = alertLines;
  store_.Run.SelectedAlertLine = selectedLine;
  // The file keeps no word of a line chosen: the saved line counts as shown where new alerts are.
  store_.Run.AlertLineChosen = alertLines > 0 && store_.GetOptionData().DisplayLastAlert != 0 ? 1 : 0;
  store_.Run.ClockSpeed = run.ClockSpeed;
  store_.Run.SavedClockSpeed = run.ClockSpeed;
  store_.Run.HighlightedDevice = -1;
  store_.Run.SelectedTrain = -1;  // its slot holds another train now: the engine must not follow it
  store_.Run.OutputHold = run.OutputHold != 0 ? 1 : 0;
  store_.Run.SimStopped = 1;
  store_.Run.SimPaused = 0;
  store_.Run.RunStarted = 0;
  store_.Run.SelectedDevice = -1;

  CountData countData = store_.GetCountData();
  countData.Words[kCountRunningTrains] = counts[kSimTrains];
  store_.UpdateCountData(countData);
  store_.RedrawPerformanceLine();  // the restored figures, at the restored clock
  FileCommands(store_).AddOldFile(path);
  return file_result::kDone;
}
