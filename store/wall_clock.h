// The wall clock, read only where the run needs real time (CTC mode times,
// the random seed, log stamps), and a clock that never goes back, on which
// spans of real time are counted. Tests replace both.
#pragma once

#include <cstdint>
#include <ctime>

using WallClockSource = std::time_t (*)();

std::time_t WallClockNow();
// Installs a replacement; nullptr restores the real clock.
void SetWallClockSource(WallClockSource source);

// Whole seconds of the system's monotonic clock: a wall clock set back or forward, midnight and a
// daylight-saving change leave it alone, so a span counted on it is neither shortened nor lengthened.
using MonotonicClockSource = int64_t (*)();

int64_t MonotonicSecondsNow();
// Installs a replacement; nullptr restores the real clock.
void SetMonotonicClockSource(MonotonicClockSource source);
