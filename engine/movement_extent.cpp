// A train's extent over its blocks: where its rear is, the rear following the
// head block by block and releasing what it leaves, and the train leaving the
// territory at an exit (further legs, missed exits, work areas).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "engine/movement_common.h"
#include "store/fixed_text.h"
#include "store/run_times.h"
#include "store/status_codes.h"
#include "store/status_edit.h"
#include "store/train_codes.h"

using namespace movement;

namespace {

bool English(const Corvane3Data& store) { return store.TerritoryOptionsRef().Units == 1; }

bool RealBlock(const Corvane3Data& store, int device) {
  if (!ValidBlock(device)) return false;
  const BlockTrack& data = store.BlockTrackRef(device);
  return data.InUse != 0 && data.PassThrough != 1;
}

// Where the rear lies when the head stands at `position` in `headBlock`
// heading `direction`: the rear's block, the direction the backward path runs
// through it, and how much of the train lies in that block (the rear's
// distance to the block end it is heading for).
struct RearPlace {
  int Block = -1;
  int PathDirection = 0;
  int32_t InBlock = 0;
  bool InHeadBlock = true;
};

RearPlace FindRear(Engine& engine, int headBlock, int direction, int32_t position, int32_t length) {
  Corvane3Data& store = engine.Store();
  // A position read from a saved simulation can lie anywhere in its range: reckoned in 64 bits.
  const int64_t headLength = store.BlockTrackRef(headBlock).Length;
  int64_t room = direction == 0 ? headLength - position : position;
  if (position < 0) room = headLength;
  RearPlace place;
  place.Block = headBlock;
  place.PathDirection = 1 - direction;
  // Rear to the block end ahead: the whole train plus what lies ahead of the head.
  place.InBlock = ClampToInt32(length + (direction == 0 ? position : headLength - position));
  if (length <= room) return place;

  // Most trains end in the main block the walk back lists first, the head block's neighbour: that step is taken
  // here, and the walk made only when the rear lies further back or elsewhere.
  int back = 1 - direction;
  const int first = interlocking::FirstBlockStep(store, headBlock, back);
  if (RealBlock(store, first) && length <= room + store.BlockTrackRef(first).Length) {
    place.Block = first;
    place.PathDirection = back == 0 ? 0 : 1;
    place.InBlock = ClampToInt32(length - room);
    place.InHeadBlock = false;
    return place;
  }

  DevicePath path;
  engine.TraceListedPath(1 - direction, headBlock, path, {.BlockLength = int64_t{length} - room});
  int64_t covered = room;
  for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
    const int device = path.Ids[i];
    if (!RealBlock(store, device)) continue;
    const int32_t blockLength = store.BlockTrackRef(device).Length;
    place.Block = device;
    place.PathDirection = path.Dirs[i] == 0 ? 0 : 1;
    place.InBlock = ClampToInt32(length - covered);
    place.InHeadBlock = false;
    if (length <= covered + blockLength) return place;
    covered += blockLength;
  }
  // The walk ran off the path (a train still coming onto the territory): the
  // last real block holds the rear, which is further back than its end.
  return place;
}

// Whether the block is listed on the path beyond its start.
bool ListedBeyondStart(const DevicePath& path, int block) {
  if (!ValidBlock(block)) return false;
  for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i)
    if (path.Ids[i] == block) return true;
  return false;
}

// The train and every train coupled to it leave the territory for good; each
// coupled train takes one off the trains-on-territory count.
void LeaveForGood(Corvane3Data& store, TrainStatus& train, int slot) {
  train.HeadEventTime = -1;
  train.State = TrainState::Gone;
  store.UpdateTrainStatus(slot, train);
  const std::vector<int> chain = CoupledTrains(store, slot);
  if (chain.empty()) return;
  PerformStatus perform = store.GetPerformStatus();
  for (int coupled : chain) {
    TrainStatus record = store.GetTrainStatus(coupled);
    record.State = TrainState::Gone;
    store.UpdateTrainStatus(coupled, record);
    --perform.Trains;
  }
  store.FormatPerformanceLine(perform);
}

}  // namespace

Engine::TrainExtent Engine::GetTrainHeadPosition(int train) {
  Corvane3Data& store = Store();
  TrainExtent extent;
  if (!ValidTrain(train)) {
    store.InternalErrorTrap(train, "Train index error - GetTrainHeadPosition");
    return extent;
  }
  const TrainStatus& status = store.TrainStatusRef(train);
  const bool english = English(store);
  const int32_t clock = store.GetSimClock();

  if (status.HeadBlock == -1) {
    extent.RearBlock = status.RearBlock;
    extent.RearDirection = status.RearDirection;
    int32_t distance = DistanceRun(english, status.Speed, status.RearEventTime - clock);
    if (status.RearDirection == 1 && ValidBlock(status.RearBlock))
      distance = ClampToInt32(int64_t{store.BlockTrackRef(status.RearBlock).Length} - distance);
    extent.RearPosition = distance;
    return extent;
  }
  if (!ValidBlock(status.HeadBlock)) return extent;

  const int direction = status.HeadDirection == 1 ? 1 : 0;
  int32_t position = status.HeadPosition;
  if (status.State == TrainState::Moving) {
    const int32_t still = DistanceRun(english, status.Speed, status.HeadEventTime - clock);
    position = ClampToInt32(direction == 0 ? int64_t{position} + still : int64_t{position} - still);
  }
  extent.HeadPosition = position;
  extent.HeadBlock = status.HeadBlock;

  const RearPlace rear = FindRear(*this, status.HeadBlock, direction, position, status.Length);
  extent.RearBlock = rear.Block;
  int32_t rearPosition;
  if (rear.InHeadBlock) {
    rearPosition = ClampToInt32(direction == 0 ? int64_t{position} + status.Length : int64_t{position} - status.Length);
    extent.RearDirection = static_cast<uint8_t>(direction);
  } else {
    const int32_t length = store.BlockTrackRef(rear.Block).Length;
    rearPosition = rear.PathDirection == 0 ? ClampToInt32(int64_t{length} - rear.InBlock) : rear.InBlock;
    extent.RearDirection = rear.PathDirection == 0 ? 1 : 0;
  }
  // A rear still outside the territory stands at the block's end.
  const int32_t rearLength = store.BlockTrackRef(rear.Block).Length;
  extent.RearPosition = std::clamp<int32_t>(rearPosition, 0, std::max<int32_t>(rearLength, 0));
  return extent;
}

void Engine::UpdateTrainRear(int train, int32_t timeBase, int keepRearTime) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) {
    store.InternalErrorTrap(train, "Train index error - UpdateTrainRear");
    return;
  }
  if (!ValidBlock(store.TrainStatusRef(train).HeadBlock)) return;
  TrainStatusEdit edit(store, train);
  UpdateTrainRear(edit, timeBase, keepRearTime);
}

void Engine::UpdateTrainRear(TrainStatusEdit& edit, int32_t timeBase, int keepRearTime) {
  Corvane3Data& store = Store();
  TrainStatus& status = *edit;
  const int train = edit.Index();
  if (!ValidBlock(status.HeadBlock)) {
    edit.WriteLast();
    return;
  }
  const int direction = status.HeadDirection == 1 ? 1 : 0;
  const RearPlace rear = FindRear(*this, status.HeadBlock, direction, status.PreviousHeadPosition, status.Length);

  int newRear = rear.Block;
  int rearDirection = 1 - rear.PathDirection;
  int32_t distance = rear.InBlock;
  const int oldRear = status.RearBlock;
  if (ValidBlock(oldRear) && oldRear != newRear) {
    // One walk finds the old rear behind the new one and frees the way up to it.
    DevicePath behind;
    TraceListedPath(rear.PathDirection, newRear, behind, {.Device = oldRear});
    if (!ListedBeyondStart(behind, oldRear)) {
      newRear = oldRear;
      rearDirection = status.RearDirection;
      distance = store.BlockTrackRef(oldRear).Length;
    } else {
      MarkRouteStatus(behind, rear.PathDirection, oldRear, 0, train, 0, 1);
      BlockStatus old = store.GetBlockStatus(oldRear);
      RemoveFromSlots(old, train);
      store.UpdateBlockStatus(oldRear, old);
      store.InvalidateDevice(oldRear);
    }
  }

  status.RearBlock = static_cast<int16_t>(newRear);
  status.RearDirection = static_cast<uint8_t>(newRear == -1 ? direction : rearDirection);
  status.RearEventTime = status.Speed == 0 ? -1 : TimeAfter(timeBase, TravelTime(status.Speed, distance));
  if (newRear == status.HeadBlock && keepRearTime == 0) status.RearEventTime = -1;
  edit.WriteLast();
}

void Engine::MoveTrain(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) {
    store.InternalErrorTrap(train, "Train index error - MoveTrain");
    return;
  }
  // Read in place: the rear's step into the next block copies the train no more than it must.
  const TrainStatus& now = store.TrainStatusRef(train);
  const int rear = now.RearBlock;
  if (!ValidBlock(rear)) return;
  const int32_t clock = store.GetSimClock();

  const BlockStatus& rearNow = store.BlockStatusRef(rear);
  const int held = CountTrains(rearNow);
  const BlockTrack& rearData = store.BlockTrackRef(rear);

  const bool leavesLeft = rearNow.Occupancy == occupancy::kOccupiedLeft && rearData.LeftNeighbour == -1;
  const bool leavesRight = rearNow.Occupancy == occupancy::kOccupiedRight && rearData.RightNeighbour == -1;
  if (leavesLeft || leavesRight) {
    TrainStatus status = now;
    // The rear's block, changed in its slot: nothing below writes it before this edit's writes.
    BlockStatusEdit rearEdit(store, rear);
    BlockStatus& rearStatus = *rearEdit;
    if (RemoveFromSlots(rearStatus, train)) rearEdit.Write();
    PerformStatus perform = store.GetPerformStatus();
    --perform.Trains;
    store.FormatPerformanceLine(perform);
    const BlockData& exitData = store.BlockDataRef(rear);
    const std::string exitName(FieldText(leavesLeft ? exitData.LeftLocation : exitData.RightLocation));

    if (rearStatus.HeldRoutes < 1) {
      if (held <= 1 || rearStatus.Trains[0] == kEmptyTrainSlot) {
        rearStatus.Occupancy = occupancy::kFree;
      } else {
        const TrainStatus first = store.GetTrainStatus(rearStatus.Trains[0]);
        rearStatus.Occupancy = static_cast<int16_t>(occupancy::Occupied(first.HeadDirection));
      }
    } else {
      --rearStatus.HeldRoutes;
      rearStatus.Occupancy =
          rearStatus.Occupancy == occupancy::kOccupiedRight ? occupancy::kClearedRight : occupancy::kClearedLeft;
    }
    rearEdit.Write();
    store.DrawBlock(rear);
    store.InvalidateDevice(rear);

    status.RearBlock = -1;
    status.Speed = 0;
    if (status.MultipleIndex >= kTrainMultipleEntries) {
      LeaveForGood(store, status, train);
      return;
    }
    const bool validData = status.TrainIndex >= 0 && status.TrainIndex < kMaxTrains;
    const TrainData& data = validData ? store.TrainDataRef(status.TrainIndex) : kNoTrainData;
    if (exitName != FieldText(status.Exit)) {
      perform = store.GetPerformStatus();
      ++perform.Word10;  // missed exits
      store.FormatPerformanceLine(perform);
      ++status.MissedExits;
      int found = -1;
      for (int k = status.MultipleIndex; validData && k < kTrainMultipleEntries; ++k) {
        const TrainMultipleEntry& leg = data.Multiple[k];
        if (FieldText(leg.NextEntrance).empty()) break;
        if (FieldText(leg.LegExit) == exitName) {
          found = k;
          break;
        }
      }
      if (found < 0) {
        LeaveForGood(store, status, train);
        return;
      }
      status.MultipleIndex = static_cast<uint8_t>(found);
      status.MultipleAdvancePending = 1;
    }
    if (status.MultipleAdvancePending != 0) ++status.MultipleIndex;
    status.MultipleAdvancePending = 1;
    if (!validData || status.MultipleIndex >= kTrainMultipleEntries ||
        FieldText(data.Multiple[status.MultipleIndex].NextEntrance).empty()) {
      status.HeadEventTime = -1;
      status.State = TrainState::Gone;
      store.UpdateTrainStatus(train, status);
      return;
    }

    // The train comes back for its next leg.
    const TrainMultipleEntry& leg = data.Multiple[status.MultipleIndex];
    status.State = TrainState::Scheduled;
    TrainStop stops = store.GetTrainStop(train);
    std::fill(std::begin(stops.Stops), std::end(stops.Stops), uint8_t{0});
    store.UpdateTrainStop(train, stops);
    if (!FieldText(leg.Text8).empty()) {
      // The old identity stays behind for the lists and reports; with no free slot there is no copy.
      const int copy = store.FindFreeTrainStatus();
      if (ValidTrain(copy) && copy != train) {
        TrainStatus old = status;
        old.State = TrainState::Became;
        old.HeadEventTime = -1;
        old.HeadBlock = -1;
        old.InUse = 1;
        store.UpdateTrainStatus(copy, old, 1);
        RelinkOSHits(train, copy);
      }
      status.TotalStopTime = status.TotalLostTime = status.TotalLateDeparture = status.Distance = 0;
      status.LateDepartures = status.Word156 = status.MissedExits = 0;
      SetFieldText(status.TrainId, FieldText(leg.Text8));
    }
    if (LegNewLength(leg) != -1) status.Length = LegNewLength(leg);
    const int16_t newType = static_cast<int16_t>(leg.Word19);
    if (newType != -1 && ValidType(newType)) {
      status.Type = static_cast<uint8_t>(newType);
      int16_t cap = 0;
      const int blocks = std::min(store.CountDataRef().Words[kCountBlocks], kMaxBlocks);
      for (int b = 0; b < blocks; ++b) {
        const BlockData& block = store.BlockDataRef(b);
        if (block.InUse == 0 || block.PassThrough == 1) continue;
        cap = std::max({cap, block.SpeedMax[0][newType], block.SpeedMax[1][newType]});
      }
      status.SpeedCap = cap;
    }
    const std::string entrance(FieldText(leg.NextEntrance));
    SetFieldText(status.Entrance, entrance);
    SetFieldText(status.Exit, FieldText(leg.LegExit));
    const int32_t minutes = leg.ReentryMinutes == 0xFFFF ? 0 : leg.ReentryMinutes;
    status.HeadEventTime = clock + minutes * 60;
    if (LegCrewMinutes(leg) != -1) status.CrewExpiry = status.HeadEventTime + kCrewShift - LegCrewMinutes(leg) * 60;
    for (int org = 0; org < kMaxLocations; ++org) {
      const OrgData location = store.GetOrgData(org);
      if (location.InUse != 1 || FieldText(location.Name) != entrance) continue;
      if (ValidBlock(location.Block))
        status.HeadDirection = FieldText(store.BlockDataRef(location.Block).LeftLocation) == entrance ? 1 : 0;
      break;
    }
    const bool dualCab = ValidType(status.Type) && store.TrainTypeRef(status.Type).DualCab != 0;
    status.Reversing = leg.Byte21 == 1 && !dualCab ? 1 : 0;
    store.UpdateTrainStatus(train, status);
    return;
  }

  // The rear moves into the next block of its path.
  const int rearDirection = now.RearDirection == 1 ? 1 : 0;
  KeptPath kept;
  const DevicePath& path = kept.Path;
  if (!TraceKeptFirstStep(rearDirection, rear, kept))
    TraceKeptPath(rearDirection, rear, kept, {.UnclearedBlock = true});
  // A first main block listed straight after the rear's block is the next block: no diamond lies before it.
  const int next = kept.FirstMain == 1 ? path.Ids[1] : NextBlockAhead(path.Ids);
  const bool othersRemain = held - (FindSlot(rearNow, train) >= 0 ? 1 : 0) > 0;
  // A block the rear leaves empty is released below, which takes the train out of it too: the write that took
  // it out first, with the block still marked occupied, repaints what the release repaints and sends nothing,
  // so only a recording, which keeps every write, needs it. A block holding a route behind the train is
  // released to that route, cleared with no count ahead yet, which is sent to the field only once counted: there
  // the release, finding the train gone already, sends nothing either, and taking it out there would send it.
  const bool releaseTakesTrainOut =
      ValidBlock(next) && !othersRemain && rearNow.HeldRoutes == 0 && !store.StatusWritesRecorded();
  if (!releaseTakesTrainOut) {
    BlockStatusEdit rearEdit(store, rear);
    if (RemoveFromSlots(*rearEdit, train)) rearEdit.WriteLast();
  }
  if (!ValidBlock(next)) {
    TrainStatus status = now;
    status.RearEventTime = -1;
    store.UpdateTrainStatus(train, status);
    return;
  }
  const int start = othersRemain ? path.Ids[1] : rear;
  const int startDirection = othersRemain ? path.Dirs[1] : rearDirection;
  // Nothing is written since the trace: from the rear, the walk to `next` is the one just checked. With other
  // trains left in the rear's block and `next` straight after it, nothing lies between to release: a release
  // from `next` up to `next` marks nothing, and is not walked.
  if (start != -1 && start != next) SetRouteStatus(kept, startDirection, start, next, 0, train, 1, 1);
  if (othersRemain) {
    // The route release above may have written the block: a new edit.
    BlockStatusEdit remaining(store, rear);
    if (remaining->Trains[0] != kEmptyTrainSlot) {
      const TrainStatus first = store.GetTrainStatus(remaining->Trains[0]);
      remaining->Occupancy = static_cast<int16_t>(occupancy::Occupied(first.HeadDirection));
      remaining.WriteLast();
    }
  }
  store.InvalidateDevice(rear);
  store.DrawBlock(rear);

  // The train, changed in its slot: nothing below reads the fields changed before they are written.
  TrainStatusEdit edit(store, train);
  TrainStatus& moved = *edit;
  moved.RearBlock = static_cast<int16_t>(next);
  moved.RearDirection = store.BlockStatusRef(next).Occupancy == occupancy::kOccupiedRight ? 1 : 0;

  if (moved.State == TrainState::ToWorkArea && moved.LocalWorkIndex < kTrainLocalWork && moved.TrainIndex >= 0 &&
      moved.TrainIndex < kMaxTrains) {
    const TrainLocalWork work = store.TrainDataRef(moved.TrainIndex).LocalWork[moved.LocalWorkIndex];
    const std::string area(FieldText(store.BlockDataRef(next).AreaName));
    if (!area.empty() && area == FieldText(work.AreaName)) {
      moved.RearEventTime = -1;
      moved.Speed = 0;
      moved.HeadEventTime = clock + (work.Minutes == 0xFFFF ? 0 : work.Minutes) * 60;
      moved.State = TrainState::InWorkArea;
      edit.WriteLast();
      if (ValidBlock(moved.HeadBlock)) store.InvalidateDevice(moved.HeadBlock);
      return;
    }
  }

  store.InvalidateDevice(next);
  if (next == moved.HeadBlock || moved.Speed == 0)
    moved.RearEventTime = -1;
  else
    moved.RearEventTime = TimeAfter(moved.RearEventTime, TravelTime(moved.Speed, store.BlockTrackRef(next).Length));
  edit.WriteLast();
}

void Engine::RelinkOSHits(int fromTrain, int toTrain) { Store().RelinkTrainOSHits(fromTrain, toTrain); }

int32_t Engine::SumBlockLengths(int direction, int fromBlock, int toBlock) {
  if (fromBlock == toBlock) return 0;
  Corvane3Data& store = Store();
  DevicePath path;
  TraceListedPath(direction, fromBlock, path, {.Device = toBlock});
  int32_t sum = 0;
  for (int i = 1; i < kPathEntries && path.Ids[i] != -1 && path.Ids[i] != toBlock; ++i)
    if (RealBlock(store, path.Ids[i])) sum += store.BlockTrackRef(path.Ids[i]).Length;
  return sum;
}

int Engine::FindBlockOnPath(int direction, int fromBlock, int targetBlock) {
  DevicePath path;
  TraceListedPath(direction, fromBlock, path, {.Device = targetBlock});
  return ListedBeyondStart(path, targetBlock) ? targetBlock : -1;
}
