// Stops and restarts: what happens when a running train reaches something
// armed for it (a detector, a problem, a platform, a dispatcher's order), and
// when the time of a stopped train's stop has come. The platform handlers
// carry the passenger side: dwell, schedule, lateness, crew changes, and
// trains that become or split off other trains.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/movement_common.h"
#include "store/alert_kinds.h"
#include "store/fixed_text.h"
#include "store/run_times.h"
#include "store/train_codes.h"

using namespace movement;

namespace {

// A schedule index is usable only when it lies inside the table of kMaxTrains schedules; -1, used
// for no schedule, fails here.
bool ValidSchedule(int index) { return index >= 0 && index < kMaxTrains; }
// A platform index is used for the schedule's station entries, the station times, the stop flags
// and the platform table, so it must fit within both kTrainStations and kMaxPlatforms.
bool ValidPlatform(int index) { return index >= 0 && index < kTrainStations && index < kMaxPlatforms; }

std::string TimeOfDay(int32_t time) {
  // The double modulo maps a negative time into the day as well: for -60, -60 % day is -60 in C++,
  // adding a day and taking the modulo again gives one minute before midnight.
  return Engine::FormatClockTime(((time % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay);
}

// The new crew's times: its shift runs 12 hours from when it came on duty (now, when no time was given).
void NewCrew(TrainStatus& status, int32_t clock) {
  status.CrewChangeOrdered = 0;
  status.CrewChangeLocation = -1;
  status.CrewReadyTime = -1;
  status.CrewExpiry = (status.CrewOnDuty != -1 ? status.CrewOnDuty : clock) + kCrewShift;
  // Clearing the on-duty time means the next crew change starts from the clock unless a new
  // on-duty time is recorded.
  status.CrewOnDuty = -1;
  status.CrewWarningGiven = 0;
  status.CrewExpiredHandled = 0;
}

// Minutes of a schedule field that may hold 0xFFFF for none.
int32_t Minutes(uint16_t value) { return value == 0xFFFF ? 0 : value; }

// Station times of a schedule for a train that takes it on now: on the next day of the week the train runs
// (today included; no such day within 14 days leaves today), a time more than 12 hours past being tomorrow's.
TrainStationTime StationTimesFrom(const Corvane3Data& store, const TrainData& data) {
  const int32_t clock = store.GetSimClock();
  int32_t day = store.GetSimDay();
  // Only seven distinct weekdays exist, so the first hit is found within the first seven steps;
  // for day 3 with Days[3] zero and Days[4] set, the times fall on day 4.
  for (int ahead = 0; ahead < 14; ++ahead) {
    if (data.Days[(day + ahead) % 7] != 0) {
      day += ahead;
      break;
    }
  }
  TrainStationTime times;
  for (int k = 0; k < kTrainStations; ++k) {
    // A -1 time marks a station the schedule does not stop at; DuePlatform relies on this.
    times.Times[k] = -1;
    if (data.Stations[k].Minutes == 0xFFFF) continue;
    // Schedule minutes count from midnight, so 90 on day 4 gives 5400 seconds past the start of
    // day 4.
    int32_t time = 60 * data.Stations[k].Minutes + kSecondsPerDay * day;
    // Only track files of version 30 or later move a stale time forward: with a 12-hour shift and
    // the clock at 14:00, a 01:00 time on the same day is more than 12 hours back and becomes
    // 01:00 tomorrow.
    if (store.LoadedTrackVersion >= 30 && time < clock - kCrewShift) time += kSecondsPerDay;
    times.Times[k] = time;
  }
  return times;
}

// The platform of a block where a train with these station times and stops still has to stop, or -1.
int DuePlatform(const Corvane3Data& store, int block, const TrainStationTime& times, const TrainStop& stops) {
  if (!ValidBlock(block)) return -1;
  // The block's platform is known only by name, so it is looked up in the platform table; a block
  // with no platform name has no stop.
  const std::string name(FieldText(store.GetBlockData(block).PlatformName));
  if (name.empty()) return -1;
  const int platform = store.FindPlatformData(name);
  if (!ValidPlatform(platform)) return -1;
  // A platform counts only when the schedule has a time there and the train has not yet stopped
  // there; StopAtPlatform sets the stop flag when the train leaves.
  return times.Times[platform] != -1 && stops.Stops[platform] == 0 ? platform : -1;
}

// The schedule becomes or splits at this block: its work area or platform is the named place.
bool ChangePlaceHere(const Corvane3Data& store, const TrainData& data, int block) {
  // Only a schedule that becomes or splits into another train has a change place at all.
  if (!ValidBlock(block) || (data.BecomesTrain == -1 && data.SplitTrain == -1)) return false;
  const std::string place(FieldText(data.ChangePlaceName));
  if (place.empty()) return false;
  const BlockData here = store.GetBlockData(block);
  // The change place kind picks which of the block's names is compared: 'A' the work area, 'P' the
  // platform; any other kind never matches.
  if (data.ChangePlaceKind == 'A') return place == FieldText(here.AreaName);
  if (data.ChangePlaceKind == 'P') return place == FieldText(here.PlatformName);
  return false;
}

// A stopped train moves on at the speed already in `status`: its next head
// event from where it stands, then its rear.
void MoveOnAtSpeed(Engine& engine, int train, TrainStatus& status, int32_t clock) {
  Corvane3Data& store = engine.Store();
  // The moving state is stored before the next event is computed, so the store already shows the
  // train moving when ComputeBlockEvent and UpdateTrainRear run.
  status.State = TrainState::Moving;
  store.UpdateTrainStatus(train, status);
  const Engine::BlockEvent event = engine.ComputeBlockEvent(status.HeadBlock, train, 0, 0);
  // The stop reason field carries the code of the next head event while the train runs.
  status.Reason = static_cast<uint8_t>(event.Code);
  const int32_t distance = Gap(event.Point, status.HeadPosition);
  // When the event point is where the head already stands, the head event time and position are
  // left as they were.
  if (distance != 0) {
    status.HeadEventTime = TimeAfter(clock, engine.TravelTime(status.Speed, distance));
    status.PreviousHeadPosition = status.HeadPosition;
    status.HeadPosition = event.Point;
  }
  store.UpdateTrainStatus(train, status);
  // The rear is updated after the head is stored, so it follows the head's new event.
  engine.UpdateTrainRear(train, clock, 0);
}

// Crew expiry for a train taking on a schedule: kept when the schedule gives no crew minutes.
int32_t CrewExpiryFor(const TrainData& data, int32_t kept, int32_t clock) {
  // Minutes already worked shorten the shift: 120 minutes worked gives an expiry of clock plus the
  // shift less 7200 seconds.
  return data.CrewMinutesWorked == 0 ? kept : clock + kCrewShift - 60 * data.CrewMinutesWorked;
}

}  // namespace

// ---------------------------------------------------------------- shared steps

void Engine::RestartTrain(int train) {
  Corvane3Data& store = Store();
  TrainStatus status = store.GetTrainStatus(train);
  // A train without a valid head block is not restarted and its status is left unchanged.
  if (!ValidBlock(status.HeadBlock)) return;
  const int32_t clock = store.GetSimClock();
  // The restart speed replaces whatever speed the stopped train held; MoveOnAtSpeed then schedules
  // the next event from it.
  status.Speed = RestartSpeed(train);
  MoveOnAtSpeed(*this, train, status, clock);
}

// Returns true whenever a change was ordered, whether the new crew took over now or the train was
// held for it, so callers can stop their own further handling.
bool Engine::ApplyCrewChange(int train) {
  Corvane3Data& store = Store();
  TrainStatus status = store.GetTrainStatus(train);
  if (status.CrewChangeOrdered != 1) return false;
  // The relief crew is ready at its ready time plus the block's relief minutes: ready at 10:00
  // with 15 relief minutes gives 10:15; without a valid head block only the ready time counts.
  const int32_t relief =
      ValidBlock(status.HeadBlock)
          ? TimeAfter(status.CrewReadyTime, int64_t{store.GetBlockData(status.HeadBlock).CrewReliefMinutes} * 60)
          : status.CrewReadyTime;
  // The train's next event is compared with the relief time; an event at or after it means the
  // relief crew is already there and takes over at once.
  if (status.HeadEventTime < relief) {
    // The relief crew is not there yet.
    status.HeadEventTime = relief;
    status.State = TrainState::Stopped;
    status.Reason = StopReason::CrewChange;
    // A wait start of -1 marks this hold as not a wait at a signal.
    status.WaitStart = -1;
    status.Speed = 0;
  } else {
    NewCrew(status, store.GetSimClock());
  }
  store.UpdateTrainStatus(train, status);
  return true;
}

// ---------------------------------------------------------------- running trains that stop

void Engine::DispatcherStop(int train) {
  // The comma expression calls the trap and still returns void, so a bad index ends the stop here.
  if (!ValidTrain(train)) return Store().InternalErrorTrap(train, "Train index error - DispatcherStop"), void();
  TrainStatus status = Store().GetTrainStatus(train);
  // The dispatcher's stop ends 30 seconds after the head's pending event time, not after the
  // clock.
  status.HeadEventTime = TimeAfter(status.HeadEventTime, 30);
  status.WaitStart = Store().GetSimClock();
  StandardStop(*this, status, train, StopReason::DispatcherRequest);
}

void Engine::StopToThrowSwitch(int train) {
  if (!ValidTrain(train)) return Store().InternalErrorTrap(train, "Train index error - StopToThrowSwitch"), void();
  TrainStatus status = Store().GetTrainStatus(train);
  const bool wasStopped = status.State == TrainState::Stopped;
  // Throwing a switch holds the train 300 seconds past its pending event time.
  status.HeadEventTime = TimeAfter(status.HeadEventTime, 300);
  status.WaitStart = Store().GetSimClock();
  StandardStop(*this, status, train, StopReason::AfterSwitchThrow);
  // The rear is brought up even for a train that was standing.
  if (wasStopped) UpdateTrainRear(train, Store().GetSimClock(), 0);
}

void Engine::StopAndReverse(int train) {
  if (!ValidTrain(train)) return Store().InternalErrorTrap(train, "Train index error - StopAndReverse"), void();
  TrainStatus status = Store().GetTrainStatus(train);
  status.HeadEventTime = TimeAfter(status.HeadEventTime, 30);
  status.WaitStart = Store().GetSimClock();
  // The stop-and-reverse flag is cleared before the stop is made.
  status.StopAndReverse = 0;
  StandardStop(*this, status, train, StopReason::WaitSignal);
  // The train is turned after it is stopped, and any ordered crew change is applied last, so a
  // wait for relief crew can push the event time of the turned train.
  ReverseTrain(train);
  ApplyCrewChange(train);
}

void Engine::DetectorCheck(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - DetectorCheck"), void();
  TrainStatus status = store.GetTrainStatus(train);
  const bool wasStopped = status.State == TrainState::Stopped;
  // Only a nonzero speed is saved, so a train stopped twice keeps the speed it had before its
  // first stop.
  if (status.Speed != 0) status.SpeedBeforeStop = status.Speed;
  status.Speed = 0;
  status.PreviousHeadPosition = status.HeadPosition;
  status.State = TrainState::Stopped;
  status.Reason = StopReason::DetectorProblem;
  const int detector = status.Detector;
  // An out-of-range detector leaves the train stopped with a problem reason but adds no time and
  // raises no alert.
  const bool known = detector >= 0 && detector < kMaxDetectors;
  const DetectorData data = known ? store.GetDetectorData(detector) : DetectorData{};
  // For an alarm the train waits the alarm check time; for a plain problem it waits the repair
  // time, both added to the pending event time.
  if (known && data.RaisesAlarm == 1) {
    status.HeadEventTime = TimeAfter(status.HeadEventTime, data.AlarmCheckMinutes * 60);
    status.Reason = StopReason::DetectorAlarm;
  } else if (known) {
    status.HeadEventTime = TimeAfter(status.HeadEventTime, data.RepairMinutes * 60);
  }
  store.UpdateTrainStatus(train, status);
  if (known) {
    const std::string id(FieldText(status.TrainId));
    const std::string description(FieldText(data.Description));
    // The alert shows the time of day the wait ends, taken after the wait has been added.
    const std::string until = TimeOfDay(status.HeadEventTime);
    RaiseAlert(data.RaisesAlarm == 1 ? alert_kind::kDetectorAlarm : alert_kind::kDetectorProblem, id.c_str(),
               description.c_str(), until.c_str());
  }
  // A train that was already standing keeps its rear where it is.
  if (!wasStopped) UpdateTrainRear(train, store.GetSimClock(), 0);
  // The head block's device is marked invalid so it is shown again with the stopped train.
  if (ValidBlock(status.HeadBlock)) store.InvalidateDevice(status.HeadBlock);
}

void Engine::LocomotiveProblem(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - LocomotiveProblem"), void();
  TrainStatus status = store.GetTrainStatus(train);
  if (!ValidBlock(status.HeadBlock)) return;
  const int32_t clock = store.GetSimClock();
  // The per-place problem flag is cleared and the problem field set, so the same problem is not
  // taken up again here.
  status.LocoProblemHere = 0;
  status.LocoProblem = 6;
  // Without a top speed for the type, the train's own speed is what the problem cuts.
  int top = ValidType(status.Type) ? store.GetTrainType(status.Type).TopSpeed : -1;
  // A type top speed of zero or less, or no valid type, falls back to the current speed.
  if (top <= 0) top = status.Speed;
  // The cap is a random share of the top speed: top 60 with Next returning 10 gives 60 * 50 / 100
  // = 30.
  const int cap = top * (40 + Random().Next(40)) / 100;
  status.SpeedCap = static_cast<int16_t>(cap);
  // The speed is cut only when it is above the cap; a slower train keeps its speed.
  if (status.Speed > cap) status.Speed = static_cast<int16_t>(cap);
  // A locomotive problem does not stop the train: it runs on at the capped speed and its next head
  // event is recomputed.
  MoveOnAtSpeed(*this, train, status, clock);
  const std::string id(FieldText(status.TrainId));
  const std::string speed = std::to_string(cap);
  RaiseAlert(alert_kind::kLocoProblem, id.c_str(), speed.c_str());
}

void Engine::BrokenHose(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - BrokenHose"), void();
  TrainStatus status = store.GetTrainStatus(train);
  // The hose is fixed in 20 minutes plus a random number of minutes: Next returning 5 gives 25
  // minutes, 1500 seconds.
  status.HeadEventTime = TimeAfter(status.HeadEventTime, (20 + Random().Next(20)) * 60);
  status.WaitStart = store.GetSimClock();
  StandardStop(*this, status, train, StopReason::BrokenHose);
  const std::string id(FieldText(status.TrainId));
  const std::string until = TimeOfDay(status.HeadEventTime);
  RaiseAlert(alert_kind::kTrainProblem, id.c_str(), TrainText::BrokenHose, until.c_str());
}

void Engine::ArriveAtPlatform(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - ArriveAtPlatform"), void();
  TrainStatus status = store.GetTrainStatus(train);
  const int32_t clock = store.GetSimClock();
  const bool wasStopped = status.State == TrainState::Stopped;
  // With no valid schedule the zeroed TrainData supplies zero dwell and zero become minutes.
  const TrainData data = ValidSchedule(status.TrainIndex) ? store.GetTrainData(status.TrainIndex) : TrainData{};
  const BlockData head = ValidBlock(status.HeadBlock) ? store.GetBlockData(status.HeadBlock) : BlockData{};
  status.State = TrainState::Stopped;
  if (status.Speed != 0) status.SpeedBeforeStop = status.Speed;
  status.Speed = 0;
  // The head event time is the moment the train reached the platform; every wait below is measured
  // from it.
  const int32_t arrival = status.HeadEventTime;
  int32_t departure = 0;

  if (ValidPlatform(status.Platform)) {
    const int platform = status.Platform;
    // Earliest is arrival plus the platform's dwell; scheduled is this train's own station time
    // for that platform.
    const int32_t earliest = TimeAfter(arrival, data.Stations[platform].DwellSeconds);
    const int32_t scheduled = store.GetTrainStationTime(train).Times[platform];
    // A train that cannot leave by its scheduled time leaves after its dwell; only lateness past
    // the alert threshold is counted and alerted.
    if (scheduled < earliest) {
      // Lateness is worked in 64 bits: arrival 10:00 with 60 seconds of dwell against a scheduled
      // 09:55 is 360 seconds late, counted when the threshold is five minutes.
      const int64_t late = int64_t{earliest} - scheduled;
      if (late > store.GetAlertData().LateArrivalMinutes * 60) {
        PerformStatus perform = store.GetPerformStatus();
        // Both the overall performance totals and the train's own totals grow by the same
        // lateness, with the sums clamped.
        perform.LateTime = ClampedSum(perform.LateTime, late);
        ++perform.LateDepartures;
        store.FormatPerformanceLine(perform);
        status.TotalLateDeparture = ClampedSum(status.TotalLateDeparture, late);
        ++status.LateDepartures;
        const std::string id(FieldText(status.TrainId));
        const std::string name(FieldText(store.GetPlatformData(platform).Name));
        RaiseAlert(alert_kind::kLateArrival, id.c_str(), name.c_str());
      }
      departure = earliest;
    } else if (scheduled > 0) {
      departure = scheduled;
    }
    status.Reason = StopReason::Platform;
  }
  if (status.BecomeDue != -1) {
    // A train due to become another must stay for the become minutes from arrival; the later of
    // that and the platform departure wins, and the reason shows which.
    const int32_t ready = TimeAfter(arrival, data.BecomeMinutes * 60);
    if (ready > departure) {
      departure = ready;
      status.Reason = StopReason::BecomeOrSplit;
    }
  }
  if (status.CrewChangeOrdered == 1) {
    const int64_t reliefSeconds = int64_t{head.CrewReliefMinutes} * 60;
    const int32_t relief = TimeAfter(status.CrewReadyTime, reliefSeconds);
    if (relief > departure) {
      // A relief crew that is late holds the train at least the relief minutes from now as well as
      // past its ready time.
      departure = std::max(relief, TimeAfter(clock, reliefSeconds));
      status.Reason = StopReason::CrewChange;
    } else {
      // The relief crew is there already; the order itself closes when the train departs.
      status.CrewExpiry = TimeAfter(status.CrewOnDuty != -1 ? status.CrewOnDuty : clock, kCrewShift);
      status.CrewChangeLocation = -1;
      status.CrewReadyTime = -1;
      status.CrewExpiredHandled = 0;
    }
  }
  // Local work is folded in only when the crew change set the reason, and only for an index inside
  // the local work table; its end competes by max with the departure found so far.
  if (status.Reason == StopReason::CrewChange && status.LocalWorkDue != 0 && status.LocalWorkIndex < kTrainLocalWork) {
    const int32_t done = TimeAfter(arrival, Minutes(data.LocalWork[status.LocalWorkIndex].Minutes) * 60);
    departure = std::max(departure, done);
    status.Reason = StopReason::LocalWork;
  }

  // The departure found becomes the head event time, when the stopped train's stop ends.
  status.HeadEventTime = departure;
  status.PreviousHeadPosition = status.HeadPosition;
  store.UpdateTrainStatus(train, status);
  // Only a train that was moving has its rear brought up to the platform.
  if (!wasStopped) UpdateTrainRear(train, clock, 0);
  if (ValidBlock(status.HeadBlock)) store.InvalidateDevice(status.HeadBlock);
}

// ---------------------------------------------------------------- stopped trains whose time has come

void Engine::DetectorAlarmCheck(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - DetectorAlarmCheck"), void();
  TrainStatus status = store.GetTrainStatus(train);
  const int detector = status.Detector;
  const bool known = detector >= 0 && detector < kMaxDetectors;
  // The draw is compared with the detector's false alarm percentage: with 30 percent, a draw of 45
  // means a real problem and a draw of 20 a false alarm.
  const int r = Random().Next(99);
  // Both outcomes leave the reason as a detector problem, not an alarm.
  status.Reason = StopReason::DetectorProblem;
  if (known && r >= store.RandomDataRef().FalseAlarmPercent[detector]) {
    // A real problem: the crew fixes it.
    const DetectorData data = store.GetDetectorData(detector);
    // The repair wait is added to the alarm check's end, which is the pending event time.
    status.HeadEventTime = TimeAfter(status.HeadEventTime, data.RepairMinutes * 60);
    store.UpdateTrainStatus(train, status);
    const std::string id(FieldText(status.TrainId));
    const std::string description(FieldText(data.Description));
    const std::string until = TimeOfDay(status.HeadEventTime);
    RaiseAlert(alert_kind::kDetectorProblem, id.c_str(), description.c_str(), until.c_str());
    return;
  }
  // A false alarm: the train restarts at its next event.
  store.UpdateTrainStatus(train, status);
}

void Engine::RestartAfterProblem(int train) {
  if (!ValidTrain(train)) return Store().InternalErrorTrap(train, "Train index error - RestartAfterProblem"), void();
  TrainStatus status = Store().GetTrainStatus(train);
  // The detector link is cleared before the restart, so it is not kept by the running train.
  status.Detector = -1;
  Store().UpdateTrainStatus(train, status);
  RestartTrain(train);
}

void Engine::RestartAfterBrokenHose(int train) {
  if (!ValidTrain(train)) return Store().InternalErrorTrap(train, "Train index error - RestartAfterBrokenHose"), void();
  TrainStatus status = Store().GetTrainStatus(train);
  // The hose flag for this place is cleared and the problem field set before the train restarts.
  status.BrokenHoseHere = 0;
  status.TrainProblem = 6;
  Store().UpdateTrainStatus(train, status);
  RestartTrain(train);
}

void Engine::RestartAfterDerailment(int train) {
  if (!ValidTrain(train)) return Store().InternalErrorTrap(train, "Train index error - RestartAfterDerailment"), void();
  RestartTrain(train);
}

void Engine::FinishLocalWork(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - FinishLocalWork"), void();
  TrainStatus status = store.GetTrainStatus(train);
  const int32_t clock = store.GetSimClock();
  const TrainData data = ValidSchedule(status.TrainIndex) ? store.GetTrainData(status.TrainIndex) : TrainData{};
  // The entry is taken before the index is advanced, so the work just done, not the next one,
  // decides direction and length.
  const int entry = status.LocalWorkIndex;
  status.LocalWorkDue = 0;
  status.State = TrainState::Stopped;
  status.Reason = StopReason::WaitSignal;
  // The train stands from now and waits for a signal, with its event due at once.
  status.HeadEventTime = status.WaitStart = status.StandingSince = clock;
  // The index stops at kTrainLocalWork, so an exhausted list stays exhausted.
  if (status.LocalWorkIndex < kTrainLocalWork) ++status.LocalWorkIndex;
  status.LastLocalWorkBlock = status.HeadBlock;
  store.UpdateTrainStatus(train, status);

  if (entry < kTrainLocalWork && ValidSchedule(status.TrainIndex)) {
    const TrainLocalWork work = data.LocalWork[entry];
    // The train is turned only when it faces away from the direction the work asks for, and the
    // status is reread only after a turn that reports success.
    if (status.HeadDirection != work.DirectionAfter && ReverseTrainQuiet(train, 0) == 1) {
      status = store.GetTrainStatus(train);
      // A successful quiet turn may leave the reversing flag set; it is cleared since the train is
      // already standing the new way.
      if (status.Reversing == 1) {
        status.Reversing = 0;
        store.UpdateTrainStatus(train, status);
      }
    }
    if (work.NewLength != -1) {
      // The train can be no longer than the track it stands on.
      status = store.GetTrainStatus(train);
      // Room is the rear block's length plus the lengths SumBlockLengths gives between head and
      // rear; with no valid rear block the room is zero.
      int32_t room = 0;
      if (ValidBlock(status.RearBlock)) {
        room = store.GetBlockData(status.RearBlock).Length;
        if (ValidBlock(status.HeadBlock))
          room += SumBlockLengths(status.HeadDirection == 1 ? 0 : 1, status.HeadBlock, status.RearBlock);
      }
      // The new length is cut to the room: a new length of 800 with 600 of room gives 600.
      status.Length = std::min<int32_t>(work.NewLength, room);
      store.UpdateTrainStatus(train, status);
    }
  }

  // An ordered crew change takes over the rest of the handling; the crew expiry check runs only
  // when none was ordered.
  if (ApplyCrewChange(train)) return;
  status = store.GetTrainStatus(train);
  // With crew expiration active, a crew past its expiry stops the train with no event time, so it
  // stays until something else gives it one.
  if (store.OptionDataRef().CrewExpirationActive == 1 && status.CrewExpiry < clock) {
    if (status.Speed != 0) status.SpeedBeforeStop = status.Speed;
    status.Speed = 0;
    status.State = TrainState::Stopped;
    status.Reason = StopReason::CrewTimeExpired;
    status.HeadEventTime = -1;
    status.WaitStart = status.StandingSince = clock;
    status.CrewExpiredHandled = 1;
    store.UpdateTrainStatus(train, status);
    const std::string id(FieldText(status.TrainId));
    RaiseAlert(alert_kind::kCrewExpired, id.c_str());
  }
}

void Engine::StopAtPlatform(int train) {
  Corvane3Data& store = Store();
  if (!ValidTrain(train)) return store.InternalErrorTrap(train, "Train index error - StopAtPlatform"), void();
  TrainStatus status = store.GetTrainStatus(train);
  const int32_t clock = store.GetSimClock();
  // Leaving a platform gets the restart speed and the moving state before anything else is
  // decided.
  status.Speed = RestartSpeed(train);
  status.State = TrainState::Moving;
  if (status.Platform != -1) {
    const int platform = status.Platform;
    // The platform is cleared and its stop flag set, so DuePlatform no longer picks this platform
    // for the train.
    status.Platform = -1;
    status.Reason = StopReason::WaitSignal;
    if (ValidPlatform(platform)) {
      TrainStop stops = store.GetTrainStop(train);
      stops.Stops[platform] = 1;
      store.UpdateTrainStop(train, stops);
    }
    store.UpdateTrainStatus(train, status);
    // An open platform window is refreshed so it no longer lists the train as standing there.
    if (ValidPlatform(platform) && store.Lists().IsPlatformWindowOpen(platform))
      store.Lists().RefreshPlatformWindow(platform);
  }
  if (status.CrewChangeOrdered == 1) {
    // An ordered crew change is completed as the train leaves, taking the crew's on-duty time or
    // now.
    NewCrew(status, clock);
    store.UpdateTrainStatus(train, status);
  }

  if (status.BecomeDue != -1) {
    // The become flag is cleared before BecomeTrain, which may set it again for the new schedule's
    // own change place.
    status.BecomeDue = -1;
    store.UpdateTrainStatus(train, status);
    const TrainData parentData = ValidSchedule(status.TrainIndex) ? store.GetTrainData(status.TrainIndex) : TrainData{};
    const bool becomes = ValidSchedule(parentData.BecomesTrain);
    if (becomes) {
      // BecomeTrain returns the status it stored, which may be stopped when the new schedule
      // leaves the other way.
      status = BecomeTrain(train, parentData.BecomesTrain);
    }
    // Splitting comes after becoming, and SplitTrain is told whether the parent became another
    // train, which decides whether the parent's length is reduced.
    if (ValidSchedule(parentData.SplitTrain)) SplitTrain(train, parentData.SplitTrain, becomes);
    // The status is reread because becoming and splitting both write to the store.
    status = store.GetTrainStatus(train);
  }

  if (status.State != TrainState::Moving) return;  // turned for its new schedule: it starts from its stop
  // Without a valid head block the event is taken as running at the current position, so the
  // distance is zero and the event falls due now.
  const BlockEvent event = ValidBlock(status.HeadBlock) ? ComputeBlockEvent(status.HeadBlock, train, 0, 0)
                                                        : BlockEvent{HeadEvent::Running, status.HeadPosition};
  status.Reason = static_cast<uint8_t>(event.Code);
  status.HeadEventTime = clock;
  const int32_t distance = Gap(event.Point, status.HeadPosition);
  if (distance != 0) {
    status.HeadEventTime = TimeAfter(status.HeadEventTime, TravelTime(status.Speed, distance));
    status.PreviousHeadPosition = status.HeadPosition;
    status.HeadPosition = event.Point;
  }
  store.UpdateTrainStatus(train, status);
  UpdateTrainRear(train, clock, 0);
}

// ---------------------------------------------------------------- becoming and splitting

TrainStatus Engine::BecomeTrain(int train, int schedule) {
  Corvane3Data& store = Store();
  const int32_t clock = store.GetSimClock();
  TrainStatus status = store.GetTrainStatus(train);
  const TrainData data = store.GetTrainData(schedule);

  // The old identity stays in the lists as a train that became another; with no slot free it is not kept.
  const int copySlot = store.FindFreeTrainStatus();
  if (copySlot >= 0) {
    TrainStatus copy = status;
    copy.State = TrainState::Became;
    copy.HeadEventTime = -1;
    copy.HeadBlock = -1;
    store.UpdateTrainStatus(copySlot, copy, 1);
    // The live and copy slots are both passed to RelinkOSHits after the copy is stored.
    RelinkOSHits(train, copySlot);
  }

  // The running totals start again for the new identity, including distance, lost time and late
  // departures.
  status.TotalStopTime = status.TotalLostTime = status.TotalLateDeparture = status.Distance = 0;
  status.LateDepartures = status.Word156 = status.MissedExits = 0;
  status.MultipleIndex = 0;
  status.LocalWorkIndex = 0;
  status.TrainIndex = static_cast<int16_t>(schedule);
  SetFieldText(status.TrainId, FieldText(data.TrainId));
  SetFieldText(status.Entrance, FieldText(data.Entrance));
  SetFieldText(status.Exit, FieldText(data.Exit));
  status.Type = data.Type;
  status.Length = data.Length;
  const bool typed = ValidType(data.Type);
  // A valid type supplies the reverse speed and speed cap; otherwise both are -1.
  status.ReverseSpeed = typed ? store.GetTrainType(data.Type).ReverseSpeed : int16_t{-1};
  status.SpeedCap = typed ? store.GetTrainType(data.Type).TopSpeed : int16_t{-1};
  status.Byte29 = 0;
  status.MultipleAdvancePending = 0;
  // The crew carries over unless the new schedule gives minutes already worked.
  status.CrewExpiry = CrewExpiryFor(data, status.CrewExpiry, clock);
  store.UpdateTrainStatus(train, status);

  TrainStop stops = store.GetTrainStop(train);
  // Every stop flag is cleared, so every platform with a time on the new schedule is due again.
  for (auto& stop : stops.Stops) stop = 0;
  store.UpdateTrainStop(train, stops);
  const TrainStationTime times = StationTimesFrom(store, data);
  store.UpdateTrainStationTime(train, times);

  if (data.EntryDirection != status.HeadDirection) {
    // It leaves the other way: stopped, turned, and started from its stop.
    status.State = TrainState::Stopped;
    status.Reason = StopReason::WaitSignal;
    store.UpdateTrainStatus(train, status);
    ReverseTrainQuiet(train, 0);
    status = store.GetTrainStatus(train);
  }
  // When the train stands at a platform due on the new schedule, that stop is set as its current
  // platform.
  const int platform = DuePlatform(store, status.HeadBlock, times, stops);
  if (platform >= 0) status.Platform = static_cast<int16_t>(platform);
  // A new schedule whose own change place is this block is due to become or split here too.
  if (ChangePlaceHere(store, data, status.HeadBlock)) status.BecomeDue = 1;
  store.UpdateTrainStatus(train, status);
  return status;
}

void Engine::SplitTrain(int train, int schedule, bool parentBecame) {
  Corvane3Data& store = Store();
  const int32_t clock = store.GetSimClock();
  const int slot = store.FindFreeTrainStatus();
  // With no free slot there is no split and the parent is left unchanged.
  if (slot < 0) return;
  const TrainData data = store.GetTrainData(schedule);
  TrainStatus parent = store.GetTrainStatus(train);
  // The parent as it was is kept so every failed step below can put it back.
  const TrainStatus parentBefore = parent;
  const int oldRear = parent.RearBlock;
  const uint8_t oldRearDirection = parent.RearDirection;

  // The parent is shortened only when it did not become another train and more than 100 length
  // units remain: 500 less 300 leaves 200, but 350 less 300 leaves 50 and the length is kept.
  if (!parentBecame && parent.Length - data.Length > 100) parent.Length -= data.Length;
  store.UpdateTrainStatus(train, parent);
  // The extent is computed from the shortened parent stored just before, so its rear block and
  // position mark where the parent now ends.
  const TrainExtent extent = GetTrainHeadPosition(train);
  // When no valid rear block is found, the parent's head block is taken as its rear.
  const int rear = ValidBlock(extent.RearBlock) ? extent.RearBlock : parent.HeadBlock;
  if (!ValidBlock(rear) || !ValidBlock(oldRear)) {
    store.UpdateTrainStatus(train, parentBefore);
    return;
  }
  BlockStatus rearStatus = store.GetBlockStatus(rear);
  if (CountTrains(rearStatus) >= kBlockTrainSlots) {
    // No room in the block for one more train: the split does not happen.
    store.UpdateTrainStatus(train, parentBefore);
    return;
  }
  // The parent's rear is moved to its new end; the blocks between that and the old rear pass to
  // the new train.
  parent.RearBlock = static_cast<int16_t>(rear);
  parent.RearDirection = extent.RearDirection;
  store.UpdateTrainStatus(train, parent);

  TrainStatus split = store.GetTrainStatus(slot);
  split.InUse = 1;
  split.TrainIndex = static_cast<int16_t>(schedule);
  split.State = TrainState::Stopped;
  split.Reason = StopReason::WaitSignal;
  SetFieldText(split.TrainId, FieldText(data.TrainId));
  split.Type = data.Type;
  split.Length = data.Length;
  SetFieldText(split.Entrance, FieldText(data.Entrance));
  SetFieldText(split.Exit, FieldText(data.Exit));
  // The new train leaves 30 seconds from now unless a platform time or a become wait below
  // replaces that.
  split.HeadEventTime = clock + 30;
  split.Speed = 0;
  split.ScheduledEntry = clock;
  const bool typed = ValidType(data.Type);
  split.ReverseSpeed = typed ? store.GetTrainType(data.Type).ReverseSpeed : int16_t{-1};
  split.SpeedCap = typed ? store.GetTrainType(data.Type).TopSpeed : int16_t{-1};
  split.CrewExpiry = CrewExpiryFor(data, parent.CrewExpiry, clock);
  split.HeadBlock = static_cast<int16_t>(rear);
  // The new train's head stands at the parent's new rear position, facing the way that rear faced,
  // and its rear is the parent's old rear.
  split.HeadPosition = split.PreviousHeadPosition = extent.RearPosition;
  split.HeadDirection = extent.RearDirection;
  split.RearBlock = static_cast<int16_t>(oldRear);
  split.RearDirection = oldRearDirection;
  const TrainStationTime times = StationTimesFrom(store, data);
  // The stop flags read from the new slot decide with the new schedule's times whether a platform
  // here is due; if so the train leaves at its scheduled time there.
  const int platform = DuePlatform(store, rear, times, store.GetTrainStop(slot));
  if (platform >= 0) {
    split.Platform = static_cast<int16_t>(platform);
    split.HeadEventTime = times.Times[platform];
    split.Reason = StopReason::Platform;
  }
  if (ChangePlaceHere(store, data, rear)) {
    split.BecomeDue = 1;
    // A due become or split replaces any platform time with now plus the schedule's become
    // minutes.
    split.HeadEventTime = clock + data.BecomeMinutes * 60;
    split.Reason = StopReason::Platform;
  }

  split.PerformancePercent = 100;
  if (typed) {
    const RandomData& random = store.RandomDataRef();
    const int late = random.LateStartPercent[data.Type];
    // A late start is drawn against the type's percentage and adds whole hours from
    // RandomHalvingIndex plus random minutes.
    if (late != 0 && Random().Next(100) <= late) {
      const int hours = (RandomHalvingIndex(1000) >> 16) & 0xFFFF;
      split.HeadEventTime = TimeAfter(split.HeadEventTime, 3600 * hours + 60 * Random().Next(59));
    }
    const int spread = random.PerformanceSpread[data.Type];
    // The performance percent spreads around 100: a spread of 10 with Next returning 5 gives 105.
    if (spread > 0) split.PerformancePercent = static_cast<int16_t>(100 + spread - Random().Next(2 * spread));
    // The type's problem percentages decide whether the new train starts with a locomotive or
    // train problem set.
    if (Random().Next(100) < random.LocoProblemPercent[data.Type]) split.LocoProblem = 5;
    if (Random().Next(100) < random.TrainProblemPercent[data.Type]) split.TrainProblem = 5;
  }
  store.UpdateTrainStatus(slot, split, 1);
  store.UpdateTrainStationTime(slot, times);

  // Beside the parent in the block both stand in: behind it for a rear moving right, in its place otherwise.
  int at = FindSlot(rearStatus, train);
  // When the parent is not in the block, the new train goes after the trains already there.
  if (at < 0) {
    at = CountTrains(rearStatus);
  } else if (extent.RearDirection == 1) {
    ++at;
  }
  // Later entries are shifted one place toward the end to open the slot; the count check above
  // left room for this.
  for (int k = kBlockTrainSlots - 1; k > at; --k) rearStatus.Trains[k] = rearStatus.Trains[k - 1];
  rearStatus.Trains[at] = static_cast<uint16_t>(slot);
  store.UpdateBlockStatus(rear, rearStatus);
  store.InvalidateDevice(rear);

  // Behind its head, the blocks the parent's rear has left are the new train's.
  if (rear != oldRear) {
    DevicePath path;
    TraceDevicePath(split.HeadDirection == 1 ? 0 : 1, rear, path);
    // The path entries after the first are walked until a -1 entry, the path's end, or the old
    // rear block.
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int block = path.Ids[i];
      if (!ValidBlock(block)) continue;
      // Pass-through blocks keep their entries, but reaching the old rear through one still ends
      // the walk.
      if (store.GetBlockData(block).PassThrough != 1) {
        BlockStatus status = store.GetBlockStatus(block);
        const int k = FindSlot(status, train);
        if (k >= 0) {
          // The parent's entry in each block behind the new head becomes the new train's.
          status.Trains[k] = static_cast<uint16_t>(slot);
          store.UpdateBlockStatus(block, status);
          store.InvalidateDevice(block);
        }
      }
      if (block == oldRear) break;
    }
  }

  PerformStatus perform = store.GetPerformStatus();
  // The new train counts as one more train in the performance totals.
  ++perform.Trains;
  store.FormatPerformanceLine(perform);

  const int direction = split.HeadDirection == 1 ? 1 : 0;
  // A new train facing against its schedule's entry direction is turned; only when it was not
  // turned and no exit signal is found in that direction is its route checked.
  const bool turned = split.HeadDirection != data.EntryDirection && ReverseTrainQuiet(slot, 0) == 1;
  if (!turned && ExitSignal(store.BlockTrackRef(rear), direction) == -1)
    CheckRoute(direction, rear, 1, 1, kScreenRequest);
}
