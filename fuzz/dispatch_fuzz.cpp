// libFuzzer target for the dispatcher's requests while trains run: every input chooses the demonstration
// territory, one of the loop territories (fuzz/loop_territories.h) or a line of its own shape
// (fuzz/line_territories.h), loaded as a menu command loads it, and runs its actions (fuzz/dispatch_input.h):
// entrance-exit and stack requests between any two signals (as many at once as fill the stack), clicks on signals
// and switches, fleeting, an outside program's commands and ticks of the clock.
#include "engine/engine.h"
#include "fuzz/dispatch_input.h"
#include "fuzz/fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Corvane3Data& store = fuzz::Store();
  Engine& engine = fuzz::InterfaceEngine();
  fuzz::LoadDispatchTerritory(store, data[0]);
  fuzz::StartDispatchRun(store);
  fuzz::RunActions(store, engine, data + 1, size - 1);
  fuzz::RemoveEIOFiles();
  return 0;
}
