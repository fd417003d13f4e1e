/*
 * Gives the reading of the clock that counts signal running times, and carries pending ends across
 * when the mode changes. In simulation it reads the simulation clock; in CTC control mode it reads
 * monotonic seconds. When a new option record changes CTCControlOn, UpdateOptionData reads both
 * clocks and moves each signal's remaining time onto the new one before storing the record.
 */
#include "store/running_time.h"

#include <algorithm>
#include <limits>

#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "store/run_times.h"
#include "store/wall_clock.h"

namespace {

bool CountsOnMonotonicClock(const OptionData& options) { return options.CTCControlOn == 1; }

}  // namespace

bool RunningTimesOnMonotonicClock(const Corvane3Data& store) { return CountsOnMonotonicClock(store.OptionDataRef()); }

int32_t RunningTimeNow(const Corvane3Data& store, bool ctcControl) {
  if (!ctcControl) return RunningTimeSimNow(store.SimClock);
  // Held where an end a running time on can never reach -1 (none) nor wrap.
  constexpr int64_t kHighest = std::numeric_limits<int32_t>::max() - kRunningTimeSeconds;
  return static_cast<int32_t>(std::clamp<int64_t>(MonotonicSecondsNow(), 0, kHighest));
}

int32_t RunningTimeNow(const Corvane3Data& store) {
  return RunningTimeNow(store, CountsOnMonotonicClock(store.OptionDataRef()));
}

// The difference is taken in 64 bits, so no pair of int32 values overflows: end 1000 at now 900
// leaves 100, and at now 1200 leaves 0.
int32_t RunningTimeLeft(int32_t end, int32_t now) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{end} - now, 0, kRunningTimeSeconds));
}

void Corvane3Data::UpdateOptionData(const OptionData& record) {
  const bool from = CountsOnMonotonicClock(options_);
  const bool to = CountsOnMonotonicClock(record);
  if (from != to) {
    const int32_t fromNow = RunningTimeNow(*this, from);
    const int32_t toNow = RunningTimeNow(*this, to);
    // A damaged signal count cannot carry the walk past the status table.
    const int signals = std::clamp(counts_.Words[kCountSignals], 0, kMaxSignals);
    for (int index = NextSignalWithTimedWork(-1, signals); index >= 0;
         index = NextSignalWithTimedWork(index, signals)) {
      SignalStatus status = signalStatus_[index];
      if (status.RunningTimeEnd == -1) continue;
      status.RunningTimeEnd = TimeAfter(toNow, RunningTimeLeft(status.RunningTimeEnd, fromNow));
      UpdateSignalStatus(index, status, 1);
    }
  }
  options_ = record;
}
