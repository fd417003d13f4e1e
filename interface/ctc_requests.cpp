/*
 * Turns a dispatcher's clicks on switches and signals into requests sent to the field through
 * CTCBuildXferOutMsg, and keeps the screen showing what is outstanding. A switch click either asks
 * for the other position, for the switch and its partner, or withdraws a request already
 * outstanding. CTCBlinkPendingSwitches then flashes each in-use switch whose Highlight2 is set. A
 * signal click takes the first case that applies, in a fixed order: withdraw a clear, withdraw a
 * cancel, refuse, request a clear after a route check, or request a cancel. SetRoutePending marks
 * or unmarks the devices along the path traced from the signal's block while the field has not
 * answered.
 */
#include "interface/ctc_requests.h"

#include "engine/device_walks.h"
#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "engine/interlocking_rules.h"
#include "interface/outgoing.h"
#include "interface/xfer_msg.h"
#include "store/device_numbers.h"
#include "store/status_codes.h"
#include "store/track_codes.h"

namespace xfer {

namespace {

using interlocking::IsBlock;
using interlocking::IsDiamond;
using interlocking::IsSwitch;
using interlocking::kDiamondBase;
using interlocking::kSignalBase;
using interlocking::kSwitchBase;

bool HelpOn(const Corvane3Data& store) { return store.GetOptionData().HelpMessagesOn == 1; }

// The refusals of the dispatcher's office open no question and stop no clock.
void Refuse(Corvane3Data& store, const char* text) {
  // Nothing is shown when help messages are off or the refusal has no text; the refusal itself
  // still stands.
  if (text != nullptr && HelpOn(store)) store.ShowMessage(text, MessageIcon::Error, MessageButtons::Ok);
}

int SignalDirection(const SignalStatus& status) { return track::SignalDirection(status.TrackCode); }

// A partner number outside 0..kMaxSwitches-1 counts as no partner, so the switch is handled alone.
bool IsPartner(int index) { return index >= 0 && index < kMaxSwitches; }

// Sends the opposite of an outstanding request, then forgets the request.
void WithdrawSwitchRequest(Corvane3Data& store, int index, SwitchStatus status) {
  const bool normal = status.NormalRequested == 1;
  status.NormalRequested = normal ? 0 : 1;
  status.ReverseRequested = normal ? 1 : 0;
  // The status is stored before the message is built, because the builder is given only the store
  // and the index. With NormalRequested 1, the message goes out with ReverseRequested 1 and
  // NormalRequested 0.
  store.UpdateSwitchStatus(index, status);
  CTCBuildXferOutMsg(store, kCTCSwitch, index);
  // Dropping both requests and both highlights takes the switch out of the blink loop, so the next
  // click starts a fresh request.
  status.NormalRequested = status.ReverseRequested = 0;
  status.Highlight = status.Highlight2 = 0;
  store.UpdateSwitchStatus(index, status);
  store.InvalidateDevice(kSwitchBase + index, 0, 1);
}

// Asks the field for the switch's other position; the switch blinks until the field answers.
void RequestSwitch(Corvane3Data& store, int index, SwitchStatus status) {
  // Position 0 asks for reverse (ReverseRequested 1, NormalRequested 0); any other position asks
  // for normal.
  status.ReverseRequested = status.Position == 0 ? 1 : 0;
  status.NormalRequested = status.Position == 0 ? 0 : 1;
  status.Refused = 0;
  // Highlight2 enrols the switch in CTCBlinkPendingSwitches, which from then on alternates
  // Highlight.
  status.Highlight = status.Highlight2 = 1;
  store.DrawDevice(kSwitchBase + index);
  store.UpdateSwitchStatus(index, status);
  CTCBuildXferOutMsg(store, kCTCSwitch, index);
  store.InvalidateDevice(kSwitchBase + index, 0, 1);
}

// Sends the signal's request word (CLEAR or CANCEL) and drops it again: a withdrawal waits for nothing.
void SendSignalWord(Corvane3Data& store, int index, bool cancel) {
  SignalStatus status = store.GetSignalStatus(index);
  (cancel ? status.CTCCancelRequest : status.CTCClearRequest) = 1;
  // A true cancel raises CTCCancelRequest and a false one CTCClearRequest. The bit is stored first
  // so that the message carries it, then dropped, so the signal keeps no outstanding word.
  store.UpdateSignalStatus(index, status);
  CTCBuildXferOutMsg(store, kCTCSignal, index);
  (cancel ? status.CTCCancelRequest : status.CTCClearRequest) = 0;
  store.UpdateSignalStatus(index, status);
}

void SetRoutePending(Engine& engine, int signal, bool mark) {
  Corvane3Data& store = engine.Store();
  if (signal < 0 || signal >= kMaxSignals) {
    store.InternalErrorTrap(signal, "Signal index error - CTCRoutePending");
    return;
  }
  const uint8_t value = mark ? 1 : 0;
  DevicePath path;
  // The path starts at the signal's block and runs in the direction given by the signal's track
  // code. Marking starts at entry 1, and entry 0 serves only as the device before a diamond at
  // entry 1.
  engine.TraceDevicePath(SignalDirection(store.GetSignalStatus(signal)), store.GetSignalData(signal).Block, path);
  for (int i = 1; i < kPathEntries; ++i) {
    const int device = path.Ids[i];
    if (IsBlock(device)) {
      BlockStatus status = store.GetBlockStatus(device);
      status.RequestPending = value;
      store.UpdateBlockStatus(device, status);
      store.InvalidateDevice(device, 0, 1);
      // Marking stops at the first block where the route ends in the path's direction there; the
      // entries after it are left untouched.
      if (interlocking::RouteEndsAt(store.BlockTrackRef(device), path.Dirs[i])) return;
    } else if (IsSwitch(device)) {
      SwitchStatus status = store.GetSwitchStatus(device - kSwitchBase);
      status.RequestPending = value;
      store.UpdateSwitchStatus(device - kSwitchBase, status);
      store.InvalidateDevice(device, 0, 1);
    } else if (IsDiamond(device)) {
      const int diamond = device - kDiamondBase;
      CrossStatus status = store.GetCrossStatus(diamond);
      // A mark goes on one side only, chosen from the route that enters the diamond from the
      // previous entry: route 0 gives side 0, any other gives side 1. Unmarking clears both sides,
      // so no side has to be looked up again.
      if (mark)
        status.SidePending[store.GetCrossRoute(diamond, path.Ids[i - 1]) == 0 ? 0 : 1] = 1;
      else
        status.SidePending[0] = status.SidePending[1] = 0;
      store.UpdateCrossStatus(diamond, status);
      store.InvalidateDevice(device, 0, 1);
    }
  }
}

}  // namespace

int CTCThrowSwitch(Engine& engine, int switchDevice) {
  Corvane3Data& store = engine.Store();
  // A switch click discards any half-chosen route or stack entrance.
  engine.Run().PendingRouteEntrance = -1;
  engine.Run().PendingStackEntrance = -1;
  if (!IsSwitch(switchDevice)) {
    store.InternalErrorTrap(switchDevice, "Switch index error - CTCThrowSwitch");
    return 0;
  }
  const int index = switchDevice - kSwitchBase;
  SwitchStatus status = store.GetSwitchStatus(index);
  status.Refused = 0;
  const int partner = IsPartner(status.Partner) ? status.Partner : -1;

  // A second click while a request is outstanding withdraws it, and the partner's, and returns 1;
  // a refusal or a new request returns 0.
  if (status.NormalRequested == 1 || status.ReverseRequested == 1) {
    WithdrawSwitchRequest(store, index, status);
    // The partner is withdrawn from its own stored status, not from this switch's copy.
    if (partner != -1) WithdrawSwitchRequest(store, partner, store.GetSwitchStatus(partner));
    return 1;
  }

  // The field's office knows no switch failures: a failed partner does not lock here.
  if (const interlocking::Refusal refusal =
          interlocking::SwitchLockRefusal(store, index, {.PartnerFailureLocks = false})) {
    MarkSwitchRefused(engine, index, refusal);
    Refuse(store, refusal.Text);
    return 0;
  }

  RequestSwitch(store, index, status);
  // The partner is asked for the position opposite its own, which need not be the one asked of
  // this switch.
  if (partner != -1) RequestSwitch(store, partner, store.GetSwitchStatus(partner));
  return 0;
}

void CTCBlinkPendingSwitches(Engine& engine) {
  Corvane3Data& store = engine.Store();
  if (store.GetOptionData().CTCControlOn != 1) return;
  // The low bit of BlinkCounter gives the phase. On 1 the switch is drawn, and on 0 only its area
  // is invalidated.
  const uint8_t phase = static_cast<uint8_t>(engine.Run().BlinkCounter & 1);
  // Only the switches within the table's recorded count are visited.
  const int switches = walks::TableCount(store, kCountSwitches, kMaxSwitches);
  for (int index = 0; index < switches; ++index) {
    SwitchStatus status = store.GetSwitchStatus(index);
    if (status.InUse == 0 || status.Highlight2 == 0) continue;
    // The phase byte hides the switch from the painter while it is set.
    status.Highlight = phase;
    if (phase == 1)
      store.DrawDevice(kSwitchBase + index);
    else
      store.InvalidateDevice(kSwitchBase + index, 0, 1);
    store.UpdateSwitchStatus(index, status);
  }
}

int CTCClearSignal(Engine& engine, int signalDevice, int fromStack) {
  Corvane3Data& store = engine.Store();
  engine.Run().PendingRouteEntrance = -1;
  // A number at or beyond kSignalBesideOffset is brought back to the signal's own device number
  // before it is checked.
  if (signalDevice >= device::kSignalBesideOffset) signalDevice -= device::kSignalBesideOffset;
  if (!device::IsSignal(signalDevice)) {
    store.InternalErrorTrap(signalDevice, "Signal index error - CTCClearSignal");
    return 0;
  }
  const int index = signalDevice - kSignalBase;
  const SignalData data = store.GetSignalData(index);
  SignalStatus status = store.GetSignalStatus(index);
  const int direction = SignalDirection(status);

  // An outstanding clear is withdrawn: the route is released at once, a CANCEL word is sent, and 0
  // is returned.
  if (status.CTCClearRequest == 1) {
    CTCDropSignalRoute(engine, index);
    SendSignalWord(store, index, true);
    return 0;
  }

  // An outstanding cancel is withdrawn: the signal goes back to clear for its direction, its
  // pending marks are removed, and a CLEAR word is sent.
  if (status.CTCCancelRequest == 1) {
    status.Aspect = static_cast<int16_t>(aspect::Clear(direction));
    status.RequestPending = 0;
    status.CTCCancelRequest = 0;
    store.UpdateSignalStatus(index, status);
    CTCClearRoutePending(engine, index);
    SendSignalWord(store, index, false);
    store.InvalidateDevice(signalDevice, 0, 1);
    return 0;
  }

  // A refusal only adds to RefusalCount, and its text is shown if help is on; fromStack counts as
  // true when it is nonzero.
  if (const interlocking::Refusal refusal = interlocking::SignalClearRefusal(status, fromStack != 0)) {
    ++status.RefusalCount;
    store.UpdateSignalStatus(index, status);
    Refuse(store, refusal.Text);
    return 0;
  }

  // Only a signal at stop and not fleeted asks for a route; the check is neither silent nor
  // forced.
  if (status.Aspect == aspect::kStop && status.Fleet == 0) {
    if (CTCCheckRoute(engine, direction, data.Block, false, false) > 0) {
      // The status is read again after the route check, so the copy taken before the check does
      // not overwrite what the check stored.
      status = store.GetSignalStatus(index);
      status.Aspect = static_cast<int16_t>(aspect::Clear(direction));
      status.RequestPending = 1;
      status.RefusalCount = 0;
      status.CTCCancelRequest = 0;
      // Stays set until the field's indication: the request is outstanding.
      status.CTCClearRequest = 1;
      store.UpdateSignalStatus(index, status);
      // The first invalidation flag is 1 only when fromStack is exactly 1.
      store.InvalidateDevice(signalDevice, fromStack == 1 ? 1 : 0, 1);
      CTCBuildXferOutMsg(store, kCTCSignal, index);
    } else {
      status = store.GetSignalStatus(index);
      ++status.RefusalCount;
      store.UpdateSignalStatus(index, status);
    }
    return 0;
  }

  if (aspect::IsClear(status.Aspect)) {
    DevicePath path;
    engine.TraceDevicePath(direction, data.Block, path);
    // The office asks whenever a train is there, even with the run stopped; with none the route waits,
    // marked, for the field to take it back.
    const ApproachCancel cancel = engine.CancelBeforeApproachingTrain(
        index, path, status, {.StoppedRunReleases = false, .PauseForMessages = false, .MayRunPast = false});
    // Declined leaves the signal clear and returns 0. NoTrain also marks the route as waiting; any
    // other answer cancels without marks.
    if (cancel == ApproachCancel::Declined) return 0;
    if (cancel == ApproachCancel::NoTrain) CTCMarkRoutePending(engine, index);
    // The cancel goes out with the aspect already at stop and Fleet dropped, and 1 is returned.
    status.Aspect = aspect::kStop;
    status.Fleet = 0;
    status.CTCCancelRequest = 1;
    status.RequestPending = 1;
    status.RefusalCount = 0;
    store.UpdateSignalStatus(index, status);
    store.InvalidateDevice(signalDevice, 0, 1);
    store.PaintSignal(index);
    CTCBuildXferOutMsg(store, kCTCSignal, index);
    walks::UpdateBlocksClearedAhead(engine);
    return 1;
  }

  // A fleeted signal at stop: nothing for a click to change.
  walks::UpdateBlocksClearedAhead(engine);
  return 1;
}

int CTCCheckRoute(Engine& engine, int direction, int startBlock, bool silent, bool force) {
  // Each check made from here refuses a switch with an outstanding request and asks for pending
  // marks; the two flags are passed as 0 or 1.
  const RouteRequestRules rules{.RefuseRequestedSwitch = true, .MarkPending = true, .PauseForMessages = false};
  return engine.CheckRoute(direction, startBlock, silent ? 1 : 0, force ? 1 : 0, kScreenRequest, rules);
}

void CTCDropSignalRoute(Engine& engine, int signal) {
  Corvane3Data& store = engine.Store();
  if (signal < 0 || signal >= kMaxSignals) {
    store.InternalErrorTrap(signal, "Signal index error - CTCDropSignalRoute");
    return;
  }
  // The released devices wait for nothing any more: no mark may keep them flashing.
  SetRoutePending(engine, signal, false);
  SignalStatus status = store.GetSignalStatus(signal);
  DevicePath path;
  engine.TraceDevicePath(SignalDirection(status), store.GetSignalData(signal).Block, path);
  // The route along the whole traced path, all kPathEntries entries, is released.
  engine.ReleaseRoute(path.Ids.data(), path.Dirs.data(), kPathEntries);
  // The status is read again because the release may have changed this signal in the store.
  status = store.GetSignalStatus(signal);
  // With all three request bits dropped, the next click falls into the stop or refusal cases.
  status.CTCCancelRequest = status.CTCClearRequest = status.RequestPending = 0;
  status.Aspect = aspect::kStop;
  store.UpdateSignalStatus(signal, status);
  store.InvalidateDevice(kSignalBase + signal, 0, 1);
}

// Both wrappers go through SetRoutePending, which checks the signal index itself.
void CTCMarkRoutePending(Engine& engine, int signal) { SetRoutePending(engine, signal, true); }
void CTCClearRoutePending(Engine& engine, int signal) { SetRoutePending(engine, signal, false); }

}  // namespace xfer
