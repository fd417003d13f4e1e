/*
 * Gathers each entry position's six separately stored fields into one Entry and writes them back,
 * so NormaliseStartEntries can move the entries that have a train to the front, sorted by train
 * slot, and fill every later position with the empty entry.
 */
#include "store/start_entries.h"

#include <algorithm>
#include <vector>

namespace start_entries {

Entry EntryAt(const StartTime& start, int k) {
  return {start.TrainIndex[k], start.PairedIndex[k], start.Bytes210[k],
          start.Words260[k],   start.Bytes360[k],    start.Bytes410[k]};
}

void SetEntry(StartTime& start, int k, const Entry& entry) {
  start.TrainIndex[k] = entry.Train;
  start.PairedIndex[k] = entry.Block;
  start.Bytes210[k] = entry.Direction;
  start.Words260[k] = entry.CrewTime;
  start.Bytes360[k] = entry.WorkArea;
  start.Bytes410[k] = entry.EntryPoint;
}

}  // namespace start_entries

void NormaliseStartEntries(StartTime& start) {
  using namespace start_entries;
  std::vector<Entry> entries;
  for (int k = 0; k < kStartTimeTrains; ++k) {
    const Entry entry = EntryAt(start, k);
    // Entries without a train are dropped here; for example trains 5, none, 2 become 2, 5, none.
    if (entry.Train != kNoTrain) entries.push_back(entry);
  }
  // Equal train slots keep their order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Train < b.Train; });
  // Every field has all bits set, the empty value for every position past the kept entries.
  const Entry none{kNoTrain, 0xFFFF, 0xFF, -1, 0xFF, 0xFF};
  for (int k = 0; k < kStartTimeTrains; ++k)
    SetEntry(start, k, k < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(k)] : none);
}
