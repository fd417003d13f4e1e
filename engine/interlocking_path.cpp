// Path walks over the device graph: the trace over the switches as they lie,
// and the crew walk over chosen switch positions.
#include <algorithm>

#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "store/train_codes.h"

using namespace interlocking;

int interlocking::TurnAtLoop(const Corvane3Data& store, int current, const BlockData& block, int previous,
                             const LastEnd& last, int d, bool anyMark) {
  if (CrossesLoopEnd(store, block, last)) return AwayFromEntry(block, previous, d);
  const int ahead = d == 1 ? block.RightNeighbour : block.LeftNeighbour;
  const int behind = d == 1 ? block.LeftNeighbour : block.RightNeighbour;
  if (previous == ahead && previous != behind &&
      (MarkedToReverse(store, current, anyMark) || MarkedToReverse(store, previous, anyMark)))
    return 1 - d;
  return d;
}

PathTrace::PathTrace(const Corvane3Data& store, int direction, int start, int32_t* ids, int32_t* dirs, int count,
                     const PathEnd& end)
    : store_(store), ids_(ids), dirs_(dirs), count_(count), end_(end) {
  ids[0] = start;
  dirs[0] = direction;
  // The start's own end counts: a loop's joint may be the first thing the walk crosses.
  lastEnd_ = StartEnd(start);
  if (!IsDiamond(start)) return;
  if (direction < 0 || direction > 3) {
    Finish(-1);
    return;
  }
  const CrossData& cross = store.CrossDataRef(start - kDiamondBase);
  const int legDirection = direction & 1;  // legs 1 and 3 lead right
  dirs[0] = legDirection;
  const int leg = cross.Legs[direction];
  if (!IsPathDevice(leg)) {
    Finish(-1);
    return;
  }
  ids[1] = leg;
  dirs[1] =
      IsBlock(leg) ? EnterBlock(store, leg, store.BlockDataRef(leg), start, lastEnd_, legDirection) : legDirection;
  listed_ = 2;
  if (Ends(leg, dirs[1])) Finish(-1);
}

// Whether the device just listed, run in direction d, ends the caller's use of the path.
bool PathTrace::Ends(int device, int d) {
  if (device == end_.Device) return true;
  if (!IsBlock(device)) return false;
  const BlockData& block = store_.BlockDataRef(device);
  if (end_.RouteEnd && block.PassThrough != 1 && RouteEndsAt(block, d)) return true;
  if ((!end_.UnclearedBlock && end_.BlockLength < 0) || block.InUse == 0 || block.PassThrough == 1) return false;
  if (end_.UnclearedBlock && store_.BlockStatusRef(device).Occupancy != occupancy::Cleared(d)) return true;
  length_ += block.Length;
  return end_.BlockLength >= 0 && length_ >= end_.BlockLength;
}

bool PathTrace::Step() {
  if (ended_) return false;
  // Two entries stay unused: a full list ends with -1, and the last holds the blocking switch.
  if (listed_ >= count_ - 2) return Finish(-1);
  const int n = listed_;
  const int current = ids_[n - 1];
  int d = dirs_[n - 1];
  int next = -1;
  if (IsBlock(current)) {
    const BlockData& block = store_.BlockDataRef(current);
    next = d == 1 ? block.RightNeighbour : block.LeftNeighbour;
  } else if (IsSwitch(current)) {
    const SwitchStatus& status = store_.SwitchStatusRef(current - kSwitchBase);
    next = SwitchExitLeg(store_.SwitchDataRef(current - kSwitchBase), status.TrackCode, status.Position != 0, d);
  } else if (IsDiamond(current)) {
    // A diamond is never the walk's first entry here: a walk starting on one was set out above.
    next = WalkOverDiamond(store_, store_.CrossDataRef(current - kDiamondBase), current, n >= 2 ? ids_[n - 2] : -1,
                           lastEnd_, d);
  }

  if (IsSwitch(next)) {
    const SwitchStatus& status = store_.SwitchStatusRef(next - kSwitchBase);
    if (SwitchRefusesEntry(store_.SwitchDataRef(next - kSwitchBase), status.TrackCode, status.Position != 0, current,
                           d))
      return Finish(next);
  }
  if (!IsPathDevice(next)) return Finish(-1);
  if (IsBlock(next)) d = EnterBlock(store_, next, store_.BlockDataRef(next), current, lastEnd_, d);
  ids_[n] = next;
  dirs_[n] = d;
  ++listed_;
  if (Ends(next, d)) Finish(-1);
  return true;
}

int Engine::TraceDevicePath(int direction, int start, int32_t* ids, int32_t* dirs, int count, const PathEnd& end) {
  if (ids == nullptr || dirs == nullptr || count < 3) return 0;
  std::fill(ids, ids + count, -1);
  std::fill(dirs, dirs + count, -1);
  PathTrace trace(Store(), direction, start, ids, dirs, count, end);
  while (trace.Step()) {
  }
  ids[count - 1] = trace.Blocking();
  return trace.Listed();
}

namespace {

// The walk listed up to its end, the entry after it -1; `listed` is called with each entry as the walk lists it.
template <class Listed>
int ListPath(const Corvane3Data& store, int direction, int start, DevicePath& path, const PathEnd& end, Listed listed) {
  PathTrace trace(store, direction, start, path.Ids.data(), path.Dirs.data(), kPathEntries, end);
  listed(trace.Listed() - 1);
  while (trace.Step()) listed(trace.Listed() - 1);
  // At most kPathEntries - 2 are listed: the entry after them is in range.
  const int n = trace.Listed();
  path.Ids[n] = path.Dirs[n] = -1;
  return n;
}

}  // namespace

int Engine::TraceListedPath(int direction, int start, DevicePath& path, const PathEnd& end) {
  return ListPath(Store(), direction, start, path, end, [](int) {});
}

int Engine::TraceKeptPath(int direction, int start, KeptPath& kept, const PathEnd& end) {
  const Corvane3Data& store = Store();
  kept.Start = start;
  kept.Direction = direction;
  kept.FirstMain = -1;
  const DevicePath& path = kept.Path;
  return ListPath(store, direction, start, kept.Path, end, [&](int i) {
    if (kept.FirstMain != -1 || i < 1 || !IsBlock(path.Ids[i])) return;
    const BlockData& block = store.BlockDataRef(path.Ids[i]);
    if (block.InUse == 0 || block.PassThrough == 1) return;
    kept.FirstMain = i;
  });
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
      const BlockData& block = store.BlockDataRef(device);
      d = EnterBlock(store, device, block, from, lastEnd, d, true);
      if (CellCode(store, block.LeftCellX, block.LeftCellY) == track::kVertical) d = AwayFromEntry(block, from, d);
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
      const BlockData& block = store.BlockDataRef(current);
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
