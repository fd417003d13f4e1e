// The jump into a recorded week: a simulated week on the demonstration territory recorded once, then
// replayed into a fresh store up to the week's last moment in one call, as the first tick of a playback
// that jumps to the end does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/recorded_week.h"
#include "bench/watched_store.h"
#include "store/playback_file.h"
#include "store/playback_format.h"

namespace {

// The week, recorded once for every benchmark of the run.
const std::string& RecordedWeek() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "corvane-bench-week.ply").string();
    return bench::RecordWeek(file) ? file : std::string();
  }();
  return path;
}

// The records of a recording: time stamp, kind byte and image each.
int CountRecords(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return 0;
  std::fseek(in, sizeof(PlaybackHeader), SEEK_SET);
  int records = 0;
  unsigned char head[kPlaybackRecordHead];
  while (std::fread(head, 1, sizeof head, in) == sizeof head) {
    const auto kind = static_cast<PlaybackKind>(head[4]);
    if (head[4] > static_cast<uint8_t>(PlaybackKind::View)) break;
    std::fseek(in, PlaybackImageBytes(kind), SEEK_CUR);
    ++records;
  }
  std::fclose(in);
  return records;
}

void BM_JumpToTheEndOfARecordedWeek(benchmark::State& state) {
  const std::string& path = RecordedWeek();
  if (path.empty()) {
    state.SkipWithError("the week could not be recorded");
    return;
  }
  const int records = CountRecords(path);
  if (records == 0) {
    state.SkipWithError("the recorded week holds no records");
    return;
  }
  int trains = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = bench::NewStore();
    state.ResumeTiming();
    if (!bench::OpenWeekPlayback(*store, path)) {
      state.SkipWithError("the recording could not be opened");
      break;
    }
    const int result = PlaybackFile(*store).Read(bench::kWeekEnd);
    state.PauseTiming();
    if (result != 8 && result != 7) state.SkipWithError("the replay failed");
    trains = 0;
    for (int slot = 0; slot < kMaxTrainStatus; ++slot) trains += store->GetTrainStatus(slot).InUse == 1;
    bench::CloseWeekPlayback(*store);
    store.reset();
    state.ResumeTiming();
  }
  state.counters["records read"] = records;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["train slots replayed"] = trains;
}
BENCHMARK(BM_JumpToTheEndOfARecordedWeek)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
