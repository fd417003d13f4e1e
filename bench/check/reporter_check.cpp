// Two benchmarks run through the benchmarks' own runner: one whose store reports an internal error, one
// whose store does not. run_reporter_check.cmake reads what each reporter the flags choose makes of them.
#include <benchmark/benchmark.h>

#include "bench/watched_store.h"
#include "store/corvane3_data.h"

namespace {

void BM_Clean(benchmark::State& state) {
  auto store = bench::NewStore();
  for (auto _ : state) benchmark::DoNotOptimize(store->GetBlockData(1));
}
BENCHMARK(BM_Clean)->Iterations(10);

void BM_TrapsAnInternalError(benchmark::State& state) {
  auto store = bench::NewStore();
  // A block index past the table: the store reports it as an internal error.
  for (auto _ : state) benchmark::DoNotOptimize(store->GetBlockData(kMaxBlocks));
}
BENCHMARK(BM_TrapsAnInternalError)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
