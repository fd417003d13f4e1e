/*
 * Times saving and loading a track file for a store filled to capacity. The store comes from
 * bench::NewStore, so an internal error reported while a benchmark runs marks that benchmark
 * failed. Each benchmark uses a temporary file named after the process id and removes it when
 * done. The load benchmark writes the file once before its loop, so every timed Load reads the
 * same file.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/territories.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/track_file.h"

namespace {

using bench::FillToCapacity;

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(getpid()) + ".trk")).string();
}

void BM_SaveFullTerritory(benchmark::State& state) {
  auto store = bench::NewStore();
  FillToCapacity(*store);
  const std::string path = BenchFile();
  for (auto _ : state) {
    if (TrackFile(*store).Write(path, 0) != 0) state.SkipWithError("save failed");
  }
  // Reports the size of the file that the last Write left, beside the timing.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveFullTerritory)->Unit(benchmark::kMillisecond);

void BM_LoadFullTerritory(benchmark::State& state) {
  auto store = bench::NewStore();
  FillToCapacity(*store);
  const std::string path = BenchFile();
  TrackFile(*store).Write(path, 0);
  for (auto _ : state) {
    if (TrackFile(*store).Load(path, -1) != 0) state.SkipWithError("load failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFullTerritory)->Unit(benchmark::kMillisecond);

}  // namespace
