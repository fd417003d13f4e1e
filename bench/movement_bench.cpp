#include <benchmark/benchmark.h>

#include <string>

#include "bench/territories.h"
#include "engine/engine.h"
#include "store/corvane3_data.h"
#include "store/train_codes.h"

namespace {

using namespace bench;

// One whole tick of the engine with 1,000 running trains: 1,000 head events and 1,000 rear events,
// 100 OS passings recorded.
void BM_OneTickOf1000RunningTrains(benchmark::State& state) {
  auto territory = FullTerritory();
  Corvane3Data& store = *territory->Store;
  Engine engine(store);
  int hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Reset(*territory);
    const int before = store.GetOSHitCount();
    state.ResumeTiming();
    engine.Tick();
    state.PauseTiming();
    hits = (store.GetOSHitCount() - before + kMaxOSHits) % kMaxOSHits;
    state.ResumeTiming();
  }
  if (const std::string fault = CheckEveryTrainMoved(store); !fault.empty()) state.SkipWithError(fault.c_str());
  if (hits != kTrains / 50 * kOSPointsPerLine) state.SkipWithError("the trains did not pass the OS points");
  int running = 0;
  for (int k = 0; k < kTrains; ++k) running += store.GetTrainStatus(k).State == TrainState::Moving;
  state.counters["trains running"] = running;
  state.counters["OS hits/tick"] = hits;
  state.counters["OS points"] = kOSPoints;
}
BENCHMARK(BM_OneTickOf1000RunningTrains)->Unit(benchmark::kMillisecond);

}  // namespace
