// The playback file: the recording a run in recording mode writes and the
// replay that applies it again.
#pragma once

#include <cstdint>

#include "store/records.h"
#include "store/services.h"

class Corvane3Data;
struct PlaybackHeader;

class PlaybackFile {
 public:
  explicit PlaybackFile(Corvane3Data& store) : store_(store) {}

  // Asks for the recording's file name and writes its header: 0, or 3 when the dialog was cancelled.
  int Create(int32_t clockAtStart);
  // Writes the held-back records and closes the recording; the next record reopens it. In a tick the close
  // waits for the tick's write at its end.
  void Close();
  // The run is being replaced (a reset of the territory or of the run): a recording of it ends here, every
  // held record written and the file closed. Nothing more is appended to it: while the mode records, the next
  // run asks for a file of its own. The mode is the user's and stays as it is.
  void EndWithReplacedRun();
  // Writes the held-back records stamped before `time`, each with its own time stamp, the earlier first, and
  // empties their slots: a record of `time` must never come before one of an earlier time, since the replay
  // stops at the first later stamp.
  void WriteHeldBefore(int32_t time);
  // Appends one record (the index goes in front of the image for the kinds that carry one) to the
  // recording: at once, or in a tick (PlaybackBatch) with the tick's other records at its end. A failed
  // write is reported once and stops the recording until the next Create; returns false then.
  bool WriteRecord(int32_t time, PlaybackKind kind, int32_t index, const void* image, uint32_t size);
  // Writes the records waiting for the end of the tick with one write, then closes the file when `close`
  // (or a close waits for this write). A failed write cuts the file back to the end of its last whole
  // moment (a moment's held-back images come with a later write), is reported once and stops the recording;
  // returns false then.
  bool WritePending(bool close = false);
  // Applies the recorded records whose time has come, up to clock, through the accessors with recording
  // suppressed. 8 applied, more remain; 7 the recording has ended (end of file, or a damaged record,
  // reported as "Problem with playback file.") and the store's PlaybackIn is closed.
  int Read(int32_t clock);

  // Whether the header's run values are ones a recording of this program can hold: a start day and
  // time within the week, a clock no further past the start than a saved run may be, and an end after
  // the start (or none). The ticks add to that clock and the clock text takes the day apart, so anything
  // else is a damaged file. (The track file's values are compared with the loaded territory's.)
  static bool HeaderFits(const PlaybackHeader& header);

 private:
  Corvane3Data& store_;
};

// While one lives, the recorded records wait in the store's recorder and are written with one write when the last one
// ends: a tick's records cost one write call instead of one each, and a failed write is still told in the
// tick that made it. The bytes and their order are those written one record at a time.
class PlaybackBatch {
 public:
  explicit PlaybackBatch(Corvane3Data& store);
  ~PlaybackBatch();
  PlaybackBatch(const PlaybackBatch&) = delete;
  PlaybackBatch& operator=(const PlaybackBatch&) = delete;

 private:
  Corvane3Data& store_;
};
