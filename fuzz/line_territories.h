// Territories made from a fuzz input's territory byte: a main line of `blocks` blocks on row 4, signals at both
// ends of each, and after every `spurEvery`-th block a switch to a spur below it that ends at a location of its
// own; trains run end to end both ways and to and from each spur, so the dispatcher's requests meet switches,
// facing and trailing, as many or as few as the byte asks for.
//
//   W ===M0=== ===M1=== SW0 ===M2=== ... ===Mn=== E      (row 4)
//                          `===P0=== S0                   (row 6)
#pragma once

#include <string>
#include <vector>

#include "fuzz/loop_territories.h"
#include "store/corvane3_data.h"
#include "tools/territory/territory_builder.h"

namespace fuzz {

inline constexpr int kMostLineBlocks = 20;

// The line the byte names: 2 to 20 blocks, a spur after every 1st to 4th of them.
struct LineShape {
  int Blocks;
  int SpurEvery;
  static LineShape Of(uint8_t byte) { return {2 + byte % 19, 1 + byte / 19 % 4}; }
};

inline void BuildLineTerritory(Corvane3Data& store, LineShape shape) {
  using territory::End;
  territory::TerritoryBuilder t(store);
  t.Name("Line " + std::to_string(shape.Blocks) + "/" + std::to_string(shape.SpurEvery));
  constexpr int kRow = 4, kLength = 7;
  std::vector<int> main;
  std::vector<std::string> spurs;
  int x = 2;
  int spurIndex = 0;
  for (int i = 0; i < shape.Blocks; ++i) {
    const int block = t.Block({.Name = "M" + std::to_string(i), .From = {x, kRow}, .To = {x + kLength - 1, kRow}});
    t.Signal(block, End::Left, "L" + std::to_string(i));
    t.Signal(block, End::Right, "R" + std::to_string(i));
    if (!main.empty()) t.Link(main.back(), block);
    main.push_back(block);
    x += kLength;
    const bool spur = i + 1 < shape.Blocks && (i + 1) % shape.SpurEvery == 0;
    if (!spur) continue;
    // The switch, then the spur below the next main block, reached over the diagonal.
    const std::string n = std::to_string(spurIndex++);
    const int sw = t.Switch("SW" + n, {x, kRow}, territory::Diverge::DownRight);
    t.Link(block, territory::SwitchDevice(sw));
    const int p = t.Block({.Name = "P" + n, .From = {x + 2, kRow + 2}, .To = {x + 2 + kLength - 1, kRow + 2}});
    t.Branch(sw, p, End::Left);
    t.Signal(p, End::Left, "PL" + n);
    t.Location("S" + n, p, End::Right);
    spurs.push_back("S" + n);
    main.push_back(territory::SwitchDevice(sw));
    x += 1;
  }
  t.Location("W", main.front(), End::Left);
  t.Location("E", main.back(), End::Right);

  // End to end both ways, and to and from every spur, a few minutes apart.
  const int type = t.TrainType("Freight");
  std::vector<territory::StartEntry> due;
  int minutes = kLoopStartMinutes + 1;
  const auto train = [&](const std::string& id, const std::string& from, const std::string& to, uint8_t direction) {
    due.push_back({t.Train({.Id = id,
                            .Type = type,
                            .Entrance = from,
                            .Exit = to,
                            .EntranceMinutes = minutes,
                            .Direction = direction,
                            .Length = 500})});
    minutes += 4;
  };
  train("EAST", "W", "E", 1);
  train("WEST", "E", "W", 0);
  for (size_t k = 0; k < spurs.size() && k < 8; ++k) {
    train("IN" + std::to_string(k), "W", spurs[k], 1);
    train("OUT" + std::to_string(k), spurs[k], "W", 0);
  }
  t.StartTime(kLoopStartMinutes, due);
  t.Finish();
}

}  // namespace fuzz
