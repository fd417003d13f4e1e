/*
 * Times one read-change-write round trip of a block record in the store.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/watched_store.h"
#include "store/corvane3_data.h"

namespace {

// The copy-out, change, copy-in pattern every engine step uses.
void BM_BlockDataGetUpdate(benchmark::State& state) {
  auto store = bench::NewStore();
  int index = 0;
  for (auto _ : state) {
    BlockData block = store->GetBlockData(index);
    block.Length += 1;
    store->UpdateBlockData(index, block);
    // The index wraps at kMaxBlocks, so the iterations cycle through every block slot.
    index = (index + 1) % kMaxBlocks;
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_BlockDataGetUpdate);

}  // namespace
