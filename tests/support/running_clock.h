// The run state of a simulation whose clock runs, from the start of time with no end, at speed 20: its tick
// does the step's and the minute's work.
#pragma once

#include "store/corvane3_data.h"

inline void RunTheClock(Corvane3Data& store) {
  RunState& run = store.Run;
  run.ClockSpeed = 20;
  run.SimStopped = 0;
  run.SimPaused = 0;
  run.RunStarted = 1;
  store.SimStartTime = 0;
  store.SimEndTime = -1;
}
