// Clearing and cancelling signals, checking and marking routes, and writing
// occupancy along a route as trains occupy and vacate it.
#include <algorithm>

#include "engine/device_walks.h"
#include "engine/interlocking_devices.h"
#include "engine/interlocking_rules.h"
#include "store/device_numbers.h"
#include "store/status_codes.h"
#include "store/track_codes.h"
#include "store/train_codes.h"

using namespace interlocking;

namespace {

// A report source other than the screen: refusals show no message box.
constexpr int kWithoutMessages = 0;

int SignalDirection(const SignalStatus& status) { return track::SignalDirection(status.TrackCode); }

// Counts the train slots in use, whatever their order. CheckRoute uses the count to carry holds
// forward to later free blocks.
int OccupiedSlots(const BlockStatus& status) {
  int count = 0;
  for (int k = 0; k < kBlockTrainSlots; ++k)
    if (status.Trains[k] != kEmptyTrainSlot) ++count;
  return count;
}

// 1 and 2 swap, 3 and 4 swap: the same code seen from the other direction.
int TurnCode(int code) {
  // Any other code, including free, comes back unchanged, so MarkRouteStatus writes it the same
  // way in both directions.
  switch (code) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 4;
    case 4:
      return 3;
    default:
      return code;
  }
}

// A held clear spent on a device that carried a second route gives back the
// cleared code of the direction it was occupied in.
int HeldClearedCode(int code) {
  // Any code other than kOccupiedRight gives kClearedLeft.
  return code == occupancy::kOccupiedRight ? occupancy::kClearedRight : occupancy::kClearedLeft;
}

// A block of a route marked `own`: freed of the train (and of a held route, useHeld) or marked.
void MarkBlock(Corvane3Data& store, int block, int own, int train, uint8_t useHeld) {
  // A mark that leaves the block as it is (the block a train's head has just entered, marked with it) is not
  // written: such a write changes nothing, repaints nothing and sends nothing; only a recording keeps it.
  if (own != occupancy::kFree && store.BlockStatusRef(block).Occupancy == own && !store.StatusWritesRecorded()) return;
  BlockStatusEdit edit(store, block);  // changed in its slot, for the tick's steps
  BlockStatus& status = *edit;
  // Freeing removes `train` from the slots and moves the remaining trains to the front in their
  // old order. For example, freeing train 5 from {5, 7, empty} leaves {7, empty, empty}.
  if (own == occupancy::kFree) {
    int result = 0;
    // A held route is given up even when other trains remain. The cleared code it yields is
    // written only if the block ends up empty.
    if (useHeld == 1 && status.HeldRoutes > 0) {
      --status.HeldRoutes;
      result = HeldClearedCode(status.Occupancy);
    }
    int kept = 0;
    for (int k = 0; k < kBlockTrainSlots; ++k)
      if (status.Trains[k] != kEmptyTrainSlot && status.Trains[k] != train) status.Trains[kept++] = status.Trains[k];
    for (int k = kept; k < kBlockTrainSlots; ++k) status.Trains[k] = kEmptyTrainSlot;
    // With a train still in the block, its occupancy is left as it was.
    if (kept == 0) status.Occupancy = static_cast<int16_t>(result);
  } else {
    status.Occupancy = static_cast<int16_t>(own);
  }
  edit.WriteLast();
}

// The distance of a train's head from the signal at the end of its block,
// from the head position it has reached by now.
int32_t HeadDistanceToSignal(Corvane3Data& store, const TrainStatus& train) {
  // The stored head position is dated to HeadEventTime, and `seconds` is how long it is until
  // then. The distance still to cover at that time is taken off the position, or added when the
  // head runs the other way.
  int32_t position = train.HeadPosition;
  const bool english = store.GetTerritoryOptions().Units == 1;
  if (train.State == TrainState::Moving && train.HeadEventTime != -1) {
    const int64_t seconds = static_cast<int64_t>(train.HeadEventTime) - store.SimClock;
    const int64_t speed = train.Speed;
    // This is integer arithmetic, multiplied before it is divided. For example, in English units,
    // speed 60 and 10 seconds give 60*63360/3600 = 1056, then 1056*10/12 = 880.
    const int64_t still = english ? speed * 63360 / 3600 * seconds / 12 : speed * 50000 / 3600 * seconds / 50;
    position = static_cast<int32_t>(train.HeadDirection == 0 ? position + still : position - still);
  }
  // With HeadDirection 0 the position already counts toward the signal. In the other direction it
  // is measured from the block's length.
  if (train.HeadDirection == 0) return position;
  return store.BlockTrackRef(train.HeadBlock).Length - position;
}

// The train in a signal's own block heading for the signal, -1 none.
int ApproachingTrain(Corvane3Data& store, int block, int signalAspect) {
  if (!IsBlock(block)) return -1;
  const int code = store.GetBlockStatus(block).Occupancy;
  // The block must be occupied in the same direction the clear aspect faces. Otherwise no train is
  // approaching.
  if (!((code == occupancy::kOccupiedRight && signalAspect == aspect::kClearRight) ||
        (code == occupancy::kOccupiedLeft && signalAspect == aspect::kClearLeft)))
    return -1;
  // Returns the lowest-numbered in-use, not-gone train whose head lies in the block.
  for (int t = 0; t < kMaxTrainStatus; ++t) {
    const TrainStatus& train = store.TrainStatusRef(t);
    if (train.InUse == 1 && train.State != TrainState::Gone && train.HeadBlock == block) return t;
  }
  return -1;
}

}  // namespace

int Engine::ClearSignal(int signalDevice, uint8_t forced, int source) {
  Corvane3Data& store = Store();
  // A beside-signal number maps back to the same signal.
  if (signalDevice >= device::kSignalBesideOffset) signalDevice -= device::kSignalBesideOffset;
  if (!IsSignal(signalDevice)) {
    store.InternalErrorTrap(signalDevice, "Signal index error - ClearSignal");
    return 0;
  }
  // Under CTC control the interface handles the whole request, and none of the steps below run.
  if (store.OptionDataRef().CTCControlOn == 1) return store.Interface().CTCClearSignal(signalDevice, forced);

  // The signal stack's forced requests open no message box, like an interface's.
  const bool screen = source == kScreenRequest && !forced;
  // The source decides whether a route refusal may show its text, and forced requests are treated
  // as message-free.
  const int routeSource = forced ? kWithoutMessages : source;
  const bool help = store.OptionDataRef().HelpMessagesOn == 1;
  const int index = signalDevice - kSignalBase;
  if (screen) Run().PendingRouteEntrance = -1;  // as for a switch: the stack leaves a picked entrance
  const SignalData data = store.GetSignalData(index);
  SignalStatus status = store.GetSignalStatus(index);
  const int direction = SignalDirection(status);

  // A refused clear still counts toward RefusalCount and is stored, while the message appears only
  // for a screen request with help on.
  if (const Refusal refusal = SignalClearRefusal(status, forced != 0)) {
    ++status.RefusalCount;
    store.UpdateSignalStatus(index, status);
    if (help && screen) ShowPaused(*this, refusal.Text, MessageIcon::Error, MessageButtons::Ok);
    return 0;
  }

  // A signal at stop with no fleet is being cleared. Any other aspect is handled as a cancel or
  // left as it is below.
  if (status.Aspect == aspect::kStop && status.Fleet == 0) {
    const HalvingDraw draw = ReseedAndDraw(*this, 1000);
    // FailureCount 0xFF means the signal is working. A draw below SignalFailuresPer1000 on an
    // unforced request sets the count to 0, which means the signal has failed.
    if (status.FailureCount == 0xFF) {
      if (draw.Value < store.RandomDataRef().SignalFailuresPer1000 && !forced) {
        // Stored first, so that the layout shows the failed colour while the message is up.
        status.FailureCount = 0;
        ++status.RefusalCount;
        store.UpdateSignalStatus(index, status);
        if (screen) ShowPaused(*this, "Signal failure. Try to clear again.", MessageIcon::Error, MessageButtons::Ok);
        return 0;
      }
    } else if (draw.Band == status.FailureCount && status.MaintainerCalled == 0) {
      status.FailureCount = 0xFF;
      status.MaintainerCalled = 0;
      status.MaintainerFixTime = -1;
    } else {
      // Otherwise the failure count rises, capped at 3, and the clear is refused. An unforced
      // request with no maintainer called is offered one.
      status.FailureCount = static_cast<uint8_t>(std::min(status.FailureCount + 1, 3));
      if (status.MaintainerCalled == 0 && !forced) {
        OfferMaintainer(*this, status, screen, "Signal is still not working.  Do you wish to call a maintainer?");
      } else if (!forced && screen) {
        ShowPaused(*this, "Signal is still not working.", MessageIcon::Error, MessageButtons::Ok);
      }
      ++status.RefusalCount;
      store.UpdateSignalStatus(index, status);
      return 0;
    }

    // The check is not quiet and not permissive, and it returns the number of free signalled
    // blocks it cleared. Zero means the route was refused and nothing was marked.
    if (CheckRoute(direction, data.Block, 0, 0, routeSource) > 0) {
      status.Aspect = static_cast<int16_t>(aspect::Clear(direction));
      status.RefusalCount = 0;
      store.UpdateSignalStatus(index, status);
      store.InvalidateDevice(signalDevice, forced, 1);
      // The blocks cleared ahead are refreshed after every outcome that returns 1.
      walks::UpdateBlocksClearedAhead(*this);
      return 1;
    }
    ++status.RefusalCount;
    store.UpdateSignalStatus(index, status);
    return 0;
  }

  if (status.Aspect == aspect::kClearRight || status.Aspect == aspect::kClearLeft) {
    DevicePath path;
    TraceDevicePath(direction, data.Block, path);
    // Only a screen request asks before cancelling in front of a train.
    const ApproachCancel cancel = CancelBeforeApproachingTrain(index, path, status, {.Ask = screen});
    if (cancel == ApproachCancel::Declined) return 0;
    // The route is released only when no train is approaching. In the running-time case
    // CancelBeforeApproachingTrain has already turned the path to running time, and the devices
    // stay held until the timer ends.
    if (cancel == ApproachCancel::NoTrain) ReleaseRoute(path.Ids.data(), path.Dirs.data(), kPathEntries);
    status.Aspect = aspect::kStop;
    status.Fleet = 0;
    status.RefusalCount = 0;
    store.UpdateSignalStatus(index, status);
    store.InvalidateDevice(signalDevice, 0, 1);
    store.PaintSignal(index);
    walks::UpdateBlocksClearedAhead(*this);
    return 1;
  }

  // Any other aspect, such as stop with a fleet set, changes nothing here and reports success.
  walks::UpdateBlocksClearedAhead(*this);
  return 1;
}

ApproachCancel Engine::CancelBeforeApproachingTrain(int index, const DevicePath& path, SignalStatus& status,
                                                    const SignalCancelRules& rules) {
  Corvane3Data& store = Store();
  // This shortcut applies only when the rules ask for it.
  if (rules.StoppedRunReleases && Run().SimStopped) return ApproachCancel::NoTrain;
  const int block = store.GetSignalData(index).Block;
  const int approaching = ApproachingTrain(store, block, status.Aspect);
  if (approaching == -1) return ApproachCancel::NoTrain;

  const auto show = [&](const char* text, MessageIcon icon, MessageButtons buttons) {
    return rules.PauseForMessages ? ShowPaused(*this, text, icon, buttons) : store.ShowMessage(text, icon, buttons);
  };
  // Declined happens only when asking is on and the answer is not Yes. Without asking, the cancel
  // always goes ahead.
  if (rules.Ask && show("There is a train approaching the signal. Are you sure you want to cancel the signal?",
                        MessageIcon::Question, MessageButtons::YesNo) != MessageResult::Yes)
    return ApproachCancel::Declined;
  // The route's devices change to running time now, and the signal's RunningTimeEnd holds the time
  // it may be cleared again.
  SetRouteRunningTime(path);
  status.RunningTimeEnd = RunningTimeClock() + kRunningTimeSeconds;
  if (rules.Ask)
    show("Signal is running time.  It will cancel in five minutes.", MessageIcon::None, MessageButtons::Ok);
  // Without MayRunPast the train is never marked to run past.
  if (!rules.MayRunPast) return ApproachCancel::RunningTime;

  TrainStatus train = store.GetTrainStatus(approaching);
  // A type number out of range uses type 0's chance.
  const int type = train.Type < kMaxTrainTypes ? train.Type : 0;
  const int chance = store.RandomDataRef().RunPastChance[type];
  if (train.Speed != 0 && chance != 0) {
    // For trains under speed 35 the draw is halved, so the chance of a run-past is doubled. For
    // example, a draw of 60 becomes 30, which runs past against a chance of 40.
    int x = RandomHalvingIndex(100) & 0xFFFF;
    if (train.Speed < 35) x /= 2;
    const int32_t nearLimit = store.GetTerritoryOptions().Units == 1 ? 10000 : 3000;
    // Both conditions are needed: the draw must beat the chance and the head must be nearer than
    // the limit, which is larger in English units. A run-past does not change the result.
    if (x < chance && HeadDistanceToSignal(store, train) < nearLimit) {
      train.RunPast = 1;
      store.UpdateTrainStatus(approaching, train);
    }
  }
  return ApproachCancel::RunningTime;
}

// Entry 0, the signal's own block, is skipped. From the first device not cleared in the walk's
// direction onward, every device only drops one hold, never going below 0, and keeps its code.
// Diamonds are passed over unchanged.
void Engine::SetRouteRunningTime(const DevicePath& path) {
  Corvane3Data& store = Store();
  bool shared = false;
  for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
    const int device = path.Ids[i];
    const int d = path.Dirs[i];
    if (IsBlock(device)) {
      BlockStatus block = store.GetBlockStatus(device);
      if (!shared && block.Occupancy == ClearedCode(d)) {
        block.Occupancy = static_cast<int16_t>(RunningTimeCode(d));
      } else {
        shared = true;
        block.HeldRoutes = static_cast<int16_t>(std::max(block.HeldRoutes - 1, 0));
      }
      store.UpdateBlockStatus(device, block);
      store.InvalidateDevice(device, 0, 1);
      // The walk stops at the block where the route ends.
      if (RouteEndsAt(store.BlockTrackRef(device), d)) break;
    } else if (IsSwitch(device)) {
      SwitchStatus sw = store.GetSwitchStatus(device - kSwitchBase);
      if (!shared && sw.Occupancy == ClearedCode(d)) {
        sw.Occupancy = static_cast<uint8_t>(RunningTimeCode(d));
      } else {
        shared = true;
        sw.HeldRoutes = static_cast<uint8_t>(std::max(sw.HeldRoutes - 1, 0));
      }
      // Every switch the route covers loses its fleet lock, whether shared or not.
      sw.FleetLocked = 0;
      store.UpdateSwitchStatus(device - kSwitchBase, sw);
      store.InvalidateDevice(device, 0, 1);
    }
  }
}

int Engine::CheckRoute(int direction, int block, uint8_t quiet, uint8_t permissive, int source,
                       const RouteRequestRules& rules) {
  Corvane3Data& store = Store();
  DevicePath path;
  // The walk goes no further than the check reads: to the route's end, or to the device that refuses it.
  PathTrace trace(store, direction, block, path.Ids.data(), path.Dirs.data(), kPathEntries, PathEnd{.RouteEnd = true});
  int blocker = -1;  // the first device that gave a reason; with none, the switch the walk ended at
  using Reason = RouteReason;
  Reason reason = Reason::None;
  int reasonCode = 0;  // the code of the block that gave the reason
  int free = 0;
  int end = -1;
  // The reason is always replaced, but the blocker stays the first block or diamond that gave a
  // reason. That can happen only after an occupied block where the walk went on.
  auto blockAt = [&](Reason why, int device) {
    reason = why;
    if (!IsBlock(blocker) && !IsDiamond(blocker)) blocker = device;
  };

  for (int i = 1; trace.Reach(i); ++i) {
    const int device = path.Ids[i];
    const int d = path.Dirs[i];
    if (IsBlock(device)) {
      const BlockTrack& data = store.BlockTrackRef(device);
      const BlockStatus& status = store.BlockStatusRef(device);
      const int code = status.Occupancy;
      const bool permit = status.PermitActive != 0;
      // A block occupied or cleared against the walk's direction, or holding any other code, stops
      // the check.
      if (code != occupancy::kFree && code != OccupiedCode(d) && code != ClearedCode(d)) {
        reasonCode = code;
        blockAt(Reason::NextBlock, device);
        break;
      }
      // Pass-through blocks are crossed without counting, unless a permit is active on them.
      if (data.PassThrough == 1) {
        if (!permit) continue;
        reasonCode = code;
        blockAt(Reason::NextBlock, device);
        break;
      }
      // A free block must be signalled for the walk's direction at its entry to count as free.
      if (code == occupancy::kFree && !permit) {
        if (!block_track::SignalledAt(data, d)) {
          blockAt(Reason::NotSignalled, device);
          break;
        }
        ++free;
      } else if (permit) {
        reasonCode = code;
        blockAt(Reason::NextBlock, device);
        break;
      } else {
        reasonCode = code;
        blockAt(Reason::NextBlock, device);
        if (free == 0 && !permissive) break;
      }
      // `end` marks the last entry the marking loop below will write.
      if (RouteEndsAt(data, d)) {
        end = i;
        break;
      }
    } else if (IsSwitch(device) && rules.RefuseRequestedSwitch) {
      // The field will move it before this route could be used.
      const SwitchStatus& status = store.SwitchStatusRef(device - kSwitchBase);
      if ((status.NormalRequested == 1 && status.Position == 1) ||
          (status.ReverseRequested == 1 && status.Position == 0)) {
        blockAt(Reason::RequestedSwitch, device);
        break;
      }
    } else if (IsDiamond(device)) {
      // The diamond's route is chosen by the device the walk came from.
      const int route = store.GetCrossRoute(device - kDiamondBase, path.Ids[i - 1]);
      const CrossStatus& status = store.CrossStatusRef(device - kDiamondBase);
      const int own = status.Occupancy[route];
      const int other = status.Occupancy[1 - route];
      const bool ownFree = own == occupancy::kFree || own == ClearedCode(d) || own == OccupiedCode(d);
      // The other route counts as free if it is free or if the diamond lets both routes be used at
      // once.
      const bool otherFree = other == occupancy::kFree || store.GetCrossData(device - kDiamondBase).BothRoutes == 1;
      if (!ownFree || !otherFree) {
        blockAt(Reason::Diamond, device);
        break;
      }
    }
  }

  // With no reason given, the check read to where the walk ended.
  if (reason == Reason::None) blocker = trace.Blocking();
  // Unless the check is permissive, it needs at least one free block and a route end. A permissive
  // check with no end marks nothing, because the loop below runs up to -1, and it still returns
  // `free`.
  if ((free < 1 || end == -1) && !permissive) {
    if (quiet) return 0;
    // With no reason given, the walk ended without reaching a route end, and this is reported as
    // an open switch.
    if (reason == Reason::None) reason = Reason::OpenSwitch;
    // A switch asked to move is the field's doing, not the switch's: it is not marked.
    if (!(IsSwitch(blocker) && reason == Reason::RequestedSwitch)) FlashRefusingDevice(blocker);
    if (store.OptionDataRef().HelpMessagesOn == 1 && source == kScreenRequest) {
      const char* text = RouteRefusal(reason, reasonCode).Text;
      if (text != nullptr) {
        if (rules.PauseForMessages)
          ShowPaused(*this, text, MessageIcon::Error, MessageButtons::Ok);
        else
          store.ShowMessage(text, MessageIcon::Error, MessageButtons::Ok);
      }
    }
    return 0;
  }

  const uint8_t pending = rules.MarkPending ? 1 : 0;
  // `held` adds up the trains in occupied blocks already passed. Each later free block takes these
  // as extra holds. For example, an occupied block with 2 trains gains 1 hold, and the free block
  // after it gains 2.
  int held = 0;
  for (int i = 1; i <= end; ++i) {
    const int device = path.Ids[i];
    const int d = path.Dirs[i];
    if (IsBlock(device)) {
      BlockStatus status = store.GetBlockStatus(device);
      if (status.Occupancy == occupancy::kFree) {
        status.Occupancy = static_cast<int16_t>(ClearedCode(d));
        store.Shell().EraseBlockLabels(device);
        status.HeldRoutes = static_cast<int16_t>(status.HeldRoutes + held);
      } else {
        status.HeldRoutes = static_cast<int16_t>(status.HeldRoutes + 1);
        held += OccupiedSlots(status);
      }
      status.ClearedValue = -1;
      status.Highlight = status.Highlight2 = 0;
      if (pending) status.RequestPending = 1;
      store.UpdateBlockStatus(device, status);
    } else if (IsSwitch(device)) {
      SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
      if (status.Occupancy == occupancy::kFree)
        status.Occupancy = static_cast<uint8_t>(ClearedCode(d));
      else
        ++status.HeldRoutes;
      status.Highlight = status.Highlight2 = 0;
      if (pending) status.RequestPending = 1;
      store.UpdateSwitchStatus(device - kSwitchBase, status);
    } else if (IsDiamond(device)) {
      // The diamond route is found by the previous entry, just as in the check loop.
      const int route = store.GetCrossRoute(device - kDiamondBase, path.Ids[i - 1]);
      CrossStatus status = store.GetCrossStatus(device - kDiamondBase);
      if (status.Occupancy[route] == occupancy::kFree)
        status.Occupancy[route] = static_cast<int16_t>(ClearedCode(d));
      else
        ++status.HeldRoutes[route];
      status.Highlight = status.Highlight2 = 0;
      if (pending) status.SidePending[route] = 1;
      store.UpdateCrossStatus(device - kDiamondBase, status);
    }
    // Taken into the route, the device is no longer the refusal that flashes.
    if (Run().SelectedDevice == device) Run().SelectedDevice = -1;
    store.InvalidateDevice(device, 0, 1);
  }
  // The result is the number of free signalled blocks, and ClearSignal clears only when it is
  // above 0.
  return free;
}

void Engine::ReleaseRoute(const int32_t* ids, const int32_t* dirs, int count) {
  Corvane3Data& store = Store();
  // A device cleared the same way that still holds another route's clear only gives up this route's
  // hold, and so does every device beyond it.
  bool shared = false;
  for (int i = 1; i < count && i < kPathEntries && ids[i] != -1; ++i) {
    const int device = ids[i];
    const int d = dirs[i];
    if (IsBlock(device)) {
      BlockStatus status = store.GetBlockStatus(device);
      // A device returns to free only when it is cleared this way and holds no other route.
      // Otherwise it drops one hold, and so does every device after it.
      if (!shared && status.Occupancy == ClearedCode(d) && status.HeldRoutes < 1) {
        status.Occupancy = occupancy::kFree;
        status.HeldRoutes = 0;
      } else {
        status.HeldRoutes = static_cast<int16_t>(std::max(status.HeldRoutes - 1, 0));
        shared = true;
      }
      // The route mark is cleared on every block, whether shared or not.
      status.RouteByte = 0;
      store.UpdateBlockStatus(device, status);
      store.InvalidateDevice(device, 0, 1);
      // The release stops at the block where the route ends, just as the marking did.
      if (RouteEndsAt(store.BlockTrackRef(device), d)) break;
    } else if (IsSwitch(device)) {
      SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
      if (!shared && status.Occupancy == ClearedCode(d) && status.HeldRoutes < 1) {
        status.Occupancy = occupancy::kFree;
        status.HeldRoutes = 0;
      } else {
        status.HeldRoutes = static_cast<uint8_t>(std::max(status.HeldRoutes - 1, 0));
        shared = true;
      }
      status.FleetLocked = 0;
      status.RouteMark = 0;
      store.UpdateSwitchStatus(device - kSwitchBase, status);
      store.InvalidateDevice(device, 0, 1);
    } else if (IsDiamond(device)) {
      const int route = store.GetCrossRoute(device - kDiamondBase, ids[i - 1]);
      CrossStatus status = store.GetCrossStatus(device - kDiamondBase);
      if (!shared && status.Occupancy[route] == ClearedCode(d) && status.HeldRoutes[route] < 1) {
        status.Occupancy[route] = occupancy::kFree;
        status.HeldRoutes[route] = 0;
      } else {
        status.HeldRoutes[route] = static_cast<uint8_t>(std::max(status.HeldRoutes[route] - 1, 0));
        shared = true;
      }
      status.RouteMarks[0] = status.RouteMarks[1] = 0;
      store.UpdateCrossStatus(device - kDiamondBase, status);
      store.InvalidateDevice(device, 0, 1);
    }
  }
}

void Engine::SetRouteStatus(int direction, int start, int end, int code, int train, int mode, uint8_t useHeld) {
  DevicePath path;
  // The walk runs until it reaches `end`.
  TraceListedPath(direction, start, path, {.Device = end});
  MarkRouteStatus(path, direction, end, code, train, mode, useHeld);
}

void Engine::SetRouteStatus(const KeptPath& kept, int direction, int start, int end, int code, int train, int mode,
                            uint8_t useHeld) {
  // The walk ending at `end` lists what the kept walk listed up to its first main block.
  if (kept.Start != start || kept.Direction != direction || kept.FirstMain < 1 ||
      kept.Path.Ids[kept.FirstMain] != end) {
    SetRouteStatus(direction, start, end, code, train, mode, useHeld);
    return;
  }
  MarkRouteStatus(kept.Path, direction, end, code, train, mode, useHeld);
}

// Returns true only when the kept walk's first step is the `end` block and that block already
// shows the code, turned if the block is run the other way. When writes are being recorded it
// always returns false, because MarkBlock then writes even unchanged marks.
bool Engine::RouteMarkedByEntry(const KeptPath& kept, int direction, int start, int end, int code) {
  Corvane3Data& store = Store();
  if (kept.Start != start || kept.Direction != direction || kept.FirstMain != 1 || kept.Path.Ids[1] != end ||
      !IsBlock(end) || store.StatusWritesRecorded())
    return false;
  // An entry run against `direction` takes the turned code. For example, code 1 becomes 2.
  const int own = kept.Path.Dirs[1] == direction ? code : TurnCode(code);
  return store.BlockStatusRef(end).Occupancy == own;
}

void Engine::MarkRouteStatus(const DevicePath& path, int direction, int end, int code, int train, int mode,
                             uint8_t useHeld) {
  Corvane3Data& store = Store();
  // Mode 1 starts at entry 0 and stops before `end`. Any other mode starts at entry 1 and includes
  // `end`.
  for (int i = mode == 1 ? 0 : 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
    const int device = path.Ids[i];
    if (mode == 1 && device == end) break;
    const int own = path.Dirs[i] == direction ? code : TurnCode(code);
    if (IsBlock(device)) {
      MarkBlock(store, device, own, train, useHeld);
    } else if (IsSwitch(device)) {
      SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
      int result = own;
      // A switch being freed with a held route drops that hold and takes the cleared code of its
      // occupied direction instead of `own`.
      if (own == occupancy::kFree && useHeld == 1 && status.HeldRoutes > 0) {
        --status.HeldRoutes;
        result = HeldClearedCode(status.Occupancy);
      }
      status.Occupancy = static_cast<uint8_t>(result);
      store.UpdateSwitchStatus(device - kSwitchBase, status);
    } else if (IsDiamond(device)) {
      // A diamond at entry 0 has no previous entry, so its route is found from the next entry.
      const int neighbour = i > 0 ? path.Ids[i - 1] : path.Ids[i + 1];
      const int route = store.GetCrossRoute(device - kDiamondBase, neighbour);
      CrossStatus status = store.GetCrossStatus(device - kDiamondBase);
      int result = own;
      if (own == occupancy::kFree && useHeld == 1 && status.HeldRoutes[route] > 0) {
        --status.HeldRoutes[route];
        result = HeldClearedCode(status.Occupancy[route]);
      }
      status.Occupancy[route] = static_cast<int16_t>(result);
      store.UpdateCrossStatus(device - kDiamondBase, status);
    }
    store.InvalidateDevice(device, 0, 1);
    // Only codes 3 and 4, and only when there is a train, lead to CheckOSHits.
    if ((own == 3 || own == 4) && train >= 0) store.CheckOSHits(device, train);
    if (device == end) break;
  }
}
