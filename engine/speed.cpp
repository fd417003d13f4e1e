// Running speed: the path check that every movement decision asks, the start
// speed of a stopped train and the unit arithmetic of times, lengths and speeds.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/engine.h"
#include "store/device_numbers.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"
#include "store/train_codes.h"

namespace {

// Units 1 means English measure: speeds in miles per hour and lengths in feet, as the factors in
// TravelTime show; any other value means kilometres per hour and metres.
bool EnglishUnits(const Corvane3Data& store) { return store.TerritoryOptionsRef().Units == 1; }

using device::kDiamondBase;
using device::kSwitchBase;
constexpr int kHelperKind = 4;
// Start value of the switch limit in CheckPathAhead: a diverging or crew-throw speed below it
// replaces it, and it lowers the allowed speed only when it is below that speed.
constexpr int16_t kNoLimit = 1000;

bool ValidType(int type) { return type >= 0 && type < kMaxTrainTypes; }

// An out-of-range type is never a helper, so a damaged type index cannot reach the type table.
bool IsHelperType(const Corvane3Data& store, int type) {
  return ValidType(type) && store.TrainTypeRef(type).Kind == kHelperKind;
}

// Whether a train that needs a helper has one: a train coupled behind it
// (the whole chain) or its split partner of the helper kind.
bool HasHelper(const Corvane3Data& store, const TrainStatus& train) {
  // Walks the coupled chain through MergeNext; any index outside the train table ends the walk,
  // and so does the step bound.
  int next = train.MergeNext;
  // Bounded: a damaged chain that loops must not hang the tick.
  for (int steps = 0; next >= 0 && next < kMaxTrainStatus && steps < kMaxTrainStatus; ++steps) {
    const TrainStatus coupled = store.GetTrainStatus(next);
    if (IsHelperType(store, coupled.Type)) return true;
    next = coupled.MergeNext;
  }
  // The split partner is looked up through the schedule table, so a train without a valid schedule
  // index has only the chain to rely on.
  if (train.TrainIndex >= 0 && train.TrainIndex < kMaxTrains) {
    const int partner = store.TrainDataRef(train.TrainIndex).SplitTrain;
    if (partner >= 0 && partner < kMaxTrains && IsHelperType(store, store.TrainDataRef(partner).Type)) return true;
  }
  return false;
}

// A diamond entered from `previous` whose crossing route a train holds: the path check goes no further.
bool CrossingHeld(const Corvane3Data& store, int diamond, int previous) {
  // The occupancy checked is the other route's: route 0 reads slot 1, and any other route reads
  // slot 0. A value of 3 or 4 there counts as held.
  const int route = store.GetCrossRoute(diamond, previous);
  const int16_t other = store.GetCrossStatus(diamond).Occupancy[route == 0 ? 1 : 0];
  return other == 3 || other == 4;
}

}  // namespace

// Metric speeds scale by 10/6 with truncation: 10 mph gives 16, and 25 gives 41.
int16_t Engine::SpeedInUnits(int milesPerHour) {
  if (EnglishUnits(Store())) return static_cast<int16_t>(milesPerHour);
  return static_cast<int16_t>(milesPerHour * 10 / 6);
}

// Worked case in English units: speed 60 and length 5280 give a rate of 1056 inches per second
// over 63360 inches, which is 60 seconds.
int32_t Engine::TravelTime(int speed, int32_t length) {
  // A stopped or negative speed is timed at 10 mph in the territory's units, so a length never
  // takes forever.
  if (speed < 1) speed = SpeedInUnits(10);
  // Inches (or fiftieths of a metre) per second against the same small unit
  // of distance, truncated at every step. A length read from a file may be
  // large: the distance is widened so that it cannot overflow.
  int64_t rate, distance;
  if (EnglishUnits(Store())) {
    rate = int64_t{speed} * 63360 / 3600;
    distance = int64_t{length} * 12;
  } else {
    rate = int64_t{speed} * 50000 / 3600;
    distance = int64_t{length} * 50;
  }
  if (rate < 1) rate = 1;
  // Every step of every train asks: a 32-bit division where both fit is several times quicker than a 64-bit one.
  constexpr int64_t kWord = std::numeric_limits<uint32_t>::max();
  // A negative distance, or one above 32 bits, takes the signed 64-bit division, which truncates
  // toward zero.
  const int64_t time = distance >= 0 && distance <= kWord && rate <= kWord
                           ? int64_t{static_cast<uint32_t>(distance) / static_cast<uint32_t>(rate)}
                           : distance / rate;
  return static_cast<int32_t>(
      std::clamp<int64_t>(time, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The path entries are walked from firstEntry until a -1 entry or the end of the shorter span. The
// first checked cleared block becomes the stop block, whose tables give the speeds. Switches
// before it add limits, and a held diamond ends the walk.
void Engine::CheckPathAhead(PathCheckResult& out, int train, std::span<const int32_t> ids,
                            std::span<const int32_t> dirs, int firstEntry, int countFirstEntry,
                            int startFromGivenBlock) {
  Corvane3Data& store = Store();
  // Filled in place: the caller's record is never read here.
  out = PathCheckResult{};
  PathCheckResult& result = out;
  if (train < 0 || train >= kMaxTrainStatus) {
    store.InternalErrorTrap(train, "Train index error - CheckPathAhead");
    return;
  }
  const TrainStatus& status = store.TrainStatusRef(train);
  const int type = status.Type;  // an invalid type finds no speed in any table
  const bool passRed = status.PassRedPermission != 0;
  const size_t entries = std::min({ids.size(), dirs.size(), static_cast<size_t>(kPathEntries)});

  int16_t switchLimit = kNoLimit;
  int cleared = 0;
  bool blockedAtDiamond = false;
  // The given block is taken as stop and next block and counted as one cleared block. Because
  // StopBlock is already set, no switch or diamond on the path is considered afterwards.
  if (startFromGivenBlock == 1 && entries > 0) {
    result.StopBlock = result.NextBlock = static_cast<int16_t>(ids[0]);
    result.NextBlockDirection = static_cast<uint8_t>(dirs[0]);
    cleared = 1;
  }

  for (size_t i = firstEntry < 0 ? 0 : static_cast<size_t>(firstEntry); i < entries && ids[i] != -1; ++i) {
    const int32_t device = ids[i];
    if (device >= 0 && device < kMaxBlocks) {
      const BlockTrack& block = store.BlockTrackRef(device);
      // Blocks that are not in use, and pass-through blocks, are skipped entirely: they are
      // neither counted nor checked.
      if (block.InUse == 0 || block.PassThrough == 1) continue;
      if (result.NextBlock == -1) {
        result.NextBlock = static_cast<int16_t>(device);
        result.NextBlockDirection = static_cast<uint8_t>(dirs[i]);
      }
      // Without countFirstEntry, entry 0 can still become NextBlock, but its occupancy is not
      // checked.
      if (countFirstEntry != 1 && i == 0) continue;
      // With pass-red permission, the first checked block is the stop block even when it turns out
      // not to be cleared.
      if (passRed && result.StopBlock == -1) result.StopBlock = static_cast<int16_t>(device);
      const int16_t wanted = static_cast<int16_t>(occupancy::Cleared(dirs[i]));
      if (store.BlockStatusRef(device).Occupancy != wanted) {
        // RouteCleared is lowered only when the very first checked block fails; a later failure
        // just ends the count.
        if (cleared == 0) result.RouteCleared = 0;
        break;
      }
      if (result.StopBlock == -1) result.StopBlock = static_cast<int16_t>(device);
      ++cleared;
      // Only the first qualifying platform counts: one where the train has a station time and its
      // stop flag is still 0. Example: a platform in the second cleared block gives
      // PlatformDistance 2, so the two-clear speed applies.
      if (result.PlatformDistance == -1 && (block.NamesSet & Corvane3Data::kPlatformNameSet) != 0) {
        const int platform = store.FindPlatformData(FieldText(store.BlockDataRef(device).PlatformName));
        if (platform >= 0 && platform < kTrainStations && store.GetTrainStop(train).Stops[platform] == 0 &&
            store.GetTrainStationTime(train).Times[platform] != -1)
          result.PlatformDistance = static_cast<int16_t>(cleared);
      }
    } else if (device >= kSwitchBase && device < kSwitchBase + kMaxSwitches) {
      if (result.StopBlock != -1) continue;
      const int index = device - kSwitchBase;
      const SwitchStatus sw = store.GetSwitchStatus(index);
      // Position 1 with a valid type applies that type's diverging speed. Across several switches
      // the lowest speed wins.
      if (sw.Position == 1 && ValidType(type)) {
        const int16_t diverging = store.SwitchDataRef(index).DivergingSpeed[type];
        if (diverging < switchLimit) switchLimit = diverging;
      }
      // A crew sent to throw the switch by hand: trains pass it at restricted speed.
      if (sw.CrewThrowRequest == 1) {
        const int16_t restricted = SpeedInUnits(10);
        if (restricted < switchLimit) switchLimit = restricted;
        result.RestrictedSwitch = 1;
      }
    } else if (device >= kDiamondBase && device < kDiamondBase + kMaxCrossings) {
      // Entry 0 has no entry before it, so a diamond there cannot be checked against its approach.
      if (result.StopBlock != -1 || i == 0) continue;
      if (CrossingHeld(store, device - kDiamondBase, ids[i - 1])) {
        blockedAtDiamond = true;
        break;
      }
    }
  }

  // A stopped result leaves every speed field at its default, so AllowedSpeed stays as
  // PathCheckResult sets it.
  const bool stopped = (cleared == 0 && (!passRed || blockedAtDiamond)) || (passRed && result.NextBlock == -1) ||
                       result.StopBlock < 0 || result.StopBlock >= kMaxBlocks;
  if (!stopped) {
    const BlockData& stop = store.BlockDataRef(result.StopBlock);
    const int dir = result.NextBlockDirection == 0 ? 0 : 1;
    const int16_t first = ValidType(type) ? stop.SpeedOneClear[dir][type] : 0;
    const int16_t second = ValidType(type) ? stop.SpeedTwoClear[dir][type] : 0;
    const int16_t third = ValidType(type) ? stop.SpeedMax[dir][type] : 0;
    // A count of 0 is reached only with pass-red permission. In that case a Leaving train gets the
    // one-clear speed and any other train 10 mph in units. A count of 3 or more uses SpeedMax.
    const int count = result.PlatformDistance != -1 ? result.PlatformDistance : cleared;
    if (count == 0)
      result.AspectSpeed = status.State == TrainState::Leaving ? first : SpeedInUnits(10);
    else
      result.AspectSpeed = count == 1 ? first : count == 2 ? second : third;
    result.FirstTableSpeed = first != 0 ? first : second != 0 ? second : third;
    result.MaximumSpeed = third;

    int16_t allowed = result.AspectSpeed;
    if (switchLimit < allowed) {
      allowed = switchLimit;
      result.SwitchLimited = 1;
    }
    if (status.Reversing != 0 && ValidType(type)) {
      const int16_t reverse = store.TrainTypeRef(type).ReverseSpeed;
      if (reverse < allowed) allowed = reverse;
    }
    // AtMaximum is judged before the slow order, which then forces it to 1 if it lowers the speed.
    result.AtMaximum = result.MaximumSpeed <= allowed ? 1 : 0;
    if (ValidType(type)) {
      // Slow speeds come from the stop block's status, where active slow orders have been merged;
      // -1 means no restriction for that type.
      const int16_t slow = store.BlockStatusRef(result.StopBlock).SlowSpeeds[dir][type];
      if (slow != -1 && slow < allowed) {
        allowed = slow;
        result.AtMaximum = 1;
        result.MaximumSpeed = result.AspectSpeed = slow;
      }
    }
    if (result.PlatformDistance != -1) {
      result.MaximumSpeed = allowed;
      result.AtMaximum = 1;
    }

    result.NominalSpeed = allowed;
    // Performance scales the nominal speed: 40 at 90 percent gives 40 + (-400)/100 = 36, and at
    // 110 percent it gives 44. A result of 0 stays 0.
    int32_t running = allowed + (int32_t{status.PerformancePercent} - 100) * allowed / 100;
    if (running != 0 && running < 1) running = 1;
    if (running > INT16_MAX) running = INT16_MAX;
    allowed = static_cast<int16_t>(running);
    // A negative cap means the train has no cap.
    if (status.SpeedCap >= 0 && status.SpeedCap < allowed) allowed = status.SpeedCap;

    // Only with the option on does a block's helper flag for this type and direction stop a train
    // that has no helper.
    if (store.OptionDataRef().HelperRequirementActive == 1 && ValidType(type) && stop.HelperRequired[dir][type] == 1 &&
        !HasHelper(store, status)) {
      allowed = 0;
      result.WaitingForHelper = 1;
    }
    result.AllowedSpeed = allowed;
  }
}

int Engine::NextBlockAhead(std::span<const int32_t> ids) {
  const Corvane3Data& store = Store();
  const size_t entries = std::min(ids.size(), static_cast<size_t>(kPathEntries));
  // Starts at entry 1, so the train's own entry is never returned. A held crossing met before any
  // usable block gives -1, the same as finding no block.
  for (size_t i = 1; i < entries && ids[i] != -1; ++i) {
    const int32_t device = ids[i];
    if (device >= 0 && device < kMaxBlocks) {
      const BlockTrack& block = store.BlockTrackRef(device);
      if (block.InUse != 0 && block.PassThrough != 1) return device;
    } else if (device >= kDiamondBase && device < kDiamondBase + kMaxCrossings) {
      if (CrossingHeld(store, device - kDiamondBase, ids[i - 1])) return -1;
    }
  }
  return -1;
}

int16_t Engine::RestartSpeed(int train) {
  Corvane3Data& store = Store();
  PathCheckResult result;
  int16_t before = 0;
  if (train >= 0 && train < kMaxTrainStatus) {
    const TrainStatus status = store.GetTrainStatus(train);
    before = status.SpeedBeforeStop;
    if (status.HeadBlock >= 0 && status.HeadBlock < kMaxBlocks) {
      DevicePath path;
      // The trace includes uncleared blocks, and the check starts from the head block as already
      // cleared, so a stopped train is given a speed for the path as it stands.
      TraceDevicePath(status.HeadDirection == 0 ? 0 : 1, status.HeadBlock, path, {.UnclearedBlock = true});
      CheckPathAhead(result, train, path.Ids, path.Dirs, 1, 1, 1);
    }
  } else {
    store.InternalErrorTrap(train, "Train index error - RestartSpeed");
  }
  // Fallback order: the path speed, then the speed before stopping, then 10 mph in units (10 or
  // 16). An invalid train index goes straight to the last of these.
  if (result.AllowedSpeed != 0) return result.AllowedSpeed;
  if (before != 0) return before;
  return EnglishUnits(store) ? 10 : 16;
}
