// A recorded week on the demonstration territory, for the benchmarks and the cost test: recorded once, the
// dispatcher lining up and clearing the route of every waiting train, then replayed into a fresh store up
// to the week's last moment in one call, as the first tick of a playback that jumps to the end does.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "bench/watched_store.h"
#include "engine/engine.h"
#include "store/corvane3_data.h"
#include "store/null_services.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace bench {

constexpr int32_t kWeekStart = 86400 + 5 * 3600;  // Monday 05:00
constexpr int kWeekTicks = 7 * 86400 / Engine::kTickSeconds;
constexpr int32_t kWeekEnd = kWeekStart + kWeekTicks * Engine::kTickSeconds;

// Answers the recording's file dialog with one path.
class RecordingShell : public NullShellService {
 public:
  explicit RecordingShell(std::string path) : path_(std::move(path)) {}
  std::string AskSaveFileName(const FileDialogRequest&) override { return path_; }

 private:
  std::string path_;
};

inline void PrepareWeekRun(Corvane3Data& store) {
  territory::BuildDemonstrationTerritory(store);
  demo::StartRunAt(store, kWeekStart);
}

// Records the week into `file`; false when the recording could not be made.
inline bool RecordWeek(const std::string& file) {
  RecordingShell shell(file);
  Corvane3Data store;
  Watch(store);
  store.SetShellService(&shell);
  PrepareWeekRun(store);
  store.SetPlaybackSink(&store.Recorder());
  store.OperatingMode = 1;
  if (PlaybackFile(store).Create(kWeekStart) != 0) return false;
  store.Run.OutputHold = 0;  // the run is in progress: its changes are recorded
  Engine engine(store);
  demo::DemoDispatcher dispatcher(store, engine);
  for (int i = 0; i < kWeekTicks; ++i) {
    engine.Tick();
    dispatcher.ClearForWaitingTrains();
  }
  PlaybackFile(store).Close();
  return true;
}

// The store, its territory as the recording began, set to play `file` back from its first record; false
// when it cannot be opened.
inline bool OpenPlayback(Corvane3Data& store, const std::string& file) {
  store.OperatingMode = 2;
  store.PlaybackIn = std::fopen(file.c_str(), "rb");
  if (!store.PlaybackIn) return false;
  std::fseek(store.PlaybackIn, sizeof(PlaybackHeader), SEEK_SET);
  store.NextPlaybackTime = -1;
  return true;
}

// The store set to play the recorded week back from its first record; false when it cannot be opened.
inline bool OpenWeekPlayback(Corvane3Data& store, const std::string& file) {
  PrepareWeekRun(store);
  return OpenPlayback(store, file);
}

// Closes what OpenWeekPlayback opened.
inline void CloseWeekPlayback(Corvane3Data& store) {
  if (store.PlaybackIn) std::fclose(store.PlaybackIn);
  store.PlaybackIn = nullptr;
}

}  // namespace bench
