// Status writes made in the slot itself, for the tick's steps, which change a few fields of a train's or a
// block's status at a time: a copy of the record, changed and handed to the updater to be copied back
// whole, costs more than the rest of such a write, the more so as the copy's loads wait on the stores
// just made to it.
//
// The edit gives the slot to change; Write() does what the copying updater (UpdateTrainStatus,
// UpdateBlockStatus) does once it has copied the record, by the same code, and the edit goes on from the
// slot as written. Between the two the slot holds changes not yet written: code run meanwhile that reads
// the slot sees them, and a write of the same slot by other code meanwhile must not happen (it would be
// compared against the edit's state before, not its own). A slot the updater refuses (a bad index, a
// train slot not in use) is changed in a copy that Write() hands to the updater, which refuses it as ever.
// WriteLast() is the edit's last write: it does not take the slot as written for a write to come, which most
// edits of a step, written once, would take for nothing.
#pragma once

#include <cassert>

#include "store/corvane3_data.h"
#include "store/records.h"

class TrainStatusEdit {
 public:
  TrainStatusEdit(Corvane3Data& store, int index);
  TrainStatusEdit(const TrainStatusEdit&) = delete;
  TrainStatusEdit& operator=(const TrainStatusEdit&) = delete;

  TrainStatus& operator*() const { return *record_; }
  TrainStatus* operator->() const { return record_; }
  int Index() const { return index_; }
  void Write(int recordPlayback = 1);
  void WriteLast(int recordPlayback = 1);
  // Write() when train writes do not merge (Corvane3Data::TrainWritesMerge); else nothing, and the
  // edit's next Write() writes these changes with its own. Only for an edit that is written again.
  void WriteOrMerge() {
    if (!store_.TrainWritesMerge()) Write();
  }

 private:
  void Written(int recordPlayback);

  Corvane3Data& store_;
  int index_;
  TrainStatus* record_;
  bool ended_ = false;  // written last
  Corvane3Data::TrainStatusBefore before_;
  TrainStatus copy_;  // only for a slot the updater refuses
};

class BlockStatusEdit {
 public:
  BlockStatusEdit(Corvane3Data& store, int index);
  BlockStatusEdit(const BlockStatusEdit&) = delete;
  BlockStatusEdit& operator=(const BlockStatusEdit&) = delete;

  BlockStatus& operator*() const { return *record_; }
  BlockStatus* operator->() const { return record_; }
  void Write(int forceTrainRepaint = 0, int noOutput = 0);
  void WriteLast(int forceTrainRepaint = 0, int noOutput = 0);

 private:
  void Written(int forceTrainRepaint, int noOutput);

  Corvane3Data& store_;
  int index_;
  BlockStatus* record_;
  bool ended_ = false;  // written last
  Corvane3Data::BlockStatusBefore before_;
  BlockStatus copy_;  // only for a bad index
};
