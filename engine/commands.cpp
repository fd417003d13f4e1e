// The dispatcher's commands on one running train from the train pop-up menu:
// looking at it, stopping and starting it, letting it pass a red signal and
// clearing the block ahead of it. Each leaves the train's further life to the
// state machine through the flags it sets.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "engine/movement_common.h"
#include "engine/train_commands.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"
#include "store/text_format.h"
#include "store/train_codes.h"

using textfmt::Format;

using namespace movement;

namespace train_menu {

// Turns a pop-up menu id back into a train slot: the id's offset from its range base indexes the
// list of trains the menu was built from. For example, base 500 and id 503 pick PopupTrains[3]. An
// offset outside the range or the list, an invalid slot, or a train no longer in use gives -1, and
// on -1 every command here returns without acting.
int PopupTrain(Engine& engine, int id, int base) {
  const int entry = id - base;
  if (entry < 0 || entry >= RangeSize(base)) return -1;
  const auto& trains = engine.Run().PopupTrains;
  if (entry >= static_cast<int>(trains.size())) return -1;
  const int train = trains[entry];
  if (!ValidTrain(train) || engine.Store().GetTrainStatus(train).InUse != 1) return -1;
  return train;
}

// Each refusal in this file is shown paused, with an Ok button only.
void ShowCommandMessage(Engine& engine, const std::string& text, MessageIcon icon) {
  interlocking::ShowPaused(engine, text, icon, MessageButtons::Ok);
}

}  // namespace train_menu

using namespace train_menu;

// Hands a menu id to the first handler whose range, from its base up to base plus RangeSize(base),
// holds it. The handler gets the id unchanged and finds its own train from it. False means the id
// lies in none of these ranges and nothing was done.
bool Engine::TrainCommand(int id) {
  struct Range {
    int Base;
    void (Engine::*Handler)(int);
  };
  static constexpr Range kRanges[] = {
      {kProperties, &Engine::CmTrainProperties},
      {kStatus, &Engine::CmTrainStatus},
      {kReverse, &Engine::CmTrainReverse},
      {kStopNow, &Engine::CmTrainStopNow},
      {kMerge, &Engine::CmTrainMerge},
      {kSplit, &Engine::CmTrainSplit},
      {kStopInBlock, &Engine::CmTrainStopInBlock},
      {kChangeCrew, &Engine::CmTrainChangeCrew},
      {kPassRedSignal, &Engine::CmTrainPassRedSignal},
      {kOS, &Engine::CmTrainOS},
      {kStartMovement, &Engine::CmTrainStartMovement},
      {kClearStop, &Engine::CmTrainClearStop},
      {kNewCrewLocation, &Engine::CmTrainNewCrewLocation},
      {kMergeAhead, &Engine::CmTrainMergeAhead},
      {kMergeBehind, &Engine::CmTrainMergeBehind},
      {kClearBlockAhead, &Engine::CmTrainClearBlockAhead},
  };
  for (const Range& range : kRanges) {
    if (id >= range.Base && id < range.Base + RangeSize(range.Base)) {
      (this->*range.Handler)(id);
      return true;
    }
  }
  return false;
}

// Repaints the head block and, only when it differs, the rear block, so a train in one block is
// drawn once. Each block is invalidated before it is drawn. A slot out of range or an invalid
// block is passed over.
void train_menu::RedrawTrainBlocks(Corvane3Data& store, int trainSlot) {
  if (trainSlot < 0 || trainSlot >= kMaxTrainStatus) return;
  const TrainStatus train = store.GetTrainStatus(trainSlot);
  if (ValidBlock(train.HeadBlock)) {
    store.InvalidateDevice(train.HeadBlock);
    store.DrawBlock(train.HeadBlock);
  }
  if (train.RearBlock != train.HeadBlock && ValidBlock(train.RearBlock)) {
    store.InvalidateDevice(train.RearBlock);
    store.DrawBlock(train.RearBlock);
  }
}

void train_menu::ViewTrainSchedule(Corvane3Data& store, int trainSlot) {
  if (trainSlot < 0 || trainSlot >= kMaxTrainStatus) return;
  const TrainStatus status = store.GetTrainStatus(trainSlot);
  if (status.TrainIndex < 0 || status.TrainIndex >= kMaxTrains) return;
  const TrainData data = store.GetTrainData(status.TrainIndex);
  const std::string title = Format("View Train \"%s %s\"", FieldText(data.TrainId), FieldText(data.Description));
  // Counts only platforms in use among the first count entries; the unary plus makes the stored
  // word an int for std::clamp. With no platforms, (platforms - 1) / 10 truncates to 0, giving one
  // page. 25 platforms give 24 / 10 + 1 = 3 pages, and 150 would give 15, cut to 10.
  int platforms = 0;
  const int count = std::clamp(+store.CountDataRef().Words[kCountPlatforms], 0, kMaxPlatforms);
  for (int i = 0; i < count; ++i)
    if (store.GetPlatformData(i).InUse != 0) ++platforms;
  // One passenger page per ten platforms; the sheet holds at most ten.
  const int pages = std::min((platforms - 1) / 10 + 1, 10);
  store.Dialogs().RunTrainSheet(title, status.TrainIndex, pages);
}

void Engine::CmTrainProperties(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kProperties);
  if (train < 0) return;

  // With CTC control on, the train's own dialog is run, and its blocks are repainted only when the
  // dialog returns 1; otherwise the schedule sheet is shown.
  if (store.OptionDataRef().CTCControlOn == 1) {
    // The CTC train dialog may change where the train stands.
    if (store.Dialogs().RunTrainDialog(train) != 1) return;
    RedrawTrainBlocks(store, train);
    return;
  }

  ViewTrainSchedule(store, train);
  ClearStopStatus();
}

void Engine::CmTrainStatus(int id) {
  const int train = PopupTrain(*this, id, kStatus);
  if (train < 0) return;
  Store().Shell().ShowActiveTrain(train);
  ClearStopStatus();
}

void Engine::CmTrainReverse(int id) {
  const int train = PopupTrain(*this, id, kReverse);
  if (train < 0) return;
  ReverseTrain(train);
}

void Engine::CmTrainStopNow(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kStopNow);
  if (train < 0) return;
  TrainStatus status = store.GetTrainStatus(train);
  // Set before any branch, so each of the three outcomes below stores it.
  status.DispatcherStop = 1;
  // A train already standing only has its stop reason changed, so it stays where it is for the
  // dispatcher.
  if (status.State == TrainState::Stopped) {
    status.Reason = StopReason::DispatcherRequest;
    store.UpdateTrainStatus(train, status);
    ClearStopStatus();
    return;
  }

  // Where the train can stop from its head position at the present simulation clock. When Reached,
  // the next head event is moved to that point and time.
  const StopPoint stop =
      PlanDispatcherStop(store, status, GetTrainHeadPosition(train).HeadPosition, store.GetSimClock());
  if (!stop.Reached) {
    // The train reaches its next event first; the flag stops it there.
    store.UpdateTrainStatus(train, status);
    ClearStopStatus();
    return;
  }
  status.Reason = HeadEvent::DispatcherStop;
  status.HeadEventTime = stop.Time;
  status.HeadPosition = stop.Position;
  store.UpdateTrainStatus(train, status);
  ClearStopStatus();
}

void Engine::CmTrainStopInBlock(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kStopInBlock);
  if (train < 0) return;
  const std::string name = FieldText(store.GetTrainStatus(train).TrainId);
  const int result = store.Dialogs().RunStopTrainDialog(Format("Block To Stop \"%s\" In", name));
  // The dialog returns 1000 plus the chosen block, so 1012 means block 12; a result of 2 never
  // orders a stop.
  const int block = result - 1000;
  // InUse is checked again because the train may have left the run while the dialog was open.
  if (result != 2 && ValidBlock(block) && store.GetTrainStatus(train).InUse == 1) {
    // The dialog let the clock run: decide on the train as it stands now.
    TrainStatus status = store.GetTrainStatus(train);
    // A train already waiting at a signal in the chosen block becomes a dispatcher stop at once.
    // Any other train gets the block as its StopInBlock target.
    if (status.HeadBlock == block && status.State == TrainState::Stopped && status.Reason == StopReason::WaitSignal) {
      status.DispatcherStop = 1;
      status.Reason = StopReason::DispatcherRequest;
    } else {
      status.StopInBlock = static_cast<int16_t>(block);
    }
    store.UpdateTrainStatus(train, status);
  }
  ClearStopStatus();
}

void Engine::CmTrainClearStop(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kClearStop);
  if (train < 0) return;
  TrainStatus status = store.GetTrainStatus(train);
  // -1 cancels the block target set by the stop-in-block command; the dispatcher stop flag is left
  // as it is.
  status.StopInBlock = -1;
  store.UpdateTrainStatus(train, status);
  ClearStopStatus();
}

void Engine::CmTrainStartMovement(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kStartMovement);
  if (train < 0) return;
  TrainStatus status = store.GetTrainStatus(train);
  // Without a valid head block there is nowhere to compute the next event from, so only the stop
  // status is cleared.
  if (!ValidBlock(status.HeadBlock)) {
    ClearStopStatus();
    return;
  }
  const int32_t clock = store.GetSimClock();
  // The train resumes at its speed from before the stop, with the dispatcher stop and the block
  // target cleared. It is stored as moving before its next block event is computed.
  status.Speed = status.SpeedBeforeStop;
  status.DispatcherStop = 0;
  status.StopInBlock = -1;
  status.State = TrainState::Moving;
  store.UpdateTrainStatus(train, status);

  const BlockEvent event = ComputeBlockEvent(status.HeadBlock, train, 0, 0);
  // Re-read so that whatever ComputeBlockEvent stored for the train is kept under the new event.
  status = store.GetTrainStatus(train);
  status.Reason = static_cast<uint8_t>(event.Code);
  const int32_t gap = Gap(event.Point, status.HeadPosition);
  // A zero gap means the head is already at the event point, so the event falls due at the present
  // clock.
  const int32_t seconds = gap != 0 ? TravelTime(status.Speed, gap) : 0;
  status.HeadPosition = event.Point;
  status.HeadEventTime = TimeAfter(clock, seconds);
  store.UpdateTrainStatus(train, status);
  UpdateTrainRear(train, clock, 0);
  ClearStopStatus();
}

void Engine::CmTrainPassRedSignal(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kPassRedSignal);
  if (train < 0) return;
  TrainStatus status = store.GetTrainStatus(train);
  auto refuse = [&](const std::string& text) {
    ShowCommandMessage(*this, text, MessageIcon::Error);
    ClearStopStatus();
  };

  // next stays -1 unless the path ahead of the head holds a block that is not pass-through. entry
  // records the direction the path enters that block, 1 or else 0.
  int next = -1;
  int entry = 0;
  if (ValidBlock(status.HeadBlock)) {
    DevicePath path;
    TraceDevicePath(status.HeadDirection == 1 ? 1 : 0, status.HeadBlock, path);
    // Entry 0 of the path is skipped; the walk ends at -1 or at the path's capacity.
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      if (ValidBlock(path.Ids[i]) && store.GetBlockData(path.Ids[i]).PassThrough != 1) {
        next = path.Ids[i];
        entry = path.Dirs[i] == 1 ? 1 : 0;
        break;
      }
    }
  }
  if (next == -1) {
    refuse(
        "Could not find next block.  This could be because there is an open switch or there is no available blocks "
        "before the territory terminates.");
    return;
  }
  const BlockStatus nextStatus = store.GetBlockStatus(next);
  // A train in the block's last slot is taken to mean the block is full.
  if (nextStatus.Trains[kBlockTrainSlots - 1] != kEmptyTrainSlot) {
    char text[100];
    std::snprintf(text, sizeof text, "The maximum number of train allowed in a single block is %d.", kBlockTrainSlots);
    refuse(text);
    return;
  }
  const int code = nextStatus.Occupancy;
  const int32_t length = store.GetBlockData(next).Length;
  int nearest = -1;
  int32_t entryEnd;
  // Entering in direction 0, the nearest train is in slot 0 and the entry end is the block's
  // length. Entering in direction 1, it is the last filled slot and the entry end is 0. A block
  // occupied or cleared against the entry direction refuses the command.
  if (entry == 0) {
    if (code == occupancy::kOccupiedRight)
      return refuse("There is a train in the next block moving in the opposite direction.");
    if (code == occupancy::kClearedRight) return refuse("The next block is cleared in the opposite direction.");
    if (nextStatus.Trains[0] != kEmptyTrainSlot) nearest = nextStatus.Trains[0];
    entryEnd = length;
  } else {
    if (code == occupancy::kOccupiedLeft)
      return refuse("There is a train in the next block moving in the opposite direction.");
    if (code == occupancy::kClearedLeft) return refuse("The next block is cleared in the opposite direction.");
    for (int k = kBlockTrainSlots - 1; k >= 0 && nearest == -1; --k)
      if (nextStatus.Trains[k] != kEmptyTrainSlot) nearest = nextStatus.Trains[k];
    entryEnd = 0;
  }
  // The room is up to the rear of the train ahead: its head runs away from the signal and its length trails
  // back towards it. A rear outside the block (the train fills it, or reaches back past its entry) leaves none.
  int32_t room = length;
  if (ValidTrain(nearest)) {
    const TrainExtent ahead = GetTrainHeadPosition(nearest);
    room = ahead.RearBlock == next ? Gap(entryEnd, ahead.RearPosition) : 0;
  }
  // Only a room of exactly zero refuses; any other room grants the permission.
  if (room == 0) return refuse("The train in the next block is too close to allow movement past the signal.");

  // Re-read before writing, so that the permission flag is the only change made to the stored
  // record.
  status = store.GetTrainStatus(train);
  status.PassRedPermission = 1;
  store.UpdateTrainStatus(train, status);
  ClearStopStatus();
}

void Engine::CmTrainOS(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kOS);
  if (train < 0) return;
  const std::string name = FieldText(store.GetTrainStatus(train).TrainId);
  store.Lists().ShowTrainOSWindow(Format(" Train \"%s\" OS Report", name), train);
  ClearStopStatus();
}

void Engine::CmTrainClearBlockAhead(int id) {
  Corvane3Data& store = Store();
  const int train = PopupTrain(*this, id, kClearBlockAhead);
  if (train < 0) return;
  const int head = store.GetTrainStatus(train).HeadBlock;
  if (!ValidBlock(head)) return;
  // Occupied leftwards gives direction 0 and anything else gives 1. CheckRoute is then run from
  // the head block in that direction as a screen request.
  const int direction = store.GetBlockStatus(head).Occupancy == occupancy::kOccupiedLeft ? 0 : 1;
  CheckRoute(direction, head, 0, 0, kScreenRequest);
}
