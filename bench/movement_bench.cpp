#include <benchmark/benchmark.h>

#include <string>

#include "bench/territories.h"
#include "engine/engine.h"
#include "store/corvane3_data.h"
#include "store/train_codes.h"

namespace {

using namespace bench;

// One whole tick of the engine with `trains` running trains (50 to a line): a head event and a rear event for
// each, the line's five OS points passed.
void TickOfRunningTrains(benchmark::State& state, int trains, bool drawn) {
  auto territory = FullTerritory(drawn ? Track::Drawn : Track::OneCellBlocks, trains);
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
  if (const std::string fault = CheckEveryTrainMoved(store, trains); !fault.empty()) state.SkipWithError(fault.c_str());
  if (hits != trains / 50 * kOSPointsPerLine) state.SkipWithError("the trains did not pass the OS points");
  int running = 0;
  for (int k = 0; k < trains; ++k) running += store.GetTrainStatus(k).State == TrainState::Moving;
  state.counters["trains running"] = running;
  state.counters["OS hits/tick"] = hits;
  state.counters["OS points"] = kOSPoints;
}

// 1,000 head events and 1,000 rear events, 100 OS passings recorded.
void BM_OneTickOf1000RunningTrains(benchmark::State& state) { TickOfRunningTrains(state, kTrains, false); }
BENCHMARK(BM_OneTickOf1000RunningTrains)->Unit(benchmark::kMillisecond);

// The same on a layout whose track is drawn, so that each repaint covers the cells a block occupies.
void BM_OneTickOf1000RunningTrainsOnDrawnTrack(benchmark::State& state) { TickOfRunningTrains(state, kTrains, true); }
BENCHMARK(BM_OneTickOf1000RunningTrainsOnDrawnTrack)->Unit(benchmark::kMillisecond);

// How the tick grows with the trains running: it should grow in step with them.
void BM_OneTickOfRunningTrains(benchmark::State& state) {
  TickOfRunningTrains(state, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_OneTickOfRunningTrains)->Arg(100)->Arg(250)->Arg(500)->Arg(750)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
