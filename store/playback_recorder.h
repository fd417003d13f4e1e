// The playback recorder: the sink that the store's accessors hand every changed
// run-time record to. It records only while a run is being recorded, holds the
// last train status and block status image back so that a run of updates of
// one train (or block) within one tick becomes one record, and appends the
// records to the store's recording file in the order of their times: what it
// holds goes out, with its own time, before any record of a later moment.
//
// A record carries the moment the run first shows its change. A change made
// between ticks (the dispatcher's) shows at once, at the clock. A tick shows
// its changes when it ends, at the clock it ends on: what it changes before
// its clock moves (or decides not to) is held under a moment hold, and goes
// out stamped with the clock at the hold's release.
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

  // Holds every record until the matching ReleaseMoment. Holds nest: a tick run again inside a message box of
  // another releases what both held once its own clock has moved.
  void HoldMoment() { ++holds_; }
  // Ends one hold and writes every held record, in the order made, stamped with the clock now.
  void ReleaseMoment();
  // Writes every record held so far as ReleaseMoment does, the holds left as they are: the run is replaced
  // within a moment, and its recording ends with what it changed up to there.
  void WriteHeldMoment();
  // A new recording starts: what the run before held goes nowhere.
  void DropHeldMoment() {
    held_.clear();
    heldBytes_.clear();
  }

  // The records of a tick, waiting for its one write at its end (PlaybackBatch): the first PendingBytes bytes
  // of Pending, which keeps its size from tick to tick. And whether a close asked for in the tick waits for
  // that write.
  std::vector<unsigned char> Pending;
  size_t PendingBytes = 0;
  int32_t BatchDepth = 0;
  bool CloseAfterBatch = false;
  // From the creation of a recording until the run it records ends: replaced, the recording ends with it.
  bool RecordingOpen = false;
  // The moments (time stamps) of the waiting bytes: the first, the last and where the last one's records begin.
  int32_t PendingFirstMoment = 0;
  int32_t PendingLastMoment = 0;
  size_t PendingLastMomentAt = 0;
  // The moment of the file's last records and the offset where that moment's records begin (-1: none written
  // yet). A write that fails with more records of that moment (the images held back from it) cuts the file
  // back to that offset: the recording ends with its last whole moment, never half of one.
  int32_t FileMoment = 0;
  long FileMomentStart = -1;

 private:
  // A record kept under a moment hold: its image (an alert line's text as it was then) in heldBytes_.
  struct HeldChange {
    PlaybackKind Kind;
    int32_t Index;
    uint32_t Size;
    size_t At;
  };

  // The writing half of RecordChange, out of line: most changes are not recorded, and their early return
  // should not pay for this half's stack frame.
  [[gnu::noinline]] void WriteChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size);
  [[gnu::noinline]] void HoldChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size);
  // An alert line's text as recorded: terminated and zero-filled to its fixed width.
  static void AlertLineImage(const char* text, char (&line)[151]);
  template <class Record>
  void HoldBack(HeldPlaybackRecord<Record>& held, PlaybackKind kind, int32_t index, const void* record);

  Corvane3Data& store_;
  int holds_ = 0;
  std::vector<HeldChange> held_;
  std::vector<unsigned char> heldBytes_;
};
