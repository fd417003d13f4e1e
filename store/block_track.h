// What the path walks and a train's step read of a block's definition, packed.
// A definition is 547 bytes and these fields lie across it; the walks of every
// train at every tick read them for thousands of blocks, and at 16 bytes a
// block the whole territory's stays in the processor's nearest caches. The
// store keeps one with each definition, written by the definition's one writer.
#pragma once

#include <cstdint>

#include "store/records.h"

struct BlockTrack {
  int32_t Length;
  int16_t LeftNeighbour;
  int16_t RightNeighbour;
  int16_t LeftSignal;
  int16_t RightSignal;
  uint8_t InUse;
  uint8_t PassThrough;
  // What stands at each end, EndFlag bits: bit (flag << d) for the end a move in direction d leaves by.
  uint8_t Ends;
  // Which of the block's names are set: Corvane3Data::BlockName bits.
  uint8_t NamesSet;
};
static_assert(sizeof(BlockTrack) == 16);

namespace block_track {

enum EndFlag : uint8_t {
  kRouteEnd = 1,   // a signal or an entrance/exit location: a route ends there; 1 left end, 2 right end
  kSignalled = 4,  // the end is signalled: 4 left end, 8 right end
};

// The flag for the end of a block a move in `direction` leaves it by: its right end for 1, its left end
// otherwise.
inline uint8_t AtEnd(EndFlag flag, int direction) { return direction == 1 ? flag << 1 : flag; }

inline bool RouteEndsAt(const BlockTrack& block, int direction) {
  return (block.Ends & AtEnd(kRouteEnd, direction)) != 0;
}
inline bool SignalledAt(const BlockTrack& block, int direction) {
  return (block.Ends & AtEnd(kSignalled, direction)) != 0;
}

inline BlockTrack Of(const BlockData& block, uint8_t namesSet) {
  // A location is named when its field holds a first character.
  const auto routeEnd = [](int16_t signal, const char* location) { return signal != -1 || location[0] != '\0'; };
  const uint8_t ends = (routeEnd(block.LeftSignal, block.LeftLocation) ? AtEnd(kRouteEnd, 0) : 0) |
                       (routeEnd(block.RightSignal, block.RightLocation) ? AtEnd(kRouteEnd, 1) : 0) |
                       (block.SignalledLeft != 0 ? AtEnd(kSignalled, 0) : 0) |
                       (block.SignalledRight != 0 ? AtEnd(kSignalled, 1) : 0);
  return {.Length = block.Length,
          .LeftNeighbour = block.LeftNeighbour,
          .RightNeighbour = block.RightNeighbour,
          .LeftSignal = block.LeftSignal,
          .RightSignal = block.RightSignal,
          .InUse = block.InUse,
          .PassThrough = block.PassThrough,
          .Ends = ends,
          .NamesSet = namesSet};
}

}  // namespace block_track
