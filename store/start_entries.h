// A start time's train entries: six fields per entry position, kept apart in the record; read and written
// here together. The start time list stores every start time back with its entries in order, and the
// territory builder writes them so, so that opening the list changes nothing of a fresh territory.
#pragma once

#include <cstdint>

#include "store/records.h"

namespace start_entries {

inline constexpr uint16_t kNoTrain = 0xFFFF;

// One train entry of a start time, its six fields together.
struct Entry {
  uint16_t Train;
  uint16_t Block;
  uint8_t Direction;
  int16_t CrewTime;
  uint8_t WorkArea;
  uint8_t EntryPoint;
};

Entry EntryAt(const StartTime& start, int k);
void SetEntry(StartTime& start, int k, const Entry& entry);

}  // namespace start_entries

// Moves a start time's train entries (those with a train) to the front, ordered by train slot (equal
// slots keep their order), all six fields of an entry together; every field of the positions after
// them becomes -1.
void NormaliseStartEntries(StartTime& start);
