// libFuzzer target for the dispatcher's requests while trains run: every input chooses the demonstration
// territory or one of the loop territories (fuzz/loop_territories.h), loaded as a menu command loads it, and
// runs its actions (fuzz/dispatch_input.h): entrance-exit and stack requests between any two signals, clicks
// on signals and switches, fleeting and ticks of the clock.
#include <array>
#include <string>

#include "engine/engine.h"
#include "fuzz/dispatch_input.h"
#include "fuzz/fuzz_run.h"
#include "store/track_file.h"

namespace {

// Loads loop territory `index` of kLoopMarkings, its track file written on the first call, unless it is the
// territory loaded already.
void LoadLoopTerritory(Corvane3Data& store, size_t index) {
  static std::array<bool, std::size(fuzz::kLoopMarkings)> written{};
  static size_t loaded = std::size(fuzz::kLoopMarkings);  // none
  static fuzz::TerritoryMark mark{};
  const std::string path = fuzz::Folder() + "loops" + std::to_string(index) + ".trk";
  if (!written[index]) {
    fuzz::BuildLoopTerritory(store, fuzz::kLoopMarkings[index]);
    if (TrackFile(store).Write(path, 0) != 0) std::abort();
    written[index] = true;
    loaded = std::size(fuzz::kLoopMarkings);
  }
  if (loaded == index && fuzz::TerritoryMark::Of(store) == mark) return;
  store.InitTerritoryData();
  if (TrackFile(store).Load(path, -1) != 0) std::abort();
  SetFieldText(store.TrackFilePath, path);
  mark = fuzz::TerritoryMark::Of(store);
  loaded = index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Corvane3Data& store = fuzz::Store();
  static Engine engine(store);
  const int territory = data[0] % fuzz::kDispatchTerritories;
  if (territory == 0)
    fuzz::LoadDemoTerritory(store);
  else
    LoadLoopTerritory(store, static_cast<size_t>(territory - 1));
  fuzz::StartDispatchRun(store);
  fuzz::RunActions(store, engine, data + 1, size - 1);
  return 0;
}
