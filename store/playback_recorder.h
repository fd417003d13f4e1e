// The playback recorder: the sink that the store's accessors hand every changed
// run-time record to. It records only while a run is being recorded, holds the
// last train status and block status image back so that a run of updates of
// one train (or block) within one tick becomes one record, and appends the
// records to the store's recording file in the order of their times: what it
// holds goes out, with its own time, before any record of a later moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/services.h"

class Corvane3Data;
template <class Record>
struct HeldPlaybackRecord;

class PlaybackRecorder : public PlaybackSink {
 public:
  explicit PlaybackRecorder(Corvane3Data& store) : store_(store) {}
  void RecordChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size) override;

  // The records of a tick, waiting for its one write at its end (PlaybackBatch): the first PendingBytes bytes
  // of Pending, which keeps its size from tick to tick. And whether a close asked for in the tick waits for
  // that write.
  std::vector<unsigned char> Pending;
  size_t PendingBytes = 0;
  int32_t BatchDepth = 0;
  bool CloseAfterBatch = false;
  // From the creation of a recording until the run it records ends: replaced, the recording ends with it.
  bool RecordingOpen = false;

 private:
  // The writing half of RecordChange, out of line: most changes are not recorded, and their early return
  // should not pay for this half's stack frame.
  [[gnu::noinline]] void WriteChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size);
  template <class Record>
  void HoldBack(HeldPlaybackRecord<Record>& held, PlaybackKind kind, int32_t index, const void* record);

  Corvane3Data& store_;
};
