// The wall clock pinned for a scope: while the object lives the program's
// WallClockNow() reads the time the test sets, and the real clock is back when
// it goes, however the test ends. A test that leaves a fake clock behind
// changes what every later test in the same program reads.
#pragma once

#include <ctime>

#include "store/wall_clock.h"

class PinnedWallClock {
 public:
  // Fixed: every reading gives the time set. Ticking: each reading is one second after the one before,
  // for code that would wait on a clock that never moves.
  enum class Reading { Fixed, Ticking };

  explicit PinnedWallClock(std::time_t now, Reading reading = Reading::Fixed) {
    Held() = {now, reading, nullptr};
    SetWallClockSource(&Read);
  }
  // Following: every reading asks the source, for a clock that keeps pace with something the test drives.
  struct Following {
    std::time_t (*Source)();
  };
  explicit PinnedWallClock(Following following) {
    Held() = {0, Reading::Fixed, following.Source};
    SetWallClockSource(&Read);
  }
  ~PinnedWallClock() { SetWallClockSource(nullptr); }
  PinnedWallClock(const PinnedWallClock&) = delete;
  PinnedWallClock& operator=(const PinnedWallClock&) = delete;

  void Set(std::time_t now) { Held().Now = now; }
  void SetReading(Reading reading) { Held().How = reading; }
  std::time_t Now() const { return Held().Now; }

 private:
  struct State {
    std::time_t Now = 0;
    Reading How = Reading::Fixed;
    std::time_t (*Follow)() = nullptr;
  };
  // The source is a plain function: what it reads lives here, one clock at a time.
  static State& Held() {
    static State state;
    return state;
  }
  static std::time_t Read() {
    State& state = Held();
    if (state.Follow != nullptr) return state.Follow();
    return state.How == Reading::Ticking ? ++state.Now : state.Now;
  }
};
