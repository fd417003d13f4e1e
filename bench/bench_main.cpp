/*
 * Runs the benchmarks: main hands its arguments to bench::RunBenchmarks and returns its status.
 */
#include "bench/watched_store.h"

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
