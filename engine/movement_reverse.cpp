// Turning a train about: the dispatcher's reverse, which explains every
// refusal, and the program's own quiet turn during local work and at platforms.
#include <algorithm>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "engine/movement_common.h"
#include "store/status_codes.h"
#include "store/train_codes.h"

using namespace movement;

namespace {

// Why PlanTurn refused a turn. None lets the turn go ahead, and RefusalText turns each other value
// into the message the dispatcher sees.
enum class Refusal {
  None,
  PartlyLeft,
  PartlyArrived,
  TrainBehind,
  OpenSwitch,
  TrackOccupied,
  NotSignalled,
};

// `reversing` is the train's current Reversing flag. It picks "in front" or "behind" for the two
// track refusals. None, or any value not listed, yields an empty text.
const char* RefusalText(Refusal refusal, bool reversing) {
  switch (refusal) {
    case Refusal::PartlyLeft:
      return "Train cannot change direction when it has partially left the territory.";
    case Refusal::PartlyArrived:
      return "Train cannot change direction when it has partially arrived on the territory.";
    case Refusal::TrainBehind:
      return "Train cannot change direction when there is a train behind it in the same block.";
    case Refusal::OpenSwitch:
      return "Train cannot change direction where the route to the next signal in the requested direction is blocked "
             "by an open switch.";
    case Refusal::TrackOccupied:
      return reversing ? "Track in front of the train must not be occupied, blocked or cleared in the opposite "
                         "direction of the train's new direction."
                       : "Track behind the train must not be occupied, blocked or cleared in the opposite direction "
                         "of the train's new direction.";
    case Refusal::NotSignalled:
      return reversing ? "Track in front of the train is not signalled for the new direction."
                       : "Track behind the train is not signalled for the new direction.";
    case Refusal::None:
      break;
  }
  return "";
}

// What the checks found: where the turn starts, the directions, the trace in
// the new direction and the index of the first signalled block on it.
struct TurnPlan {
  // Stays -1 only if PlanTurn returns before choosing a start block.
  int Start = -1;
  int OldDirection = 0;
  int NewDirection = 1;
  DevicePath Path;
  // In a quiet plan, -1 means the walk met no exit signal. Otherwise it stays 0 until a signal is
  // found, so the trace's first entry stands for it.
  int Signalled = 0;
};

// The track rules of a turn; nothing is changed. `quiet` is the program's own
// turn: no CTC exemption and no test of signalling for the new direction.
Refusal PlanTurn(Engine& engine, const TrainStatus& train, int slot, bool ctc, bool quiet, TurnPlan& plan) {
  Corvane3Data& store = engine.Store();
  // A train already leaving the territory is refused before anything else is read.
  if (train.State == TrainState::Leaving) return Refusal::PartlyLeft;
  // A negative rear means the train is still arriving. Only under CTC does the check go on, from
  // the head block.
  if (train.RearBlock < 0 && !ctc) return Refusal::PartlyArrived;
  // Reached with rear -1 only under CTC: the turn starts at the head and takes the head's
  // direction as the old one.
  if (train.RearBlock == -1) {
    plan.Start = train.HeadBlock;
    plan.OldDirection = train.HeadDirection == 1 ? 1 : 0;
  } else {
    plan.Start = train.RearBlock;
    // The rear block's occupancy gives the old direction: occupied-right is 1, every other code 0.
    plan.OldDirection =
        ValidBlock(plan.Start) && store.GetBlockStatus(plan.Start).Occupancy == occupancy::kOccupiedRight ? 1 : 0;
  }
  // Catches a start that is still not a block, such as a CTC train whose rear is below -1.
  if (!ValidBlock(plan.Start)) return Refusal::PartlyArrived;

  const BlockStatus startStatus = store.GetBlockStatus(plan.Start);
  // Heading in direction 0, the train must be first in its start block's train list, though only
  // outside CTC. Heading in direction 1, it must be the last one listed, under CTC too.
  if (plan.OldDirection == 0) {
    if (!ctc && startStatus.Trains[0] != slot) return Refusal::TrainBehind;
  } else {
    int last = -1;
    // Scans from the end for the last filled slot. A block listing no train leaves -1, which never
    // equals a valid slot, so the turn is refused.
    for (int k = kBlockTrainSlots - 1; k >= 0 && last == -1; --k)
      if (startStatus.Trains[k] != kEmptyTrainSlot) last = startStatus.Trains[k];
    if (last != slot) return Refusal::TrainBehind;
  }

  plan.NewDirection = plan.OldDirection == 1 ? 0 : 1;
  engine.TraceDevicePath(plan.NewDirection, plan.Start, plan.Path);
  plan.Signalled = quiet ? -1 : 0;
  const auto& ids = plan.Path.Ids;
  const auto& dirs = plan.Path.Dirs;
  for (int i = 0; i < kPathEntries; ++i) {
    const int device = ids[i];
    // The trace ended before any exit signal. Outside CTC, a switch in the trace's final entry
    // refuses the turn; otherwise the walk ends with Signalled unchanged.
    if (device == -1) {
      if (interlocking::IsSwitch(ids[kPathEntries - 1]) && !ctc) return Refusal::OpenSwitch;
      break;
    }
    // Switches and diamonds on the trace are passed over.
    if (!ValidBlock(device)) continue;
    const BlockTrack& data = store.BlockTrackRef(device);
    // Entry 0 is the start, where the train itself stands. Outside CTC, every later block must be
    // free with no permit in force.
    if (i > 0 && !ctc) {
      const BlockStatus status = store.GetBlockStatus(device);
      if (status.Occupancy != occupancy::kFree || status.PermitActive == 1) return Refusal::TrackOccupied;
    }
    // Only for the dispatcher's turn: a real block entered in a plain direction must be signalled
    // for it.
    if (i > 0 && !quiet && data.PassThrough == 0 && (dirs[i] == 0 || dirs[i] == 1) &&
        !block_track::SignalledAt(data, dirs[i]))
      return Refusal::NotSignalled;
    // The first non-pass-through block with an exit signal in its direction ends the walk, the
    // start included, and its index is kept.
    if (data.PassThrough != 1 && ExitSignal(data, dirs[i] == 1 ? 1 : 0) != -1) {
      plan.Signalled = i;
      break;
    }
  }
  return Refusal::None;
}

// Zeroes every OSRecorded flag of the train's stop record and writes the record back.
void ClearOSRecorded(Corvane3Data& store, int slot) {
  TrainStop stops = store.GetTrainStop(slot);
  std::fill(std::begin(stops.OSRecorded), std::end(stops.OSRecorded), uint8_t{0});
  store.UpdateTrainStop(slot, stops);
}

// Swaps the occupied directions (3 and 4) of the train's blocks, from the new
// head back towards the new rear; the new rear only when no other train is in it.
void TurnOccupancy(Engine& engine, int slot, int newHead, int newRear, int oldDirection) {
  Corvane3Data& store = engine.Store();
  // Flips occupied-right and occupied-left. Any other code is written back unchanged, and the
  // block is invalidated either way.
  auto swap = [&](int block) {
    BlockStatus status = store.GetBlockStatus(block);
    if (status.Occupancy == occupancy::kOccupiedRight)
      status.Occupancy = occupancy::kOccupiedLeft;
    else if (status.Occupancy == occupancy::kOccupiedLeft)
      status.Occupancy = occupancy::kOccupiedRight;
    store.UpdateBlockStatus(block, status);
    store.InvalidateDevice(block);
  };
  DevicePath path;
  // Tracing the old direction from the new head runs over the train's length towards the new rear.
  engine.TraceDevicePath(oldDirection, newHead, path);
  for (int i = 0; i < kPathEntries && path.Ids[i] != -1; ++i) {
    const int device = path.Ids[i];
    if (device == newRear) break;
    // Only the train's own blocks: a rear that is not on the trace must not turn the track beyond.
    if (ValidBlock(device) && FindSlot(store.GetBlockStatus(device), slot) >= 0) swap(device);
  }
  if (ValidBlock(newRear)) {
    const BlockStatus rear = store.GetBlockStatus(newRear);
    bool others = false;
    for (int k = 0; k < kBlockTrainSlots; ++k)
      if (rear.Trains[k] != kEmptyTrainSlot && rear.Trains[k] != slot) others = true;
    if (!others) swap(newRear);
  }
}

}  // namespace

void Engine::ReverseTrain(int train) {
  Corvane3Data& store = Store();
  // An out-of-range index raises the internal error trap and changes nothing.
  if (!ValidTrain(train)) {
    store.InternalErrorTrap(train, "Train index error - ReverseTrain");
    return;
  }
  TrainStatus status = store.GetTrainStatus(train);
  const bool ctc = store.OptionDataRef().CTCControlOn == 1;
  TurnPlan plan;
  const Refusal refusal = PlanTurn(*this, status, train, ctc, false, plan);
  // A refusal is shown in a paused message box and leaves the train as it was.
  if (refusal != Refusal::None) {
    interlocking::ShowPaused(*this, RefusalText(refusal, status.Reversing != 0), MessageIcon::Error,
                             MessageButtons::Ok);
    return;
  }
  // Both the marked turn and the immediate turn start from cleared OS records and stop status.
  ClearOSRecorded(store, train);
  ClearStopStatus();
  const int32_t clock = store.GetSimClock();

  // Under CTC even a moving train turns at once.
  if (status.State != TrainState::Stopped && !ctc) {
    // A moving train is marked; it turns once it stands.
    status.StopAndReverse = 1;
    status.PassRedPermission = 0;
    // If the planned dispatcher stop is reached, the head's next event becomes that stop.
    // StartOrMoveTrain then sees StopAndReverse, stops the train and calls ReverseTrain again,
    // which now finds it stopped.
    const StopPoint stop = PlanDispatcherStop(store, status, GetTrainHeadPosition(train).HeadPosition, clock);
    if (stop.Reached) {
      status.Reason = HeadEvent::StopAndReverse;
      status.HeadEventTime = stop.Time;
      status.HeadPosition = stop.Position;
    }
    store.UpdateTrainStatus(train, status);
    return;
  }

  // When the first signalled block on the new trace is not the start, the route from the start is
  // asked for.
  if (!ctc && plan.Path.Ids[plan.Signalled] != plan.Start)
    CheckRoute(plan.NewDirection, plan.Start, 0, 0, kScreenRequest);

  int newHead, newRear;
  int32_t offset = 0;
  if (!ctc) {
    const TrainExtent extent = GetTrainHeadPosition(train);
    // An invalid extent rear falls back to the plan's start block.
    newHead = ValidBlock(extent.RearBlock) ? extent.RearBlock : plan.Start;
    newRear = extent.HeadBlock;
    // The new head stands where the rear stood.
    offset = extent.RearPosition;
  } else {
    // Under CTC the new ends come from the slot itself, and the head position is 0.
    newHead = ValidBlock(status.RearBlock) ? status.RearBlock : status.HeadBlock;
    newRear = status.HeadBlock;
  }
  // Re-read so the turn is written over the slot as it stands after the route request.
  status = store.GetTrainStatus(train);
  status.HeadBlock = static_cast<int16_t>(newHead);
  status.RearBlock = static_cast<int16_t>(newRear);
  status.HeadPosition = status.PreviousHeadPosition = offset;
  store.DrawBlock(newHead);
  if (ValidBlock(newRear)) store.DrawBlock(newRear);
  // Reversing is cleared under CTC and toggled otherwise, except that a dual-cab type keeps its
  // flag.
  const bool dualCab = ValidType(status.Type) && store.GetTrainType(status.Type).DualCab != 0;
  if (ctc)
    status.Reversing = 0;
  else if (!dualCab)
    status.Reversing = status.Reversing != 0 ? 0 : 1;
  status.HeadDirection = static_cast<uint8_t>(plan.NewDirection);
  status.RearDirection = static_cast<uint8_t>(plan.NewDirection);
  status.PassRedPermission = 0;
  // A train held by a dispatcher stop stays as it is; any other becomes Moving.
  const bool dispatcherStop = status.Reason == StopReason::DispatcherRequest;
  if (!dispatcherStop) status.State = TrainState::Moving;
  store.UpdateTrainStatus(train, status);

  // Schedules the first head event from the new head. It is now if the head already stands at the
  // event point, or if the path ahead allows no speed. Otherwise it comes after the travel time
  // over the gap, with the head placed at the event point.
  if (!dispatcherStop && !ctc) {
    const BlockEvent event = ComputeBlockEvent(newHead, train, 0, 0);
    status.Reason = static_cast<uint8_t>(event.Code);
    const int32_t gap = Gap(event.Point, status.HeadPosition);
    if (gap == 0) {
      status.HeadEventTime = clock;
    } else {
      PathCheckResult ahead;
      // The turned train is written before the path check, which is given only its slot.
      store.UpdateTrainStatus(train, status);
      CheckPathAhead(ahead, train, plan.Path.Ids, plan.Path.Dirs, 1, 1, 1);
      status.Speed = ahead.AllowedSpeed;
      if (status.Speed == 0) {
        status.HeadEventTime = clock;
      } else {
        status.HeadEventTime = TimeAfter(clock, TravelTime(status.Speed, gap));
        status.HeadPosition = event.Point;
      }
    }
    store.UpdateTrainStatus(train, status);
  }

  // From the new rear, the old direction leads where the train had been heading. Without an exit
  // signal there, the route laid that way is released.
  if (ValidBlock(newRear)) {
    DevicePath behind;
    TraceDevicePath(plan.OldDirection, newRear, behind);
    if (ExitSignal(store.BlockTrackRef(newRear), plan.OldDirection) == -1)
      ReleaseRoute(behind.Ids.data(), behind.Dirs.data(), kPathEntries);
  }
  // Occupancy is turned only after the route behind is released.
  TurnOccupancy(*this, train, newHead, newRear, plan.OldDirection);
  if (!ctc) UpdateTrainRear(train, clock, 0);
}

// Turns without messages, CTC exemptions or a signalling test. Returns 1 when turned, 0 on a bad
// index or any refusal.
int Engine::ReverseTrainQuiet(int train, int keepRoute) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) {
    store.InternalErrorTrap(train, "Train index error - ReverseTrainQuiet");
    return 0;
  }
  TurnPlan plan;
  if (PlanTurn(*this, store.GetTrainStatus(train), train, false, true, plan) != Refusal::None) return 0;

  // With no signal found, a route is asked for whenever the trace goes beyond its first entry.
  // Otherwise it is asked for when the signalled block is not the start.
  const bool lineUp = plan.Signalled == -1 ? plan.Path.Ids[1] != -1 : plan.Path.Ids[plan.Signalled] != plan.Start;
  if (lineUp) CheckRoute(plan.NewDirection, plan.Start, 1, 0, kScreenRequest);

  // The ends and head position come as in ReverseTrain outside CTC; speed, state and Reversing
  // stay untouched.
  const TrainExtent extent = GetTrainHeadPosition(train);
  const int newHead = ValidBlock(extent.RearBlock) ? extent.RearBlock : plan.Start;
  const int newRear = extent.HeadBlock;
  TrainStatus status = store.GetTrainStatus(train);
  status.HeadBlock = static_cast<int16_t>(newHead);
  status.RearBlock = static_cast<int16_t>(newRear);
  status.HeadPosition = status.PreviousHeadPosition = extent.RearPosition;
  status.HeadDirection = static_cast<uint8_t>(plan.NewDirection);
  status.RearDirection = static_cast<uint8_t>(plan.NewDirection);
  status.PassRedPermission = 0;
  store.UpdateTrainStatus(train, status);
  store.DrawBlock(newHead);
  if (ValidBlock(newRear)) store.DrawBlock(newRear);

  // A nonzero keepRoute keeps the route ahead of the old head in place.
  if (keepRoute == 0 && ValidBlock(newRear)) {
    DevicePath behind;
    TraceDevicePath(plan.OldDirection, newRear, behind);
    if (ExitSignal(store.BlockTrackRef(newRear), plan.OldDirection) == -1)
      ReleaseRoute(behind.Ids.data(), behind.Dirs.data(), kPathEntries);
  }
  TurnOccupancy(*this, train, newHead, newRear, plan.OldDirection);
  // Here the OS records are cleared only once the turn is done.
  ClearOSRecorded(store, train);
  return 1;
}
