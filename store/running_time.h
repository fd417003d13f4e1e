// A signal's running time: the route cancelled in front of an approaching train stays held for five minutes
// of the clock that counts in the current mode. In simulation the simulation clock counts; in CTC control
// mode that clock stands still and the computer's monotonic clock counts, so a wall clock set back or
// forward, midnight and a daylight-saving change neither shorten nor lengthen it. A signal's end is kept on
// that clock; a saved run holds it on the run's simulation clock.
#pragma once

#include <cstdint>

class Corvane3Data;

inline constexpr int32_t kRunningTimeSeconds = 300;

// Whether running times count on the computer's monotonic clock (CTC control mode) rather than the
// simulation clock.
bool RunningTimesOnMonotonicClock(const Corvane3Data& store);

// The simulation clock as running times read it: one not started (-1) reads 0, so that no end is -1 (none).
inline int32_t RunningTimeSimNow(int32_t simClock) { return simClock < 0 ? 0 : simClock; }

// The reading of the clock that counts running times in the store's current mode.
int32_t RunningTimeNow(const Corvane3Data& store);

// The reading of that clock in CTC control mode (true) or in simulation (false).
int32_t RunningTimeNow(const Corvane3Data& store, bool ctcControl);

// What is left of a running time ending at `end` when its clock reads `now`: none once it is due, and never
// more than a whole running time.
int32_t RunningTimeLeft(int32_t end, int32_t now);
