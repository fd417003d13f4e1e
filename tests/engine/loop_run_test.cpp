#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/loop_fixture.h"

namespace {

enum class Layout {
  TerminalLoop,
  SignalsAtJoint,
  JointBeyondPassThrough,
  Balloon,
  DiamondLoop,
  DiamondLoopOneEnd,
  LeftTerminalLoop,
  LeftSignalsAtJoint,
};

struct LoopCase {
  Layout Shape;
  LoopMark Mark;
  Means By;
  int Way;  // 0 or 1: the two ways in
};

std::string MarkName(LoopMark mark) {
  static const char* const marks[] = {"EndCodes", "ReversingBlock", "BranchCode"};
  return marks[static_cast<int>(mark)];
}

std::string CaseName(const testing::TestParamInfo<LoopCase>& info) {
  static const char* const shapes[] = {"TerminalLoop",     "SignalsAtJoint",    "JointBeyondPassThrough",
                                       "Balloon",          "DiamondLoop",       "DiamondLoopOneEnd",
                                       "LeftTerminalLoop", "LeftSignalsAtJoint"};
  static const char* const means[] = {"Clicks", "EntranceExit", "Stack"};
  const LoopCase& c = info.param;
  return std::string(shapes[static_cast<int>(c.Shape)]) + "_" + MarkName(c.Mark) + "_" + means[static_cast<int>(c.By)] +
         "_Way" + std::to_string(c.Way);
}

std::vector<LoopCase> AllCases() {
  std::vector<LoopCase> cases;
  for (const Layout shape :
       {Layout::TerminalLoop, Layout::SignalsAtJoint, Layout::JointBeyondPassThrough, Layout::Balloon,
        Layout::DiamondLoop, Layout::DiamondLoopOneEnd, Layout::LeftTerminalLoop, Layout::LeftSignalsAtJoint})
    for (const LoopMark mark : {LoopMark::EndCodes, LoopMark::ReversingBlock, LoopMark::BranchCode}) {
      // Reversing marks make no one-ended diamond loop.
      if (shape == Layout::DiamondLoopOneEnd && mark == LoopMark::ReversingBlock) continue;
      for (const Means means : {Means::Clicks, Means::EntranceExit, Means::Stack})
        for (int way = 0; way < 2; ++way) cases.push_back({shape, mark, means, way});
    }
  return cases;
}

class LoopRunTest : public LoopTest, public testing::WithParamInterface<LoopCase> {
 protected:
  std::vector<LoopWay> Build(const LoopCase& c) {
    switch (c.Shape) {
      case Layout::TerminalLoop:
        return TerminalLoop(c.Mark);
      case Layout::SignalsAtJoint:
        return TerminalLoop(c.Mark, true);
      case Layout::JointBeyondPassThrough:
        return TerminalLoop(c.Mark, false, true);
      case Layout::Balloon:
        return Balloon(c.Mark);
      case Layout::DiamondLoop:
        return DiamondLoop(c.Mark);
      case Layout::DiamondLoopOneEnd:
        return DiamondLoop(c.Mark, true);
      case Layout::LeftTerminalLoop:
        return TerminalLoop(c.Mark, false, false, 4, End::Left);
      case Layout::LeftSignalsAtJoint:
        return TerminalLoop(c.Mark, true, false, 4, End::Left);
    }
    return {};
  }
};

// A train routed into a return loop goes round it and leaves, whichever way it comes in and however the
// dispatcher gives it its routes; at every tick its rear follows its head over the way and it occupies
// exactly the blocks it stands in.
TEST_P(LoopRunTest, TheTrainGoesRoundTheLoopAndLeaves) {
  const LoopCase c = GetParam();
  const std::vector<LoopWay> ways = Build(c);
  const LoopWay& way = ways[c.Way];
  Run(way);
  EXPECT_TRUE(RunThrough(way, c.By));
  EXPECT_EQ(store().TrainStatusRef(TrainSlot()).MissedExits, 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopRunTest, testing::ValuesIn(AllCases()), CaseName);

class LoopReverseTest : public LoopTest, public testing::WithParamInterface<std::tuple<LoopMark, bool>> {};

// A train turned inside the terminal loop, standing at the loop's exit signal or moving just past the joint,
// runs back round the loop and out where it came in.
TEST_P(LoopReverseTest, ATrainTurnedInsideTheLoopGoesBackRoundAndOut) {
  const auto [mark, moving] = GetParam();
  const std::vector<LoopWay> ways = TerminalLoop(mark);
  const LoopWay& in = ways[0];
  Run(in);
  const int b1 = in.Blocks[2].Block;
  Progress progress{0, 0};
  int slot = -1;
  for (int tick = 0; tick < 360; ++tick) {
    slot = TrainSlot();
    const bool inLoop = slot >= 0 && store().TrainStatusRef(slot).HeadBlock == b1;
    if (!inLoop) Dispatch(in, Means::Clicks);
    engine.Tick();
    CheckTrain(in, progress);
    ASSERT_FALSE(HasFailure());
    slot = TrainSlot();
    const TrainStatus& train = store().TrainStatusRef(slot);
    if (train.HeadBlock != b1) continue;
    if (moving ? train.State == TrainState::Moving && train.Speed > 0
               : train.State == TrainState::Stopped && train.Reason == StopReason::WaitSignal)
      break;
  }
  ASSERT_EQ(store().TrainStatusRef(slot).HeadBlock, b1);
  const uint8_t reversing = store().TrainStatusRef(slot).Reversing;
  engine.ReverseTrain(slot);
  // A moving train turns once it stands.
  for (int tick = 0; tick < 60; ++tick) {
    engine.Tick();
    if (store().TrainStatusRef(slot).Reversing != reversing) break;
    CheckTrain(in, progress);
    ASSERT_FALSE(HasFailure());
  }
  ASSERT_NE(store().TrainStatusRef(slot).Reversing, reversing) << "the train has not turned";

  LoopWay back = ways[1];
  back.Blocks.erase(back.Blocks.begin());  // from B1, heading for the joint
  EXPECT_TRUE(RunThrough(back, Means::Clicks));
}

std::string ReverseCaseName(const testing::TestParamInfo<std::tuple<LoopMark, bool>>& info) {
  return MarkName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_Moving" : "_Standing");
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopReverseTest,
                         testing::Combine(testing::Values(LoopMark::EndCodes, LoopMark::ReversingBlock,
                                                          LoopMark::BranchCode),
                                          testing::Bool()),
                         ReverseCaseName);

// How the crew search's loop is joined.
enum class CrewJoint {
  EndCodes,
  BranchCode,
  ReversingBlock,
  OtherReversingMark,  // a reversing mark other than -1, which only the crew search reads
  VerticalBlock,       // P2 a vertical block joined at no mark: its top end cell is the vertical's 15
};

class LoopCrewTest : public LoopTest, public testing::WithParamInterface<CrewJoint> {};

// The crew search from a switch finds a train waiting at a signal inside a loop, past a joint between two
// pass-through blocks (the first of them the marked one, for a reversing joint):
//   ===S=== SW =P1=\      y=4
//   ===M===    =P2=/      y=6
TEST_P(LoopCrewTest, TheCrewSearchFindsATrainWaitingInsideALoop) {
  const CrewJoint joint = GetParam();
  const int s = H("S", 2, 9, 4);
  sw = t.Switch("SW", {10, 4}, Diverge::DownRight);
  const int p1 = H("P1", 11, 14, 4, true);
  const int m = H("M", 2, 9, 6);
  const int p2 = joint == CrewJoint::VerticalBlock
                     ? t.Block({.Name = "P2", .From = {16, 5}, .To = {16, 7}, .PassThrough = true})
                     : H("P2", 11, 14, 6, true);
  t.Link(s, SwitchDevice(sw));
  t.Link(SwitchDevice(sw), p1);
  t.Link(m, p2);
  switch (joint) {
    case CrewJoint::EndCodes:
      t.LoopJoint(p2, p1, LoopMark::EndCodes);
      break;
    case CrewJoint::BranchCode:
      t.LoopJoint(p2, p1, LoopMark::BranchCode);
      break;
    case CrewJoint::ReversingBlock:
    case CrewJoint::OtherReversingMark:
      t.LoopJoint(p2, p1, LoopMark::ReversingBlock);
      break;
    case CrewJoint::VerticalBlock:
      for (const auto& [block, other] : {std::pair{p1, p2}, std::pair{p2, p1}}) {
        BlockData data = store().GetBlockData(block);
        data.RightNeighbour = static_cast<int16_t>(other);
        store().UpdateBlockData(block, data);
      }
      break;
  }
  if (joint == CrewJoint::OtherReversingMark) {
    BlockData data = store().GetBlockData(p1);
    data.ReversesPath = 1;
    store().UpdateBlockData(p1, data);
  }
  t.Signal(m, End::Left, "SM");
  Ready();
  PlaceTrain(0, m, 0);
  EXPECT_EQ(engine.FindSwitchCrewTrain(sw), m);
}

std::string CrewJointName(const testing::TestParamInfo<CrewJoint>& info) {
  static const char* const names[] = {"EndCodes", "BranchCode", "ReversingBlock", "OtherReversingMark",
                                      "VerticalBlock"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopCrewTest,
                         testing::Values(CrewJoint::EndCodes, CrewJoint::BranchCode, CrewJoint::ReversingBlock,
                                         CrewJoint::OtherReversingMark, CrewJoint::VerticalBlock),
                         CrewJointName);

// Trains of another railway that cross by the diamond loop's own route (the crossing line its joint lies on)
// run round the loop's turn: the clock sends them in by either leg of the diamond, so they come from either
// end of the loop, and the route painted for each is run, block by block, one of the two ways round.
TEST_F(LoopTest, CrossingTrainsOverADiamondLoopRunRoundItFromEitherEnd) {
  const std::vector<LoopWay> ways = DiamondLoop(LoopMark::EndCodes);
  t.CrossingTraffic(0, 0, 96);
  Ready();
  demo::StartRunAt(store(), 86400 + 8 * 3600);
  std::set<int> seen;
  for (int tick = 0; tick < 12 * 360 && seen.size() < 2; ++tick) {
    engine.Tick();
    const int first = store().BlockStatusRef(ways[0].Blocks[0].Block).Occupancy;
    if (first == occupancy::kFree) continue;
    // A run right is the way in from W1; run left, the way back from W2.
    const int way = first == occupancy::Cleared(1) || first == occupancy::Occupied(1) ? 0 : 1;
    for (const WayBlock& block : ways[way].Blocks) {
      const int code = store().BlockStatusRef(block.Block).Occupancy;
      EXPECT_TRUE(code == occupancy::Cleared(block.Direction) || code == occupancy::Occupied(block.Direction))
          << FieldText(store().BlockDataRef(block.Block).Name) << " painted " << code << " on way " << way;
    }
    ASSERT_FALSE(HasFailure());
    seen.insert(way);
  }
  EXPECT_EQ(seen.size(), 2u) << "the crossing trains come from one end of the loop only";
}

class LoopRepaintTest : public LoopTest, public testing::WithParamInterface<std::tuple<LoopMark, End>> {};

// The blocks of a joint marked by end codes are repainted whole, their end cells too: the code at a joint leads
// nowhere along the row, and a walk along the track alone would leave the cells past it (or the end cell
// itself) showing the train that left them. Joints of right ends and of left ends, 15 with 16 and with 17.
TEST_P(LoopRepaintTest, AJointsBlocksRepaintEveryCell) {
  const auto [mark, at] = GetParam();
  const std::vector<LoopWay> ways = TerminalLoop(mark, false, false, 4, at);
  Run(ways[0]);
  for (const int block : {ways[0].Blocks[1].Block, ways[0].Blocks[2].Block}) {
    shell.Invalidated.clear();
    store().InvalidateDevice(block, 0, 1);
    const BlockData& data = store().BlockDataRef(block);
    SCOPED_TRACE(FieldText(data.Name));
    // Rectangles start at a cell and run so many pixels, 16 to a cell: each cell's middle lies in one.
    for (int cx = data.LeftCellX; cx <= data.RightCellX; ++cx) {
      const int x = cx * 16 + 8, y = data.LeftCellY * 16 + 8;
      const bool repainted = std::any_of(shell.Invalidated.begin(), shell.Invalidated.end(), [&](const auto& r) {
        return r.X * 16 <= x && x < r.X * 16 + r.Width && r.Y * 16 <= y && y < r.Y * 16 + r.Height;
      });
      EXPECT_TRUE(repainted) << "cell " << cx << "," << data.LeftCellY;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopRepaintTest,
                         testing::Combine(testing::Values(LoopMark::EndCodes, LoopMark::BranchCode),
                                          testing::Values(End::Right, End::Left)),
                         [](const testing::TestParamInfo<std::tuple<LoopMark, End>>& info) {
                           return MarkName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == End::Left ? "_LeftEnds" : "_RightEnds");
                         });

// A balloon entered over two facing switches, SWA (its diverging leg a stub, D) and SW:
//                /==D===          y=2
//   W1 ===S0=== SWA SW ===L1===\  y=4
//                    \ ==L2===/   y=6
// The dispatcher lays SWA normal and SW reversed and asks for the route to SL1, which a search with SW
// normal meets at its back: the route goes round as the switches lie, and neither is thrown.
TEST_F(LoopTest, ARouteRoundABalloonTakesEveryFacingSwitchAsTheDispatcherLaidIt) {
  const int s0 = H("S0", 2, 8, 4);
  const int swa = t.Switch("SWA", {9, 4}, Diverge::UpRight);
  sw = t.Switch("SW", {10, 4}, Diverge::DownRight);
  const int d = H("D", 11, 16, 2);
  const int l1 = H("L1", 11, 18, 4);
  const int l2 = H("L2", 12, 18, 6);
  t.Link(s0, SwitchDevice(swa));
  t.Link(SwitchDevice(swa), SwitchDevice(sw));
  t.Branch(swa, d, End::Left);
  t.Link(SwitchDevice(sw), l1);
  t.Branch(sw, l2, End::Left);
  t.LoopJoint(l1, l2, LoopMark::EndCodes);
  const int ss = t.Signal(s0, End::Right, "SS");
  const int sl1 = t.Signal(l1, End::Left, "SL1");
  t.Signal(l2, End::Left, "SL2");
  t.Location("W1", s0, End::Left);
  Ready();
  SetSwitchPosition(swa, 0);
  SetSwitchPosition(sw, 1);
  ASSERT_EQ(engine.CreateRoute(ss, sl1), 1) << (messages.Calls.empty() ? "" : messages.Calls.back().Text);
  EXPECT_EQ(store().GetSwitchStatus(swa).Position, 0);
  EXPECT_EQ(store().GetSwitchStatus(sw).Position, 1) << "the route went by the straight leg to the signal's back";
  EXPECT_NE(BlockCode(l2), 0) << "L2, round which the route runs, is in it";
  EXPECT_EQ(BlockCode(d), 0);
}

}  // namespace
