// Small territories whose ways double back on themselves, for the fuzz targets: each holds a terminal loop, a
// balloon behind a switch and a diamond loop, all of one joint marking, with a train due on every way round
// them. make_fuzz_seeds writes them as track files; dispatch_fuzz loads them and gives their trains routes.
//
//   terminal loop (rows 4 and 6)      T1 ===A===  ===B0===\     T2 ===C===  ===B1===/
//   balloon (rows 10 and 12)          BL ===S0=== SW ===L1===\  (SW's diverging leg) ===L2===/
//   diamond loop (rows 16, 17, 19)    D1 ===E===  ===E0===\ X on the line F-X-G (row 17), D2 ===H=== ===E1===/
#pragma once

#include <string>
#include <vector>

#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "store/track_codes.h"
#include "tools/territory/territory_builder.h"

namespace fuzz {

// How a territory marks the joints of its loops.
enum class LoopMarking {
  RightEnds,  // the two right end cells: 15 and 16 (16 at the diamond loop's ends)
  LeftEnd,    // 15 at one block's right end, 17 at the other's left end (17 at the diamond loop's ends)
  Reversing,  // the second block of a joint, and both of the diamond loop's, reverse paths
};
inline constexpr LoopMarking kLoopMarkings[] = {LoopMarking::RightEnds, LoopMarking::LeftEnd, LoopMarking::Reversing};

// A route the dispatcher gives a train waiting at `Signal`: to `Exit` by entrance-exit or a stack command, or,
// with no exit signal ahead (-1), by a click with the switches laid first.
struct LoopRoute {
  int Signal;
  int Exit = -1;
  std::vector<std::pair<int, int>> Switches{};  // switch index, position
};

// A train of the territory and the routes of its way.
struct LoopTrain {
  std::string Id;
  std::vector<LoopRoute> Routes;
};

struct LoopTerritory {
  std::vector<LoopTrain> Trains;
};

// The run every loop territory is made for: from 08:00 of a Monday, trains due from 08:01.
inline constexpr int32_t kLoopRunStart = 86400 + 8 * 3600;
inline constexpr int kLoopStartMinutes = 8 * 60;

inline LoopTerritory BuildLoopTerritory(Corvane3Data& store, LoopMarking marking) {
  using territory::Cell;
  using territory::End;
  territory::TerritoryBuilder t(store);
  t.Name(marking == LoopMarking::RightEnds ? "Loops R" : marking == LoopMarking::LeftEnd ? "Loops L" : "Loops X");
  const bool reverses = marking == LoopMarking::Reversing;
  const auto block = [&](const std::string& name, int x0, int x1, int y, bool reversing = false) {
    return t.Block({.Name = name, .From = {x0, y}, .To = {x1, y}, .ReversesPath = reversing});
  };
  const auto cellOf = [&](int b, End end) {
    const BlockData data = store.GetBlockData(b);
    return end == End::Left ? Cell{data.LeftCellX, data.LeftCellY} : Cell{data.RightCellX, data.RightCellY};
  };
  // A joint of the right ends of a and b; the end codes (or the reversing mark) as the marking has them.
  const auto joint = [&](int a, int b) {
    t.LoopJoint(a, b, reverses ? territory::LoopMark::ReversingBlock : territory::LoopMark::EndCodes);
    if (marking != LoopMarking::LeftEnd) return;
    t.Paint(cellOf(b, End::Right), track::kStraight, b);
    t.Paint(cellOf(b, End::Left), track::kVerticalBranch, b);
  };
  LoopTerritory made;

  // The terminal loop.
  const int a = block("A", 2, 9, 4);
  const int b0 = block("B0", 11, 18, 4);
  const int c = block("C", 2, 9, 6);
  const int b1 = block("B1", 11, 18, 6);
  t.Link(a, b0);
  t.Link(c, b1);
  joint(b0, b1);
  const int sa = t.Signal(a, End::Right, "SA");
  const int sb1 = t.Signal(b1, End::Left, "SB1");
  const int sc = t.Signal(c, End::Right, "SC");
  const int sb0 = t.Signal(b0, End::Left, "SB0");
  t.Location("T1", a, End::Left);
  t.Location("T2", c, End::Left);
  made.Trains.push_back({"TIN", {{sa, sb1}, {sb1}}});
  made.Trains.push_back({"TBACK", {{sc, sb0}, {sb0}}});

  // The balloon.
  const int s0 = block("S0", 2, 9, 10);
  const int sw = t.Switch("SW", {10, 10}, territory::Diverge::DownRight);
  const int l1 = block("L1", 11, 18, 10);
  const int l2 = block("L2", 12, 18, 12);
  t.Link(s0, territory::SwitchDevice(sw));
  t.Link(territory::SwitchDevice(sw), l1);
  t.Branch(sw, l2, End::Left);
  joint(l1, l2);
  const int ss = t.Signal(s0, End::Right, "SS");
  const int sl1 = t.Signal(l1, End::Left, "SL1");
  const int sl2 = t.Signal(l2, End::Left, "SL2");
  t.Location("BL", s0, End::Left);
  made.Trains.push_back({"BSTRAIGHT", {{ss, sl2, {{sw, 0}}}, {sl2, -1, {{sw, 1}}}}});
  made.Trains.push_back({"BDIVERGE", {{ss, -1, {{sw, 1}}}, {sl1, -1, {{sw, 0}}}}});

  // The diamond loop: E0's and E1's right ends meet at the crossing line of X (code 30).
  const int e = block("E", 2, 9, 16);
  const int e0 = block("E0", 11, 18, 16, reverses);
  const int h = block("H", 2, 9, 19);
  const int e1 = block("E1", 11, 18, 19, reverses);
  const int f = block("F", 11, 17, 17);
  const int g = block("G", 20, 27, 17);
  const int x = t.Diamond("X", {19, 17}, track::kDiamondVertical);
  t.Link(e, e0);
  t.Link(h, e1);
  t.Link(f, territory::DiamondDevice(x));
  t.Link(territory::DiamondDevice(x), g);
  CrossData cross = store.GetCrossData(x);
  cross.Legs[2] = static_cast<int16_t>(e0);
  cross.Legs[3] = static_cast<int16_t>(e1);
  store.UpdateCrossData(x, cross);
  for (const int b : {e0, e1}) {
    BlockData data = store.GetBlockData(b);
    data.RightNeighbour = static_cast<int16_t>(territory::DiamondDevice(x));
    store.UpdateBlockData(b, data);
    if (!reverses)
      t.Paint(cellOf(b, End::Right),
              marking == LoopMarking::RightEnds ? track::kVerticalIntoDiagonal : track::kVerticalBranch, b);
  }
  const int se = t.Signal(e, End::Right, "SE");
  const int se1 = t.Signal(e1, End::Left, "SE1");
  const int sh = t.Signal(h, End::Right, "SH");
  const int se0 = t.Signal(e0, End::Left, "SE0");
  const int sf = t.Signal(f, End::Right, "SF");
  t.Signal(g, End::Left, "SG");
  t.Location("D1", e, End::Left);
  t.Location("D2", h, End::Left);
  t.Location("DF", f, End::Left);
  t.Location("DG", g, End::Right);
  made.Trains.push_back({"DIN", {{se, se1}, {se1}}});
  made.Trains.push_back({"DBACK", {{sh, se0}, {se0}}});

  // Where the train of each way comes in and leaves.
  std::vector<std::pair<std::string, std::string>> ends = {{"T1", "T2"}, {"T2", "T1"}, {"BL", "BL"},
                                                           {"BL", "BL"}, {"D1", "D2"}, {"D2", "D1"}};
  // With reversing blocks, a terminal loop the other way round too: the left ends of P0 and P1 meet, and
  // trains come in from the right, heading left.
  //   /===P0===  ===Q=== M1   (row 22)
  //   \===P1===  ===R=== M2   (row 24)
  if (reverses) {
    const int p0 = block("P0", 11, 18, 22);
    const int q = block("Q", 20, 27, 22);
    const int p1 = block("P1", 11, 18, 24, true);
    const int r = block("R", 20, 27, 24);
    t.Link(p0, q);
    t.Link(p1, r);
    for (const auto& [one, other] : {std::pair{p0, p1}, std::pair{p1, p0}}) {
      BlockData data = store.GetBlockData(one);
      data.LeftNeighbour = static_cast<int16_t>(other);
      store.UpdateBlockData(one, data);
    }
    const int sq = t.Signal(q, End::Left, "SQ");
    const int sp1 = t.Signal(p1, End::Right, "SP1");
    const int sr = t.Signal(r, End::Left, "SR");
    const int sp0 = t.Signal(p0, End::Right, "SP0");
    t.Location("M1", q, End::Right);
    t.Location("M2", r, End::Right);
    made.Trains.push_back({"MIN", {{sq, sp1}, {sp1}}});
    made.Trains.push_back({"MBACK", {{sr, sp0}, {sp0}}});
    ends.insert(ends.end(), {{"M1", "M2"}, {"M2", "M1"}});
  }

  // A train for every way: the way back (or the second way in) 40 minutes after the first, when the loop is free.
  const int type = t.TrainType("Freight");
  std::vector<territory::StartEntry> due;
  for (size_t i = 0; i < made.Trains.size(); ++i)
    due.push_back({t.Train({.Id = made.Trains[i].Id,
                            .Type = type,
                            .Entrance = ends[i].first,
                            .Exit = ends[i].second,
                            .EntranceMinutes = kLoopStartMinutes + 1 + static_cast<int>(i % 2) * 40,
                            .Direction = static_cast<uint8_t>(ends[i].first[0] == 'M' ? 0 : 1),
                            .Length = 1000})});
  // And one across the diamond, over the loop's crossing line.
  due.push_back({t.Train(
      {.Id = "DCROSS", .Type = type, .Entrance = "DF", .Exit = "DG", .EntranceMinutes = kLoopStartMinutes + 5})});
  made.Trains.push_back({"DCROSS", {{sf}}});
  t.StartTime(kLoopStartMinutes, due);
  t.Finish();
  return made;
}

}  // namespace fuzz
