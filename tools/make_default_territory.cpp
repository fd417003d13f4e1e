// Writes the demonstration territory to each track file path given, with the
// program's own track file writer, and beside each its comments file and its
// territory settings file.
#include <cstdio>
#include <string>

#include "store/corvane3_data.h"
#include "tools/territory/demo_territory.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s track-file...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    Corvane3Data store;
    const std::string failed = territory::WriteDemonstrationTerritory(store, argv[i]);
    if (!failed.empty()) {
      std::fprintf(stderr, "%s\n", failed.c_str());
      return 1;
    }
  }
  return 0;
}
