// The benchmarks' stores, watched: a benchmark during which a store reports an
// internal error (an index error, a broken link) is reported failed, whatever
// its figures, since the work it timed is not the work it meant to time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/corvane3_data.h"

namespace bench {

// Sends the store's messages to a watch that keeps the internal error traps; every store a benchmark makes
// is watched.
Corvane3Data& Watch(Corvane3Data& store);
// A new store, watched.
std::unique_ptr<Corvane3Data> NewStore();

// The internal errors reported since the last benchmark's figures were reported.
std::vector<std::string>& InternalErrors();

// Runs the benchmarks the command line names (as benchmark_main does), each reported failed when a store
// reported an internal error while it ran. Returns the program's exit status: 1 when any failed so.
int RunBenchmarks(int argc, char** argv);

}  // namespace bench
