#include "store/playback_recorder.h"

#include <cstring>
#include <utility>

#include "store/corvane3_data.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"

static_assert(kPlaybackAlertBytes == 151);

template <class Record>
void PlaybackRecorder::HoldBack(HeldPlaybackRecord<Record>& held, PlaybackKind kind, int32_t index,
                                const void* record) {
  const int32_t now = store_.SimClock;
  // Another record of the same moment pushes the held image out (an earlier moment's went before this call).
  if (held.Time != -1 && !(held.Time == now && held.Index == index)) {
    PlaybackFile(store_).WriteRecord(held.Time, kind, held.Index, &held.Image, sizeof(Record));
  }
  held.Time = now;
  held.Index = index;
  std::memcpy(&held.Image, record, sizeof(Record));
}

void PlaybackRecorder::RecordChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size) {
  if (!store_.RecordsPlayback()) return;
  if (holds_ > 0) return HoldChange(kind, index, record, size);
  WriteChange(kind, index, record, size);
}

void PlaybackRecorder::AlertLineImage(const char* text, char (&line)[151]) {
  std::memset(line, 0, sizeof line);
  std::memcpy(line, text, strnlen(text, sizeof line - 1));
}

void PlaybackRecorder::HoldChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size) {
  char line[kPlaybackAlertBytes];
  if (kind == PlaybackKind::AlertLine) {
    // The line's text as it is now: later alerts may take its place in the list before the release.
    if (index < 0 || index >= kAlertLines) return;
    AlertLineImage(store_.Run.AlertLines[index].data(), line);
    record = line;
    size = sizeof line;
  } else if (!record || size != PlaybackRecordBytes(kind)) {
    return;
  }
  held_.push_back({kind, index, size, heldBytes_.size()});
  const auto* bytes = static_cast<const unsigned char*>(record);
  heldBytes_.insert(heldBytes_.end(), bytes, bytes + size);
}

void PlaybackRecorder::ReleaseMoment() {
  if (holds_ > 0) --holds_;
  WriteHeldMoment();
}

void PlaybackRecorder::WriteHeldMoment() {
  if (held_.empty()) return;
  // Taken out first: a write failure's message box may let a tick run, and what it records comes after these.
  const std::vector<HeldChange> changes = std::exchange(held_, {});
  const std::vector<unsigned char> bytes = std::exchange(heldBytes_, {});
  // A recording stopped meanwhile (a run reset, a failed write) takes no more of them.
  if (!store_.RecordsPlayback()) return;
  for (const HeldChange& change : changes)
    WriteChange(change.Kind, change.Index, bytes.data() + change.At, change.Size);
}

void PlaybackRecorder::WriteChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size) {
  const uint32_t bytes = PlaybackRecordBytes(kind);
  if (bytes == 0) return;
  const int32_t now = store_.SimClock;
  // Whatever is held from an earlier moment goes out first, stamped with its own time: behind a later record
  // the replay would show it late, and a jump would land on a moment without it.
  PlaybackFile(store_).WriteHeldBefore(now);
  if (kind == PlaybackKind::AlertLine) {
    if (index < 0 || index >= kAlertLines) return;
    char line[kPlaybackAlertBytes];
    // A held alert line brings its text as it was when made.
    AlertLineImage(
        record && size == sizeof line ? static_cast<const char*>(record) : store_.Run.AlertLines[index].data(), line);
    PlaybackFile(store_).WriteRecord(now, kind, index, line, sizeof line);
    return;
  }
  if (!record || size != bytes) return;
  switch (kind) {
    case PlaybackKind::TrainStatus:
      HoldBack(store_.HeldTrainStatus, kind, index, record);
      return;
    case PlaybackKind::BlockStatus:
      HoldBack(store_.HeldBlockStatus, kind, index, record);
      return;
    case PlaybackKind::SwitchStatus:
    case PlaybackKind::SignalStatus:
    case PlaybackKind::CrossStatus: {
      // A device slot that is not in use is not recorded.
      int16_t inUse;
      std::memcpy(&inUse, record, sizeof inUse);
      if (inUse == 0) return;
      break;
    }
    default:
      break;
  }
  PlaybackFile(store_).WriteRecord(now, kind, index, record, size);
}
