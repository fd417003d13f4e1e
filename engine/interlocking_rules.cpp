/*
 * Turns switch, partner, signal and route states into Refusal values, each a kind with an optional
 * message text, where an empty `{}` means nothing refuses and a Refusal tests true only when it
 * refuses. A switch's own lock is checked before its partner's, and the store overload looks the
 * partner up from the switch's status before doing so. MarkSwitchRefused records a refusal on the
 * switch that was asked to move and flashes either that switch or its partner, as the refusal
 * says. RouteRefusal takes the reason a route check stopped with and, for a next-block reason,
 * lets the block's occupancy code pick the text.
 */
#include "engine/interlocking_rules.h"

#include "engine/engine.h"
#include "store/device_numbers.h"
#include "store/status_codes.h"

namespace interlocking {

namespace {

bool Cleared(int code) { return code == occupancy::kClearedRight || code == occupancy::kClearedLeft; }
bool RunningTime(int code) { return code == occupancy::kRunningTimeRight || code == occupancy::kRunningTimeLeft; }

// Returns nothing only when the switch is free and not fleet locked. The checks run in a fixed
// order, so an occupied switch reports occupied even if it is also fleet locked. A code that is
// not free but matches none of the tests gives SwitchHeld with no text.
Refusal OwnLock(const SwitchStatus& own) {
  const int code = own.Occupancy;
  if (own.FleetLocked != 1 && code == occupancy::kFree) return {};
  if (occupancy::IsOccupied(code)) return {RefusalKind::SwitchOccupied, "Switch will not throw.  Switch is occupied."};
  if (RunningTime(code))
    return {RefusalKind::SwitchRunningTime, "Switch will not throw.  Switch is part of a route running time."};
  if (Cleared(code)) return {RefusalKind::SwitchCleared, "Switch will not throw.  Switch has a route cleared over it."};
  if (own.FleetLocked == 1)
    return {RefusalKind::SwitchFleetLocked,
            "Switch will not throw.  Switch is locked because of a signal fleet request."};
  return {RefusalKind::SwitchHeld, nullptr};
}

// A failure counts only when the request asks for it and FailureCount is not -1. It is tested
// last, so an occupied or cleared partner reports that instead. A running-time code on the partner
// falls through to PartnerHeld, which has no text.
Refusal PartnerLock(const SwitchStatus& partner, SwitchRequest request) {
  const int code = partner.Occupancy;
  const bool failed = request.PartnerFailureLocks && partner.FailureCount != -1;
  if (partner.FleetLocked != 1 && code == occupancy::kFree && !failed) return {};
  if (occupancy::IsOccupied(code))
    return {RefusalKind::PartnerOccupied, "Switch will not throw.  Corresponding switch is occupied."};
  if (Cleared(code))
    return {RefusalKind::PartnerCleared, "Switch will not throw.  Corresponding switch has a route cleared over it."};
  if (partner.FleetLocked == 1)
    return {RefusalKind::PartnerFleetLocked,
            "Switch will not throw.  Corresponding switch is locked because of a signal fleet request."};
  if (failed)
    return {RefusalKind::PartnerFailed,
            request.Crew ? nullptr : "Switch will not throw.  Corresponding switch has failed to move."};
  return {RefusalKind::PartnerHeld, nullptr};
}

}  // namespace

Refusal SwitchLockRefusal(const SwitchStatus& own, const SwitchStatus* partner, SwitchRequest request) {
  // The partner is consulted only when the switch's own lock gives no refusal.
  if (const Refusal refusal = OwnLock(own)) return refusal;
  if (partner != nullptr) return PartnerLock(*partner, request);
  return {};
}

Refusal SwitchLockRefusal(const Corvane3Data& store, int index, SwitchRequest request) {
  const SwitchStatus own = store.GetSwitchStatus(index);
  const int partner = own.Partner;
  // A partner index outside 0 to kMaxSwitches - 1, such as -1, is treated as having no partner.
  if (partner < 0 || partner >= kMaxSwitches) return SwitchLockRefusal(own, nullptr, request);
  const SwitchStatus other = store.GetSwitchStatus(partner);
  return SwitchLockRefusal(own, &other, request);
}

void MarkSwitchRefused(Engine& engine, int index, const Refusal& refusal) {
  Corvane3Data& store = engine.Store();
  SwitchStatus status = store.GetSwitchStatus(index);
  status.Refused = 1;
  store.UpdateSwitchStatus(index, status);
  // The Refused flag is always set on the switch that was asked to move. Only the flashed device
  // changes: the partner's switch number when the refusal is on the partner, for example partner
  // 12 flashes kSwitchBase + 12.
  engine.FlashRefusingDevice(device::kSwitchBase + (refusal.OnPartner() ? status.Partner : index));
}

Refusal SignalClearRefusal(const SignalStatus& status, bool fromStack) {
  // A RunningTimeEnd of -1 means no running time is pending. Requests from the stack are never
  // refused here.
  if (status.RunningTimeEnd == -1 || fromStack) return {};
  return {RefusalKind::SignalRunningTime, "Signal cannot be cleared since it is running time."};
}

Refusal RouteRefusal(RouteReason reason, int blockCode) {
  switch (reason) {
    case RouteReason::None:
      return {};
    case RouteReason::OpenSwitch:
      return {RefusalKind::RouteOpenSwitch, "Route will not clear because of an open switch."};
    case RouteReason::NotSignalled:
      return {RefusalKind::RouteNotSignalled,
              "Route will not clear because the next block is not signalled in requested direction."};
    case RouteReason::Diamond:
      return {RefusalKind::RouteDiamond, "Route will not clear because there is a conflict at the next diamond."};
    case RouteReason::RequestedSwitch:
      return {RefusalKind::RouteRequestedSwitch,
              "Route will not clear because a switch has been requested to change position."};
    case RouteReason::NextBlock:
      // Only NextBlock reaches the code tests below, and they choose the text from the block's
      // occupancy.
      break;
  }
  if (occupancy::IsOccupied(blockCode))
    return {RefusalKind::RouteOccupied, "Route will not clear because the next block is occupied."};
  // CheckRoute gives a next-block reason on a free block only when a permit is active there, so a
  // free code means a permit.
  if (blockCode == occupancy::kFree)
    return {RefusalKind::RoutePermit, "Route will not clear because the next block has an active Block Permit."};
  if (Cleared(blockCode))
    return {RefusalKind::RouteClearedOpposite,
            "Route will not clear because the next block is cleared in the opposite direction."};
  if (blockCode >= 7 && blockCode <= 10)
    return {RefusalKind::RouteRunningTime,
            "Route will not clear because the next block is running time on an opposing signal."};
  // Any other code gives RouteNextBlock with null text, and CheckRoute then shows no message.
  return {RefusalKind::RouteNextBlock, nullptr};
}

}  // namespace interlocking
