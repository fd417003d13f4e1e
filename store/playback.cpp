// Creating, appending to and closing the playback recording.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "store/atomic_file.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/kept_paths.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/run_times.h"

namespace {

constexpr const char* kWriteFailed = "Could not write to the playback file.  The recording has stopped.";

PlaybackHeader BuildHeader(const Corvane3Data& store, int32_t clockAtStart) {
  PlaybackHeader header{};
  std::memcpy(header.Magic, kPlaybackMagic, sizeof header.Magic);
  header.Version = static_cast<int16_t>(store.PlaybackVersion);
  // Bytes after the terminator are written as zeros, never as whatever the field held before.
  SetFieldText(header.TrackPath, FieldText(store.TrackFilePath));
  header.TrackVersion = static_cast<int16_t>(store.LoadedTrackVersion);
  header.ReservedIdentity = static_cast<int16_t>(store.TrackReservedWord);
  header.Identity1 = store.TrackIdentity1;
  header.Identity2 = store.TrackIdentity2;
  header.ChangeCount = store.ChangeCount;
  header.ChangeCountCopy = store.ChangeCount;
  header.ClockAtStart = clockAtStart;
  header.StartTime = store.SimStartTime;
  header.StartDay = store.SimStartDay;
  header.EndTime = store.SimEndTime;
  return header;
}

bool WriteHeaderFile(const std::string& path, const PlaybackHeader& header) {
  return ReplaceFile(path, &header, sizeof header);
}

}  // namespace

bool PlaybackFile::HeaderFits(const PlaybackHeader& header) {
  return RunClockFits(header.StartDay, header.StartTime, header.ClockAtStart, header.EndTime);
}

int PlaybackFile::Create(int32_t clockAtStart) {
  // A new recording starts: the records of this tick already made go to the one before, whose file is
  // closed; what it holds back is dropped.
  WritePending(true);
  const PlaybackHeader header = BuildHeader(store_, clockAtStart);
  for (;;) {
    const std::string path = store_.Shell().AskSaveFileName(
        {kPlaybackFilter, FieldText(store_.DialogFolder), FieldText(store_.PlaybackFileName), "*"});
    if (path.empty()) {
      // The run goes on without a recording: nothing may be appended to an older file of that name.
      store_.PlaybackWriteFailed = 1;
      store_.Recorder().RecordingOpen = false;
      return 3;
    }
    // Records are appended by the kept name: a cut one would write them to another file.
    if (!PathKeptWhole(store_, "recording", path, PathRefusal::BeforeAskingAgain)) continue;
    if (WriteHeaderFile(path, header)) {
      store_.HeldTrainStatus.Time = -1;
      store_.HeldBlockStatus.Time = -1;
      store_.Recorder().DropHeldMoment();
      store_.Recorder().FileMomentStart = -1;
      store_.PlaybackWriteFailed = 0;
      store_.Recorder().RecordingOpen = true;
      SetFieldText(store_.PlaybackFileName, path);
      return 0;
    }
    // Said before the dialog asks again, also while an interface holds its other boxes back.
    store_.ShowBeforeDialog("Could not create playback file.", MessageIcon::Error);
  }
}

bool PlaybackFile::WriteRecord(int32_t time, PlaybackKind kind, int32_t index, const void* image, uint32_t size) {
  if (store_.PlaybackWriteFailed) return false;
  // Time stamp, kind and, for the kinds that carry one, the index, then the image: appended to the bytes
  // waiting for the write (no record is made on its own).
  PlaybackRecorder& recorder = store_.Recorder();
  const bool withIndex = PlaybackKindHasIndex(kind);
  const size_t bytes = kPlaybackRecordHead + (withIndex ? 2 : 0) + size;
  if (recorder.PendingBytes == 0) {
    recorder.PendingFirstMoment = recorder.PendingLastMoment = time;
    recorder.PendingLastMomentAt = 0;
  } else if (time != recorder.PendingLastMoment) {
    recorder.PendingLastMoment = time;
    recorder.PendingLastMomentAt = recorder.PendingBytes;
  }
  if (recorder.PendingBytes + bytes > recorder.Pending.size())
    recorder.Pending.resize(std::max(2 * recorder.Pending.size(), recorder.PendingBytes + bytes));
  unsigned char* at = recorder.Pending.data() + recorder.PendingBytes;
  recorder.PendingBytes += bytes;
  std::memcpy(at, &time, 4);
  at[4] = static_cast<unsigned char>(kind);
  at += kPlaybackRecordHead;
  if (withIndex) {
    const int16_t index16 = static_cast<int16_t>(index);
    std::memcpy(at, &index16, 2);
    at += 2;
  }
  std::memcpy(at, image, size);
  return store_.Recorder().BatchDepth > 0 || WritePending();
}

bool PlaybackFile::WritePending(bool close) {
  PlaybackRecorder& recorder = store_.Recorder();
  close = close || store_.Recorder().CloseAfterBatch;
  store_.Recorder().CloseAfterBatch = false;
  bool written = true;
  if (recorder.PendingBytes > 0 && !store_.PlaybackWriteFailed) {
    written = false;
    if (!store_.PlaybackOut) {
      store_.PlaybackOut = std::fopen(store_.PlaybackFileName, "ab");
      if (store_.PlaybackOut) {
        // Unbuffered: the bytes go to the file in one call, pushed out at once, so a failure is seen here.
        std::setvbuf(store_.PlaybackOut, nullptr, _IONBF, 0);
        // Appends go to the end anyway; seeking there makes ftell tell where the next record starts.
        std::fseek(store_.PlaybackOut, 0, SEEK_END);
      }
    }
    long before = -1;
    if (store_.PlaybackOut) {
      before = std::ftell(store_.PlaybackOut);
      written = std::fwrite(recorder.Pending.data(), recorder.PendingBytes, 1, store_.PlaybackOut) == 1 &&
                std::fflush(store_.PlaybackOut) == 0;
      if (!written) {
        std::fclose(store_.PlaybackOut);
        store_.PlaybackOut = nullptr;
      }
    }
    if (written) {
      if (before >= 0 && (recorder.FileMomentStart < 0 || recorder.PendingLastMoment != recorder.FileMoment)) {
        recorder.FileMoment = recorder.PendingLastMoment;
        recorder.FileMomentStart = before + static_cast<long>(recorder.PendingLastMomentAt);
      }
    } else {
      // Cut the torn write off, and with it the part of its first moment already in the file (the images held
      // back from it came with this write): the recording ends with its last whole moment.
      long cut = before;
      if (recorder.FileMomentStart >= 0 && recorder.PendingFirstMoment == recorder.FileMoment)
        cut = recorder.FileMomentStart;
      if (cut >= 0) {
        std::error_code ignored;
        std::filesystem::resize_file(store_.PlaybackFileName, static_cast<uintmax_t>(cut), ignored);
      }
      store_.PlaybackWriteFailed = 1;
      store_.ShowMessage(kWriteFailed, MessageIcon::Error);
    }
  }
  recorder.PendingBytes = 0;
  if (close && store_.PlaybackOut) {
    const bool closed = std::fclose(store_.PlaybackOut) == 0;
    store_.PlaybackOut = nullptr;
    if (!closed && !store_.PlaybackWriteFailed) {
      store_.PlaybackWriteFailed = 1;
      store_.ShowMessage(kWriteFailed, MessageIcon::Error);
    }
  }
  return written;
}

void PlaybackFile::WriteHeldBefore(int32_t time) {
  auto& train = store_.HeldTrainStatus;
  auto& block = store_.HeldBlockStatus;
  const auto write = [&](auto& held, PlaybackKind kind) {
    if (held.Time == -1 || held.Time >= time) return;
    WriteRecord(held.Time, kind, held.Index, &held.Image, sizeof held.Image);
    held.Time = -1;
  };
  if (block.Time != -1 && (train.Time == -1 || block.Time < train.Time)) write(block, PlaybackKind::BlockStatus);
  write(train, PlaybackKind::TrainStatus);
  write(block, PlaybackKind::BlockStatus);
}

void PlaybackFile::Close() {
  if (store_.RecordingSuppressed == 1 || store_.OperatingMode != operating_mode::kRecording ||
      store_.Run.OutputHold == 1)
    return;
  WriteHeldBefore(INT32_MAX);
  if (store_.Recorder().BatchDepth > 0) {
    store_.Recorder().CloseAfterBatch = true;
    return;
  }
  WritePending(true);
}

void PlaybackFile::EndWithReplacedRun() {
  if (!store_.Recorder().RecordingOpen || store_.Run.OutputHold == 1) return;
  // What the run changed in the moment it is replaced in (a peer's commands before its load) is its last.
  store_.Recorder().WriteHeldMoment();
  store_.Recorder().RecordingOpen = false;
  WriteHeldBefore(INT32_MAX);
  WritePending(true);
  // Nothing more is appended to it: a run that takes this one's place is recorded only into a file of its own,
  // which the next Start asks for while the mode the user chose records. The mode, its option and the Mode
  // menu stay as the user chose them.
  store_.PlaybackWriteFailed = 1;
}

PlaybackBatch::PlaybackBatch(Corvane3Data& store) : store_(store) { ++store_.Recorder().BatchDepth; }

PlaybackBatch::~PlaybackBatch() {
  if (--store_.Recorder().BatchDepth == 0 && (store_.Recorder().PendingBytes > 0 || store_.Recorder().CloseAfterBatch))
    PlaybackFile(store_).WritePending();
}
