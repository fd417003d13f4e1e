/*
 * Times route work on the 48-block line: clearing the route from signal 1 and releasing it, and
 * tracing its device path alone.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/territories.h"
#include "engine/engine.h"
#include "store/corvane3_data.h"

namespace {

using bench::LongRouteTerritory;

// Clearing a route over 47 blocks and taking it back again.
void BM_CheckRouteOver48Devices(benchmark::State& state) {
  auto store = LongRouteTerritory();
  Engine engine(*store);
  DevicePath path;
  // The path is traced once, before the loop, so that each release can use its ids and directions.
  engine.TraceDevicePath(1, 0, path);
  for (auto _ : state) {
    const int free = engine.CheckRoute(1, 0, 0, 0, kScreenRequest);
    // Any count of free blocks other than 47 means the route did not clear.
    if (free != 47) state.SkipWithError("the route did not clear");
    engine.ReleaseRoute(path.Ids.data(), path.Dirs.data(), kPathEntries);
    benchmark::DoNotOptimize(free);
  }
}
BENCHMARK(BM_CheckRouteOver48Devices);

void BM_TraceDevicePath48(benchmark::State& state) {
  auto store = LongRouteTerritory();
  Engine engine(*store);
  DevicePath path;
  for (auto _ : state) benchmark::DoNotOptimize(engine.TraceDevicePath(1, 0, path));
}
BENCHMARK(BM_TraceDevicePath48);

}  // namespace
