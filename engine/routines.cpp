/*
 * Draws a banded random index, and sets or clears the run's pause flag while keeping the run-state
 * pane's text in step.
 */
#include "engine/engine.h"
#include "store/stop_status.h"

int32_t Engine::RandomHalvingIndex(int n) {
  const int value = n > 0 ? random_.Next(n) : 0;
  int band = 10;
  int term = n > 0 ? n : 0;
  int limit = 0;
  // The band is the first k where value falls below n/2+n/4+… (integer halves). For n=100, value
  // 60 passes 50, lands below 75: band 1.
  for (int k = 0; k < 10; ++k) {
    term /= 2;
    limit += term;
    if (value < limit) {
      band = k;
      break;
    }
  }
  return static_cast<int32_t>(static_cast<uint32_t>(band) << 16 | (static_cast<uint32_t>(value) & 0xFFFFu));
}

void Engine::SetStopStatus() {
  store_.Run.SimPaused = 1;
  if (ShowsRunState(store_)) store_.Shell().ShowStatusText(StatusPane::RunState, "Stop");
}

void Engine::ClearStopStatus() {
  store_.Run.SimPaused = 0;
  // A stopped run keeps "Stop" in the pane.
  if (store_.Run.SimStopped == 0 && ShowsRunState(store_)) store_.Shell().ShowStatusText(StatusPane::RunState, "Run");
}
