// Path walks over the device graph: the trace over the switches as they lie,
// and the crew walk over chosen switch positions.
#include <algorithm>

#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "store/train_codes.h"

using namespace interlocking;

int interlocking::TurnAtLoop(const Corvane3Data& store, int current, const BlockTrack& block, int previous,
                             const LastEnd& last, int d, bool anyMark) {
  if (CrossesLoopEnd(store, store.BlockDataRef(current), last)) return AwayFromEntry(block, previous, d);
  const int ahead = d == 1 ? block.RightNeighbour : block.LeftNeighbour;
  const int behind = d == 1 ? block.LeftNeighbour : block.RightNeighbour;
  if (previous == ahead && previous != behind &&
      (MarkedToReverse(store, current, anyMark) || MarkedToReverse(store, previous, anyMark)))
    return 1 - d;
  return d;
}

// A walk starting on a diamond runs along the leg `direction` names and lists it.
void PathTrace::StartOnDiamond(int direction, int start) {
  if (direction < 0 || direction > 3) {
    Finish(-1);
    return;
  }
  const CrossData& cross = store_.CrossDataRef(start - kDiamondBase);
  const int legDirection = direction & 1;  // legs 1 and 3 lead right
  dirs_[0] = legDirection;
  const int leg = cross.Legs[direction];
  if (!IsPathDevice(leg)) {
    Finish(-1);
    return;
  }
  if (IsBlock(leg)) {
    const BlockTrack& block = store_.BlockTrackRef(leg);
    if (ListBlock(leg, block, EnterBlock(store_, leg, block, start, lastEnd_, legDirection))) Finish(-1);
    return;
  }
  Append(leg, legDirection);
  if (leg == end_.Device) Finish(-1);
}

// The main/pass-through test is made once per block listed: it both marks the first main block and decides
// whether the block's occupancy and length are read.
[[gnu::always_inline]] inline bool PathTrace::ListBlock(int device, const BlockTrack& block, int d) {
  const int n = listed_;
  Append(device, d);
  const bool main = block.InUse != 0 && block.PassThrough != 1;
  if (main && firstMain_ < 0) firstMain_ = n;
  if (device == end_.Device) return true;
  if (end_.RouteEnd && block.PassThrough != 1 && RouteEndsAt(block, d)) return true;
  if (!main || !readsMainBlocks_) return false;
  if (end_.UnclearedBlock && store_.BlockStatusRef(device).Occupancy != occupancy::Cleared(d)) return true;
  length_ += block.Length;
  return end_.BlockLength >= 0 && length_ >= end_.BlockLength;
}

// One step of the walk, made in line both where a caller steps and in a whole walk: a whole walk, its trace
// a local of one function, then keeps the trace's state in registers.
[[gnu::always_inline]] inline bool PathTrace::Next() {
  if (ended_) return false;
  // Two entries stay unused: a full list ends with -1, and the last holds the blocking switch.
  if (listed_ >= count_ - 2) return Finish(-1);
  const int n = listed_;
  const int current = ids_[n - 1];
  int d = dirs_[n - 1];
  int next = -1;
  if (IsBlock(current)) {
    const BlockTrack& block = store_.BlockTrackRef(current);
    next = d == 1 ? block.RightNeighbour : block.LeftNeighbour;
  } else if (IsSwitch(current)) {
    const SwitchStatus& status = store_.SwitchStatusRef(current - kSwitchBase);
    next = SwitchExitLeg(store_.SwitchDataRef(current - kSwitchBase), status.TrackCode, status.Position != 0, d);
  } else if (IsDiamond(current)) {
    // A diamond is never the walk's first entry here: a walk starting on one was set out above.
    next = WalkOverDiamond(store_, store_.CrossDataRef(current - kDiamondBase), current, n >= 2 ? ids_[n - 2] : -1,
                           lastEnd_, d);
  }

  if (IsBlock(next)) {
    const BlockTrack& block = store_.BlockTrackRef(next);
    if (ListBlock(next, block, EnterBlock(store_, next, block, current, lastEnd_, d))) Finish(-1);
    return true;
  }
  if (IsSwitch(next)) {
    const SwitchStatus& status = store_.SwitchStatusRef(next - kSwitchBase);
    if (SwitchRefusesEntry(store_.SwitchDataRef(next - kSwitchBase), status.TrackCode, status.Position != 0, current,
                           d))
      return Finish(next);
  } else if (!IsDiamond(next)) {
    return Finish(-1);
  }
  Append(next, d);
  if (next == end_.Device) Finish(-1);
  return true;
}

bool PathTrace::Step() { return Next(); }

PathTrace::Listing PathTrace::List(const Corvane3Data& store, int direction, int start, int32_t* ids, int32_t* dirs,
                                   int count, const PathEnd& end) {
  PathTrace trace(store, direction, start, ids, dirs, count, end);
  while (trace.Next()) {
  }
  return {trace.listed_, trace.blocking_, trace.firstMain_};
}

int Engine::TraceDevicePath(int direction, int start, int32_t* ids, int32_t* dirs, int count, const PathEnd& end) {
  if (ids == nullptr || dirs == nullptr || count < 3) return 0;
  std::fill(ids, ids + count, -1);
  std::fill(dirs, dirs + count, -1);
  const PathTrace::Listing listing = PathTrace::List(Store(), direction, start, ids, dirs, count, end);
  ids[count - 1] = listing.Blocking;
  return listing.Listed;
}

namespace {

// The walk listed up to its end, the entry after it -1.
PathTrace::Listing ListPath(const Corvane3Data& store, int direction, int start, DevicePath& path, const PathEnd& end) {
  const PathTrace::Listing listing =
      PathTrace::List(store, direction, start, path.Ids.data(), path.Dirs.data(), kPathEntries, end);
  // At most kPathEntries - 2 are listed: the entry after them is in range.
  path.Ids[listing.Listed] = path.Dirs[listing.Listed] = -1;
  return listing;
}

}  // namespace

int Engine::TraceListedPath(int direction, int start, DevicePath& path, const PathEnd& end) {
  return ListPath(Store(), direction, start, path, end).Listed;
}

int Engine::TraceKeptPath(int direction, int start, KeptPath& kept, const PathEnd& end) {
  kept.Start = start;
  kept.Direction = direction;
  const PathTrace::Listing listing = ListPath(Store(), direction, start, kept.Path, end);
  kept.FirstMain = listing.FirstMain;
  return listing.Listed;
}

bool Engine::TraceKeptFirstStep(int direction, int start, KeptPath& kept) {
  if (!IsBlock(start)) return false;
  const Corvane3Data& store = Store();
  int d = direction;
  const int first = FirstBlockStep(store, start, d);
  if (first == -1) return false;
  // A main block not cleared the way the walk runs in it ends the walk, and is its first main block.
  const BlockTrack& block = store.BlockTrackRef(first);
  if (block.InUse == 0 || block.PassThrough == 1 || store.BlockStatusRef(first).Occupancy == occupancy::Cleared(d))
    return false;
  kept.Start = start;
  kept.Direction = direction;
  kept.FirstMain = 1;
  DevicePath& path = kept.Path;
  path.Ids[0] = start;
  path.Dirs[0] = direction;
  path.Ids[1] = first;
  path.Dirs[1] = d;
  path.Ids[2] = path.Dirs[2] = -1;
  return true;
}

int Engine::FindCrewTrainAlongPath(int direction, int switchIndex, int legDevice, int32_t* positions, int32_t* ids,
                                   int32_t* dirs, int count) {
  if (ids == nullptr || dirs == nullptr || positions == nullptr || count < 3) return -1;
  Corvane3Data& store = Store();
  std::fill(ids, ids + count, -1);
  std::fill(dirs, dirs + count, -1);
  ids[0] = kSwitchBase + switchIndex;
  dirs[0] = direction;
  if (!IsPathDevice(legDevice)) return -1;
  int n = 1;
  LastEnd lastEnd;
  // Appends a device; a switch entered from the leg its chosen position does
  // not join is a trailing move from the diverging leg, so it must lie reversed.
  // A block is listed with the way the walk runs in it: it turns at a loop as
  // the trace does, and at a left end of code 15 away from the end it came in by.
  auto append = [&](int device, int from, int d) {
    if (IsSwitch(device) && positions[n] == 0) {
      const SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
      if (!SwitchJoinsEntry(store.GetSwitchData(device - kSwitchBase), status.TrackCode, false, from, d))
        positions[n] = 1;
    }
    if (IsBlock(device)) {
      const BlockTrack& block = store.BlockTrackRef(device);
      d = EnterBlock(store, device, block, from, lastEnd, d, true);
      const BlockData& cells = store.BlockDataRef(device);
      if (CellCode(store, cells.LeftCellX, cells.LeftCellY) == track::kVertical) d = AwayFromEntry(block, from, d);
    }
    ids[n] = device;
    dirs[n] = d;
    ++n;
  };
  append(legDevice, ids[0], direction);

  while (n < count - 2) {
    const int current = ids[n - 1];
    const int d = dirs[n - 1];
    const int previous = ids[n - 2];
    int next = -1;
    if (IsBlock(current)) {
      const BlockTrack& block = store.BlockTrackRef(current);
      if (block.PassThrough != 1) {
        const BlockStatus status = store.GetBlockStatus(current);
        const int train = status.Trains[0];
        if (train == kEmptyTrainSlot || train >= kMaxTrainStatus) return -1;
        const TrainStatus head = store.GetTrainStatus(train);
        return head.State == TrainState::Stopped && head.Reason == StopReason::WaitSignal ? current : -1;
      }
      next = d == 1 ? block.RightNeighbour : block.LeftNeighbour;
    } else if (IsSwitch(current)) {
      const SwitchStatus status = store.GetSwitchStatus(current - kSwitchBase);
      next = SwitchExitLeg(store.GetSwitchData(current - kSwitchBase), status.TrackCode, positions[n - 1] != 0, d);
    } else if (IsDiamond(current)) {
      next = DiamondExitLeg(store.GetCrossData(current - kDiamondBase), previous);
    }
    if (!IsPathDevice(next)) return -1;
    append(next, current, d);
  }
  return -1;
}
