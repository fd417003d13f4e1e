// The monotonic clock pinned for a scope, as PinnedWallClock pins the wall
// clock: while the object lives MonotonicSecondsNow() reads the seconds the test
// sets, and the real clock is back when it goes.
#pragma once

#include <cstdint>

#include "store/wall_clock.h"

class PinnedMonotonicClock {
 public:
  explicit PinnedMonotonicClock(int64_t seconds) {
    Held() = seconds;
    SetMonotonicClockSource(&Read);
  }
  ~PinnedMonotonicClock() { SetMonotonicClockSource(nullptr); }
  PinnedMonotonicClock(const PinnedMonotonicClock&) = delete;
  PinnedMonotonicClock& operator=(const PinnedMonotonicClock&) = delete;

  void Set(int64_t seconds) { Held() = seconds; }
  void Advance(int64_t seconds) { Held() += seconds; }
  int64_t Now() const { return Held(); }

 private:
  static int64_t& Held() {
    static int64_t seconds = 0;
    return seconds;
  }
  static int64_t Read() { return Held(); }
};
