#include "store/run_check.h"

#include <algorithm>
#include <cstdlib>

#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "store/option_limits.h"
#include "store/run_times.h"
#include "store/running_time.h"

namespace {

// -1 (none) or a slot of a table of `capacity`.
bool SlotOrNone(int32_t index, int capacity) { return index >= -1 && index < capacity; }

}  // namespace

RunCheck::RunCheck(const Corvane3Data& store, int32_t startTime, int32_t clock) : store_(store), clock_(clock) {
  first_ = std::min<int64_t>(startTime, 0) - kLongestDelay;
  last_ = std::max<int64_t>(clock, startTime) + kLongestDelay;
}

bool RunCheck::Train(const TrainStatus& status) const {
  if (status.InUse == 0) return true;  // a free slot is never read
  for (const int32_t time : {status.HeadEventTime, status.RearEventTime, status.WaitStart, status.StandingSince,
                             status.ScheduledEntry, status.CrewExpiry, status.CrewReadyTime, status.CrewOnDuty})
    if (!Time(time)) return false;
  // Stops of 30 seconds or more and speed lost: sums of positive amounts, held at the int32 limit.
  if (status.TotalStopTime < 0 || status.TotalLostTime < 0) return false;
  // The engine draws 100 less or more a deviation no greater than kMostPercent, so never 0: a train of 0
  // would stand at its signal for good. Only a train it does not run (one the CTC field reported, which has
  // no scheduled train) keeps the cleared slot's 0.
  const int least = status.TrainIndex == -1 ? 0 : 1;
  if (status.PerformancePercent < least || status.PerformancePercent > 100 + kMostPercent) return false;

  for (const int32_t block :
       {status.HeadBlock, status.RearBlock, status.LimitBlock, status.StopInBlock, status.LastLocalWorkBlock})
    if (!SlotOrNone(block, kMaxBlocks)) return false;
  if (!SlotOrNone(status.TrainIndex, kMaxTrains) || !SlotOrNone(status.MergePrevious, kMaxTrainStatus) ||
      !SlotOrNone(status.MergeNext, kMaxTrainStatus) || !SlotOrNone(status.Platform, kMaxPlatforms) ||
      !SlotOrNone(status.Detector, kMaxDetectors)) {
    return false;
  }
  const int32_t crewPlace = status.CrewChangeLocation;
  if (!SlotOrNone(crewPlace, kMaxBlocks) &&
      !(crewPlace >= device::kPlatformPlaceBase && crewPlace < device::kPlatformPlaceBase + kMaxPlatforms)) {
    return false;
  }

  // The head lies in its block, or beyond either end by no more than the train's length: a head placed
  // where the rear of a train still coming onto the territory was reckoned.
  if (status.HeadBlock >= 0) {
    const int64_t length = store_.BlockDataRef(status.HeadBlock).Length;
    const int64_t train = std::llabs(int64_t{status.Length});
    const int64_t lowest = std::min<int64_t>(0, length) - train;
    const int64_t highest = std::max<int64_t>(0, length) + train;
    for (const int32_t position : {status.HeadPosition, status.PreviousHeadPosition})
      if (position < lowest || position > highest) return false;
  }
  return true;
}

bool RunCheck::StationTimes(const TrainStationTime& times) const {
  // Element by element: the packed records' arrays need not lie at their alignment.
  for (int i = 0; i < kTrainStations; ++i)
    if (!Time(times.Times[i])) return false;
  return true;
}

bool RunCheck::Block(const BlockStatus& status) const {
  if (status.InUse == 0) return true;
  if (!Time(status.PermitActiveUntil) || !Time(status.PermitPendingFrom)) return false;
  for (int i = 0; i < kBlockTrainSlots; ++i)
    if (status.Trains[i] != kEmptyTrainSlot && status.Trains[i] >= kMaxTrainStatus) return false;
  return true;
}

bool RunCheck::Permit(const PermitStatus& status) const {
  if (status.InUse == 0) return true;
  // A CTC permit's minutes of the day lie within the same reach as a simulation permit's seconds.
  for (const int32_t time : {status.RequestTime, status.StartTime, status.EndTime, status.NextActionTime})
    if (!Time(time)) return false;
  // Each grant is less than a day, and a permit is asked for again only while less than its span is granted.
  constexpr int32_t kMostMinutesGranted = 2 * kSecondsPerDay / 60 - 1;
  if (status.MinutesGranted < -1 || status.MinutesGranted > kMostMinutesGranted) return false;
  return SlotOrNone(status.PermitIndex, kMaxPermitData);
}

bool RunCheck::Slow(const SlowStatus& status) const {
  if (status.InUse == 0) return true;
  if (!Time(status.OpeningTime) || !Time(status.StartTime) || !Time(status.EndTime)) return false;
  if (!SlotOrNone(status.SlowIndex, kMaxSlowData)) return false;
  for (int i = 0; i < kSlowOrderDevices; ++i) {
    const int16_t device = status.Devices[i];
    if (device == -1) break;
    const bool block = device >= 0 && device < kMaxBlocks;
    const bool switchDevice = device >= device::kSwitchBase && device < device::kSwitchBase + kMaxSwitches;
    if (!block && !switchDevice) return false;
  }
  return true;
}

bool RunCheck::Switch(const SwitchStatus& status) const {
  if (status.InUse == 0) return true;
  return Time(status.MaintainerFixTime) && Time(status.CrewThrowTime);
}

bool RunCheck::Signal(const SignalStatus& status) const {
  if (status.InUse == 0) return true;
  // A running time further on than five minutes of the run's clock is held to five at the load (an earlier build
  // saved CTC control mode's as seconds of the computer's day); one already due ends at the next step.
  return Time(status.RunningTimeEnd) && Time(status.MaintainerFixTime);
}

bool RunCheck::Cross(const CrossStatus& status) const {
  if (status.InUse == 0) return true;
  // The crossing traffic steps from these times on, a headway and its jitter at a time.
  for (const int32_t time : {status.PermitPendingFrom[0], status.PermitPendingFrom[1], status.PermitActiveUntil[0],
                             status.PermitActiveUntil[1], status.TrafficNextTime, status.TrafficDueTime})
    if (!Time(time)) return false;
  return SlotOrNone(status.TrafficEndBlock, kMaxBlocks);
}
