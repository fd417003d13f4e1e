// Timed device work: running times that run out, fleeted signals that clear
// again, crew throws of hand-thrown switches, maintainer repairs, and the two
// blinking displays.
#include <algorithm>

#include "engine/interlocking_devices.h"
#include "store/device_numbers.h"
#include "store/status_codes.h"
#include "store/track_codes.h"

using namespace interlocking;

namespace {

// A crew throw comes two minutes of simulation clock after the request is taken up: a request
// taken at SimClock 3600 throws the switch at 3720.
constexpr int kCrewThrowDelaySeconds = 120;

// Table walks are bounded by the territory's counts, never beyond the tables.
int CountOf(const Corvane3Data& store, int word, int capacity) {
  // A stored count above the table's capacity walks only `capacity` entries, and a negative count
  // walks none.
  return std::clamp(store.CountDataRef().Words[word], 0, capacity);
}

// The signal's direction of travel comes from its track code, not from any direction field of the
// status.
int SignalDirection(const SignalStatus& status) { return track::SignalDirection(status.TrackCode); }
using aspect::Clear;
using occupancy::IsOccupied;

// Both flash marks of a block, switch, signal or diamond, stored. A switch waiting for the field's answer to
// a CTC request keeps blinking for it.
void SetFlashMarks(Corvane3Data& store, int device, uint8_t value) {
  if (IsBlock(device)) {
    BlockStatus status = store.GetBlockStatus(device);
    status.Highlight = status.Highlight2 = value;
    store.UpdateBlockStatus(device, status);
  } else if (IsSwitch(device)) {
    SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
    status.Highlight = value;
    // A switch with a normal or reverse request outstanding keeps its second mark even when the
    // marks are cleared: with value 0 and ReverseRequested 1, Highlight becomes 0 but Highlight2
    // stays 1.
    status.Highlight2 = value != 0 || status.NormalRequested == 1 || status.ReverseRequested == 1 ? 1 : 0;
    store.UpdateSwitchStatus(device - kSwitchBase, status);
  } else if (IsSignal(device)) {
    SignalStatus status = store.GetSignalStatus(device - kSignalBase);
    status.Highlight = status.Highlight2 = value;
    store.UpdateSignalStatus(device - kSignalBase, status);
  } else if (IsDiamond(device)) {
    CrossStatus status = store.GetCrossStatus(device - kDiamondBase);
    status.Highlight = status.Highlight2 = value;
    store.UpdateCrossStatus(device - kDiamondBase, status);
  }
}

}  // namespace

void Engine::ExpireRunningTimes(int32_t now) {
  Corvane3Data& store = Store();
  const int signals = CountOf(store, kCountSignals, kMaxSignals);
  for (int index = store.NextSignalWithTimedWork(-1, signals); index >= 0;
       index = store.NextSignalWithTimedWork(index, signals)) {
    // Only signals named by NextSignalWithTimedWork are visited; the in-use flag here is read from
    // the signal's data, not its status.
    if (store.SignalDataRef(index).InUse == 0) continue;
    const int32_t end = store.SignalStatusRef(index).RunningTimeEnd;
    // -1 means no running time. An end equal to `now` expires on this call.
    if (end != -1 && end <= now) EndRunningTime(index);
  }
}

void Engine::EndRunningTime(int signal) {
  Corvane3Data& store = Store();
  SignalStatus status = store.GetSignalStatus(signal);
  DevicePath path;
  // The path starts at the signal's own block. Entry 0 is that block, so the release below begins
  // at entry 1.
  TraceDevicePath(SignalDirection(status), store.GetSignalData(signal).Block, path);
  // The release ends at the path's end mark: the last entry may name a
  // switch lying against the path, which is no part of the route. A train
  // on a switch or diamond ends it as a train in a block does.
  for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
    const int device = path.Ids[i];
    const int d = path.Dirs[i];
    if (IsBlock(device)) {
      BlockStatus block = store.GetBlockStatus(device);
      if (IsOccupied(block.Occupancy)) break;
      block.Occupancy = occupancy::kFree;
      store.UpdateBlockStatus(device, block);
      store.InvalidateDevice(device, 0, 1);
      // A block at which the route ends in this direction is still freed, but nothing beyond it.
      if (RouteEndsAt(store.BlockTrackRef(device), d)) break;
    } else if (IsSwitch(device)) {
      SwitchStatus sw = store.GetSwitchStatus(device - kSwitchBase);
      if (IsOccupied(sw.Occupancy)) break;
      sw.Occupancy = occupancy::kFree;
      store.UpdateSwitchStatus(device - kSwitchBase, sw);
      store.InvalidateDevice(device, 0, 1);
    } else if (IsDiamond(device)) {
      // The diamond's route is found from the device the path entered it from, so only that
      // route's occupancy is freed and the crossing route keeps its own.
      const int route = store.GetCrossRoute(device - kDiamondBase, path.Ids[i - 1]);
      CrossStatus cross = store.GetCrossStatus(device - kDiamondBase);
      if (IsOccupied(cross.Occupancy[route])) break;
      cross.Occupancy[route] = occupancy::kFree;
      store.UpdateCrossStatus(device - kDiamondBase, cross);
      store.InvalidateDevice(device, 0, 1);
    }
  }

  // The record is read again so the stop write starts from the signal record as stored after the
  // release writes, not from the copy taken before them.
  status = store.GetSignalStatus(signal);
  status.Aspect = aspect::kStop;
  // With the end back at -1, ExpireRunningTimes and BlinkRunningTimeSignals pass this signal over
  // from now on.
  status.RunningTimeEnd = -1;
  store.UpdateSignalStatus(signal, status);
  store.InvalidateDevice(kSignalBase + signal, 0, 1);
}

void Engine::BlinkRunningTimeSignals() {
  Corvane3Data& store = Store();
  const bool phaseOn = (Run().BlinkCounter & 1) != 0;
  const int signals = CountOf(store, kCountSignals, kMaxSignals);
  for (int index = store.NextSignalWithTimedWork(-1, signals); index >= 0;
       index = store.NextSignalWithTimedWork(index, signals)) {
    SignalStatus status = store.GetSignalStatus(index);
    if (status.InUse == 0 || status.RunningTimeEnd == -1) continue;
    // On odd blink counts the signal shows stop, on even ones the clear aspect of its direction.
    // EndRunningTime writes stop afterwards, so the phase at expiry does not matter.
    status.Aspect = static_cast<int16_t>(phaseOn ? aspect::kStop : Clear(SignalDirection(status)));
    store.UpdateSignalStatus(index, status);
    store.InvalidateDevice(kSignalBase + index, 0, 1);
  }
}

void Engine::FlashSelectedDevice() {
  Corvane3Data& store = Store();
  const int device = Run().SelectedDevice;
  // With no device selected (-1), nothing flashes.
  if (!device::IsDevice(device)) return;
  const uint8_t phase = (Run().BlinkCounter & 1) != 0 ? 1 : 0;
  // The record is stored before the device is drawn, so the drawing shows this phase.
  if (IsBlock(device)) {
    BlockStatus status = store.GetBlockStatus(device);
    status.Highlight = phase;
    store.UpdateBlockStatus(device, status);
  } else if (IsSwitch(device)) {
    SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
    status.Highlight = phase;
    store.UpdateSwitchStatus(device - kSwitchBase, status);
  } else if (IsSignal(device)) {
    SignalStatus status = store.GetSignalStatus(device - kSignalBase);
    status.Highlight2 = phase;
    store.UpdateSignalStatus(device - kSignalBase, status);
  } else {
    CrossStatus status = store.GetCrossStatus(device - kDiamondBase);
    status.Highlight2 = phase;
    store.UpdateCrossStatus(device - kDiamondBase, status);
  }
  // The on phase is drawn at once; the off phase is only invalidated for a later repaint.
  if (phase)
    store.DrawDevice(device);
  else
    store.InvalidateDevice(device, 0, 1);
}

void Engine::FlashRefusingDevice(int device) {
  if (!IsPathDevice(device)) return;
  // A different device still flashing loses all its marks first; reselecting the same device skips
  // that step.
  if (Run().SelectedDevice != device) EndFlash(false);
  SetFlashMarks(Store(), device, 1);
  Store().DrawDevice(device);
  Run().SelectedDevice = device;
}

void Engine::EndFlash(bool keepEntrance) {
  const int device = Run().SelectedDevice;
  if (!device::IsDevice(device)) return;
  // Either kind of pending entrance, route or stack, counts.
  const bool entrance = Run().PendingRouteEntrance != -1 || Run().PendingStackEntrance != -1;
  // Whether or not the marks are kept, the device is repainted and deselected.
  if (!(keepEntrance && IsSignal(device) && entrance)) SetFlashMarks(Store(), device, 0);
  Store().InvalidateDevice(device, 0, 1);
  Run().SelectedDevice = -1;
}

void Engine::ReclearSignals() {
  Corvane3Data& store = Store();
  const int signals = CountOf(store, kCountSignals, kMaxSignals);
  for (int index = store.NextSignalWithTimedWork(-1, signals); index >= 0;
       index = store.NextSignalWithTimedWork(index, signals)) {
    // Only a fleeted signal is cleared again: most are passed over on that flag alone.
    const SignalStatus& view = store.SignalStatusRef(index);
    const SignalData& data = store.SignalDataRef(index);
    // Only a fleeted signal at stop whose data is in use is tried again.
    if (view.Fleet == 0 || view.Aspect != aspect::kStop || data.InUse == 0) continue;
    const int direction = SignalDirection(view);
    // The check runs quietly and non-permissively; a result of 0 leaves the signal at stop, and a
    // later tick tries again.
    if (CheckRoute(direction, data.Block, 1, 0, kScreenRequest) <= 0) continue;
    // A fresh copy is taken after CheckRoute, so the aspect write starts from the record as stored
    // at that point.
    SignalStatus status = store.GetSignalStatus(index);
    status.Aspect = static_cast<int16_t>(Clear(direction));
    store.UpdateSignalStatus(index, status);
    store.InvalidateDevice(kSignalBase + index, 0, 1);
  }
}

void Engine::ProcessCrewSwitchThrows() {
  Corvane3Data& store = Store();
  const int switches = CountOf(store, kCountSwitches, kMaxSwitches);
  for (int index = store.NextSwitchWithTimedWork(-1, switches); index >= 0;
       index = store.NextSwitchWithTimedWork(index, switches)) {
    // Most switches have no crew throw asked for or under way: they are passed over without a copy.
    const SwitchStatus& view = store.SwitchStatusRef(index);
    if (view.InUse == 0 || (view.CrewThrowRequest != 1 && view.CrewThrowTime == -1)) continue;
    SwitchStatus status = view;
    const bool handThrown = store.GetSwitchData(index).HandThrown == 1;
    // A request is taken up only for a hand-thrown switch that is free and has no throw under way.
    // Otherwise CrewThrowRequest stays 1 and is tried again on later passes.
    if (handThrown && status.CrewThrowRequest == 1 && status.CrewThrowTime == -1 &&
        status.Occupancy == occupancy::kFree) {
      status.CrewThrowTime = store.SimClock + kCrewThrowDelaySeconds;
      status.CrewThrowRequest = 0;
      store.UpdateSwitchStatus(index, status);
    } else if (status.CrewThrowTime != -1) {
      // A throw under way on a switch that is not hand-thrown is dropped without throwing once its
      // FailureCount is -1.
      if (status.FailureCount == -1 && !handThrown) {
        status.CrewThrowTime = -1;
        store.UpdateSwitchStatus(index, status);
      } else if (status.CrewThrowTime <= store.SimClock) {
        // The timer is cleared and stored before the throw, so a refused throw is not tried again
        // on a later minute.
        status.CrewThrowTime = -1;
        store.UpdateSwitchStatus(index, status);
        // The throw goes in as a crew throw (crew 1, not forced) with the screen as its source.
        ThrowSwitch(kSwitchBase + index, 0, 1, kScreenRequest);
      }
    }
  }
}

void Engine::RepairSwitches() {
  Corvane3Data& store = Store();
  const int switches = CountOf(store, kCountSwitches, kMaxSwitches);
  for (int index = store.NextSwitchWithTimedWork(-1, switches); index >= 0;
       index = store.NextSwitchWithTimedWork(index, switches)) {
    const SwitchStatus& view = store.SwitchStatusRef(index);
    // A fix time equal to SimClock is due now. -1 means no maintainer is on the way.
    if (view.InUse == 0 || view.MaintainerFixTime == -1 || view.MaintainerFixTime > store.SimClock) continue;
    SwitchStatus status = view;
    status.MaintainerFixTime = -1;
    // A mended switch's failure count goes back to -1, whereas RepairSignals sets a signal's to
    // 0xFF.
    status.FailureCount = -1;
    status.MaintainerCalled = 0;
    store.UpdateSwitchStatus(index, status);  // which repaints the mended switch
  }
}

void Engine::RepairSignals() {
  Corvane3Data& store = Store();
  const int signals = CountOf(store, kCountSignals, kMaxSignals);
  for (int index = store.NextSignalWithTimedWork(-1, signals); index >= 0;
       index = store.NextSignalWithTimedWork(index, signals)) {
    const SignalStatus& view = store.SignalStatusRef(index);
    if (view.InUse == 0 || view.MaintainerFixTime == -1 || view.MaintainerFixTime > store.SimClock) continue;
    SignalStatus status = view;
    status.MaintainerFixTime = -1;
    // 0xFF is the value RepairSignals stores for a mended signal, unlike the -1 RepairSwitches
    // stores for a switch.
    status.FailureCount = 0xFF;
    status.MaintainerCalled = 0;
    store.UpdateSignalStatus(index, status);  // which repaints the mended signal
  }
}
