// The tick of 1,000 running trains while the run is recorded, beside the same tick unrecorded
// (BM_OneTickOf1000RunningTrains): every train and block it changes is written to the recording.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/recorded_week.h"
#include "bench/territories.h"
#include "engine/engine.h"
#include "store/corvane3_data.h"
#include "store/playback_file.h"
#include "store/playback_format.h"

namespace {

using namespace bench;

// The write calls and bytes the process has made so far, as /proc/self/io counts them.
struct Writes {
  long long Calls = 0, Bytes = 0;
};
Writes WritesSoFar() {
  Writes writes;
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value;
  while (io >> key >> value) {
    if (key == "syscw:") writes.Calls = value;
    if (key == "wchar:") writes.Bytes = value;
  }
  return writes;
}

void BM_OneRecordedTickOf1000RunningTrains(benchmark::State& state) {
  auto territory = FullTerritory(Track::OneCellBlocks, kTrains);
  Corvane3Data& store = *territory->Store;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("corvane-recorded-tick-" + std::to_string(getpid()) + ".ply"))
          .string();
  RecordingShell shell(path);
  store.SetShellService(&shell);
  store.SetPlaybackSink(&store.Recorder());
  store.OperatingMode = 1;
  if (PlaybackFile(store).Create(store.SimClock) != 0) {
    state.SkipWithError("the recording was not made");
    return;
  }
  store.Run.OutputHold = 0;
  Engine engine(store);
  // Trains and blocks put back unrecorded; the file cut back to its header, so that it does not grow.
  const auto reset = [&] {
    store.RecordingSuppressed = 1;
    Reset(*territory);
    store.RecordingSuppressed = 0;
    if (store.PlaybackOut) {
      std::fflush(store.PlaybackOut);
      if (ftruncate(fileno(store.PlaybackOut), sizeof(PlaybackHeader)) != 0) state.SkipWithError("not cut back");
    }
  };
  reset();
  engine.Tick();  // the file opened and the held records of a tick before, as in a run
  reset();
  const Writes before = WritesSoFar();
  engine.Tick();
  if (store.PlaybackOut) std::fflush(store.PlaybackOut);
  const Writes after = WritesSoFar();
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    engine.Tick();
  }
  if (const std::string fault = CheckEveryTrainMoved(store); !fault.empty()) state.SkipWithError(fault.c_str());
  if (store.PlaybackWriteFailed) state.SkipWithError("the recording failed");
  // The measuring of one tick read /proc/self/io once more, which writes nothing.
  state.counters["write calls/tick"] = static_cast<double>(after.Calls - before.Calls);
  state.counters["KB/tick"] = static_cast<double>(after.Bytes - before.Bytes) / 1000.0;
  PlaybackFile(store).Close();
  store.SetShellService(nullptr);
  std::filesystem::remove(path);
}
BENCHMARK(BM_OneRecordedTickOf1000RunningTrains)->Unit(benchmark::kMillisecond);

}  // namespace
