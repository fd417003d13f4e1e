// Return loops for the running engine: small territories in which a train's way doubles back on itself, built
// with every mark a territory has for a loop's joint (end codes 15 with 16, the vertical's 15 with the
// branch piece's 17, a block marked to reverse paths), and a dispatcher that gives a train its routes by
// clicks, by entrance-exit or by stack commands while the tick runs.
//
// Terminal loop (the joint where B0's and B1's right ends meet):
//   x:  2     9  11    18
//   W1 ===A===   ===B0===\        y=4
//   W2 ===C===   ===B1===/        y=6
// and its mirror image, the joint where B0's and B1's left ends meet, W1 and W2 on the right.
// Balloon at a terminus (SW's straight leg runs into L1, its diverging leg into L2; L1 and L2 meet at the
// right): a train comes in from W1 and goes back out to W1.
//   W1 ===S0=== SW ===L1===\      y=4
//                 \ ==L2===/      y=6
// Diamond loop: B0 (y=4) and B1 (y=7) meet through the crossing line of a code 30 diamond X at (19,5), across
// the line F-X-G (y=5).
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/movement_common.h"
#include "store/status_codes.h"
#include "store/train_codes.h"
#include "tests/engine/interlocking_fixture.h"
#include "tools/territory/demo_dispatcher.h"

using territory::LoopMark;

// How the dispatcher gives a train its route at a signal.
enum class Means { Clicks, EntranceExit, Stack };

// A block of a train's way and the direction it runs there.
struct WayBlock {
  int Block;
  int Direction;
};

// The route a train waiting at `Signal` is given: up to `Exit` by entrance-exit or a stack command (-1: the
// route ends at the territory's edge, where no signal stands, and is given by a click), or by a click with
// the switches thrown first.
struct LoopRoute {
  int Signal;
  int Exit = -1;
  std::vector<std::pair<int, int>> Switches{};  // switch index, position
  bool SwitchesFirst = false;                   // thrown before an entrance-exit or stack request too
};

// One way through a loop territory.
struct LoopWay {
  std::string Entrance, Exit;
  uint8_t Direction = 1;
  std::vector<WayBlock> Blocks{};
  std::vector<LoopRoute> Routes{};
};

class LoopTest : public InterlockingTest {
 protected:
  int H(const std::string& name, int x0, int x1, int y, bool passThrough = false, bool reverses = false) {
    return t.Block(
        {.Name = name, .From = {x0, y}, .To = {x1, y}, .PassThrough = passThrough, .ReversesPath = reverses});
  }

  // The terminal loop, with signals at the joint too when asked; ways from W1 and from W2. With `through`, a
  // plain block D and a pass-through block P stand between A and the joint, which is then the second block
  // from A's signal: W1 ===A=== ===D=== =P=\ and W2 ===C=== ===B1===/. With `at` Left the layout is seen in
  // a mirror: the loop's joint is at the left ends of B0 and B1, W1 and W2 on the right, and the trains come
  // in running left.
  std::vector<LoopWay> TerminalLoop(LoopMark mark, bool signalsAtJoint = false, bool through = false, int y = 4,
                                    End at = End::Right) {
    const bool mirrored = at == End::Left;
    auto h = [&](const std::string& name, int x0, int x1, int row, bool passThrough = false) {
      return mirrored ? H(name, 29 - x1, 29 - x0, row, passThrough) : H(name, x0, x1, row, passThrough);
    };
    auto link = [&](int outer, int inner) { mirrored ? t.Link(inner, outer) : t.Link(outer, inner); };
    auto end = [&](End e) { return mirrored ? (e == End::Left ? End::Right : End::Left) : e; };
    auto dir = [&](int d) { return mirrored ? 1 - d : d; };
    const int a = h("A", 2, 9, y);
    const int d = through ? h("D", 11, 18, y) : -1;
    const int b0 = through ? h("P", 20, 27, y, true) : h("B0", 11, 18, y);
    const int c = h("C", through ? 11 : 2, through ? 18 : 9, y + 2);
    const int b1 = h("B1", through ? 20 : 11, through ? 27 : 18, y + 2);
    if (through) {
      link(a, d);
      link(d, b0);
    } else {
      link(a, b0);
    }
    link(c, b1);
    t.LoopJoint(b0, b1, mark, at);
    const int before = through ? d : b0;  // the last block with a signal on the way to W1
    const int sa = t.Signal(a, end(End::Right), "SA");
    const int sb1 = t.Signal(b1, end(End::Left), "SB1");
    const int sc = t.Signal(c, end(End::Right), "SC");
    const int sb0 = t.Signal(before, end(End::Left), "SB0");
    t.Location("W1", a, end(End::Left));
    t.Location("W2", c, end(End::Left));
    blocks.insert(blocks.end(), {a, b0, b1, c});
    if (through) blocks.push_back(d);
    const auto in_ = static_cast<uint8_t>(dir(1));
    LoopWay in{.Entrance = "W1", .Exit = "W2", .Direction = in_};
    LoopWay back{.Entrance = "W2", .Exit = "W1", .Direction = in_};
    in.Blocks = {{a, dir(1)}};
    if (through) in.Blocks.push_back({d, dir(1)});
    in.Blocks.insert(in.Blocks.end(), {{b0, dir(1)}, {b1, dir(0)}, {c, dir(0)}});
    back.Blocks = {{c, dir(1)}, {b1, dir(1)}, {b0, dir(0)}};
    if (through) back.Blocks.push_back({d, dir(0)});
    back.Blocks.push_back({a, dir(0)});
    if (signalsAtJoint) {
      const int sj0 = t.Signal(b0, end(End::Right), "SJ0");
      const int sj1 = t.Signal(b1, end(End::Right), "SJ1");
      in.Routes = {{sa, sj0}, {sj0, sb1}, {sb1}};
      back.Routes = {{sc, sj1}, {sj1, sb0}, {sb0}};
    } else {
      in.Routes = {{sa, sb1}, {sb1}};
      back.Routes = {{sc, sb0}, {sb0}};
    }
    return {in, back};
  }

  // The balloon: in by SW's straight leg (round L1 then L2, and out over the diverging leg), or by its
  // diverging leg.
  std::vector<LoopWay> Balloon(LoopMark mark, int y = 4, const std::string& location = "W1") {
    const int s0 = H("S0", 2, 9, y);
    sw = t.Switch("SW", {10, y}, Diverge::DownRight);
    const int l1 = H("L1", 11, 18, y);
    const int l2 = H("L2", 12, 18, y + 2);
    t.Link(s0, SwitchDevice(sw));
    t.Link(SwitchDevice(sw), l1);
    t.Branch(sw, l2, End::Left);
    t.LoopJoint(l1, l2, mark);
    const int ss = t.Signal(s0, End::Right, "SS");
    const int sl1 = t.Signal(l1, End::Left, "SL1");
    const int sl2 = t.Signal(l2, End::Left, "SL2");
    t.Location(location, s0, End::Left);
    blocks.insert(blocks.end(), {s0, l1, l2});
    LoopWay straight{.Entrance = location, .Exit = location, .Direction = 1};
    straight.Blocks = {{s0, 1}, {l1, 1}, {l2, 0}, {s0, 0}};
    straight.Routes = {{ss, sl2, {{sw, 0}}}, {sl2, -1, {{sw, 1}}}};
    LoopWay diverging = straight;
    diverging.Blocks = {{s0, 1}, {l2, 1}, {l1, 0}, {s0, 0}};
    // The dispatcher lays SW reversed before asking for the route to SL1, which a search with SW normal
    // meets at its back on the straight leg.
    diverging.Routes = {{ss, sl1, {{sw, 1}}, true}, {sl1, -1, {{sw, 0}}}};
    return {straight, diverging};
  }

  // The diamond loop: B0's and B1's right ends meet at the crossing line of X (code 30), across F-X-G. End
  // codes mark both right ends 16, the branch code both left ends 17, or with `oneEnd` B1's end alone (a walk
  // from B0 then turns only as it enters B1 from the diamond); reversing marks both blocks.
  std::vector<LoopWay> DiamondLoop(LoopMark mark, bool oneEnd = false) {
    const bool reverses = mark == LoopMark::ReversingBlock;
    const int a = H("A", 2, 9, 4);
    const int b0 = H("B0", 11, 18, 4, false, reverses);
    const int c = H("C", 2, 9, 7);
    const int b1 = H("B1", 11, 18, 7, false, reverses);
    const int f = H("F", 11, 17, 5);
    const int g = H("G", 20, 27, 5);
    const int x = t.Diamond("X", {19, 5}, 30);
    t.Link(a, b0);
    t.Link(c, b1);
    t.Link(f, DiamondDevice(x));
    t.Link(DiamondDevice(x), g);
    CrossData cross = store().GetCrossData(x);
    cross.Legs[2] = static_cast<int16_t>(b0);
    cross.Legs[3] = static_cast<int16_t>(b1);
    store().UpdateCrossData(x, cross);
    for (const int b : {b0, b1}) {
      BlockData data = store().GetBlockData(b);
      data.RightNeighbour = static_cast<int16_t>(DiamondDevice(x));
      store().UpdateBlockData(b, data);
      if (reverses || (b == b0 && oneEnd)) continue;
      if (mark == LoopMark::BranchCode)
        t.Paint({11, store().GetBlockData(b).LeftCellY}, 17, b);
      else
        t.Paint({18, store().GetBlockData(b).RightCellY}, 16, b);
    }
    const int sa = t.Signal(a, End::Right, "SA");
    const int sb1 = t.Signal(b1, End::Left, "SB1");
    const int sc = t.Signal(c, End::Right, "SC");
    const int sb0 = t.Signal(b0, End::Left, "SB0");
    t.Location("W1", a, End::Left);
    t.Location("W2", c, End::Left);
    blocks.insert(blocks.end(), {a, b0, b1, c, f, g});
    LoopWay in{.Entrance = "W1", .Exit = "W2", .Direction = 1};
    in.Blocks = {{a, 1}, {b0, 1}, {b1, 0}, {c, 0}};
    in.Routes = {{sa, sb1}, {sb1}};
    LoopWay back{.Entrance = "W2", .Exit = "W1", .Direction = 1};
    back.Blocks = {{c, 1}, {b1, 1}, {b0, 0}, {a, 0}};
    back.Routes = {{sc, sb0}, {sb0}};
    return {in, back};
  }

  // The territory is done: one train of `way` due at 08:01, the run going from 08:00 of a Monday.
  void Run(const LoopWay& way, int32_t length = 1000) {
    const int type = t.TrainType("Freight");
    t.Train({.Id = "L1",
             .Type = type,
             .Entrance = way.Entrance,
             .Exit = way.Exit,
             .EntranceMinutes = 481,
             .Direction = way.Direction,
             .Length = length});
    Ready();
    demo::StartRunAt(store(), 86400 + 8 * 3600);
  }

  int TrainSlot() {
    for (int slot = 0; slot < kMaxTrainStatus; ++slot) {
      const TrainStatus& train = store().TrainStatusRef(slot);
      if (train.InUse == 1 && FieldText(train.TrainId) == "L1") return slot;
    }
    return -1;
  }

  // Gives a train waiting at a signal of its way its route there. True when the dispatcher acted and the
  // engine took the request.
  bool Dispatch(const LoopWay& way, Means means, int slot = -2) {
    if (slot == -2) slot = TrainSlot();
    if (slot < 0) return false;
    const int signal = demo::SignalAtStopAhead(store(), store().TrainStatusRef(slot));
    if (signal < 0) return false;
    const auto route =
        std::find_if(way.Routes.begin(), way.Routes.end(), [signal](const LoopRoute& r) { return r.Signal == signal; });
    if (route == way.Routes.end()) {
      ADD_FAILURE() << "the train waits at signal " << signal << ", which is not on its way";
      return false;
    }
    const bool byExit = means != Means::Clicks && route->Exit >= 0;
    const bool stackedBefore =
        means == Means::Stack && stacked.count(store().TrainStatusRef(slot).TrainIndex * kMaxSignals + signal) > 0;
    if (!byExit || (route->SwitchesFirst && !stackedBefore))
      for (const auto& [index, position] : route->Switches)
        if (store().GetSwitchStatus(index).Position != position)
          engine.ThrowSwitch(SwitchDevice(index), 0, 0, demo::kSource);
    if (means == Means::EntranceExit && route->Exit >= 0) return engine.CreateRoute(signal, route->Exit) == 1;
    if (means == Means::Stack && route->Exit >= 0) {
      if (stackedBefore) return false;
      stacked.insert(store().TrainStatusRef(slot).TrainIndex * kMaxSignals + signal);
      EXPECT_EQ(engine.AddStackCommand(signal, route->Exit), 1);
      ExpectStackedAlongWay(way, slot);
      return true;
    }
    return engine.ClearSignal(SignalDevice(signal), 0, demo::kSource) == 1;
  }

  std::string BlockName(int block) {
    return device::IsBlock(block) ? FieldText(store().BlockDataRef(block).Name) : std::to_string(block);
  }

  // The stack command just stored for the train lists the blocks of its way ahead, each with the direction the
  // train will run there: the route search turned round the loop where the train will.
  void ExpectStackedAlongWay(const LoopWay& way, int slot) {
    const int head = store().TrainStatusRef(slot).HeadBlock;
    const StackData* command = nullptr;
    for (int i = 0; i < kMaxStack && store().StackDataRef(i).InUse == 1; ++i)
      if (store().StackDataRef(i).Devices[0] == head) command = &store().StackDataRef(i);
    ASSERT_NE(command, nullptr) << "no stack command from block " << BlockName(head);
    int at = IndexFrom(way, head, 0);
    for (int i = 1; i < kStackRouteDevices - 1 && command->Devices[i] != -1; ++i) {
      const int device = command->Devices[i];
      if (!device::IsBlock(device)) continue;
      const std::string name = BlockName(device);
      at = IndexFrom(way, device, at + 1);
      ASSERT_GE(at, 0) << "the stacked route lists block " << name << " off the train's way";
      EXPECT_EQ(command->Directions[i], way.Blocks[at].Direction) << "stacked direction in block " << name;
    }
  }

  // Where the train stands on its way, as far as it has come.
  struct Progress {
    int Head;
    int Rear;
  };

  static int IndexFrom(const LoopWay& way, int block, int from) {
    for (size_t i = std::max(from, 0); i < way.Blocks.size(); ++i)
      if (way.Blocks[i].Block == block) return static_cast<int>(i);
    return -1;
  }

  // After a tick: the head runs the way in its direction; the rear stands in the head block or one the head
  // has passed; the blocks from the rear to the head, and no others, are occupied in the direction the train
  // runs there and hold the train; the blocks behind it are free.
  void CheckTrain(const LoopWay& way, Progress& progress) {
    const int slot = TrainSlot();
    ASSERT_GE(slot, 0);
    const TrainStatus& train = store().TrainStatusRef(slot);
    if (!demo::OnTerritory(train) && train.State != TrainState::Leaving) return;
    const int size = static_cast<int>(way.Blocks.size());
    int head = size;  // the head has left the territory
    if (train.HeadBlock >= 0) {
      head = IndexFrom(way, train.HeadBlock, progress.Head);
      ASSERT_GE(head, 0) << "the head is in block " << BlockName(train.HeadBlock) << ", off its way or back on it";
      ASSERT_EQ(train.HeadDirection, way.Blocks[head].Direction)
          << "head direction in block " << BlockName(train.HeadBlock);
      progress.Head = head;
    }
    // A train still coming on has no rear block yet.
    const int rear = train.RearBlock == -1 && progress.Rear == 0 ? 0 : IndexFrom(way, train.RearBlock, progress.Rear);
    ASSERT_GE(rear, 0) << "the rear is in block " << BlockName(train.RearBlock) << ", which the head has not passed";
    ASSERT_LE(rear, head) << "the rear is ahead of the head";
    if (train.RearBlock != -1) {
      EXPECT_EQ(train.RearDirection, way.Blocks[rear].Direction)
          << "rear direction in block " << BlockName(train.RearBlock);
    }
    progress.Rear = rear;
    for (const int block : blocks) {
      int standing = -1;
      bool behind = false;
      for (int i = 0; i < size; ++i) {
        if (way.Blocks[i].Block != block) continue;
        if (i >= rear && i <= head) standing = i;
        if (i < rear) behind = true;
      }
      const BlockStatus& status = store().BlockStatusRef(block);
      const bool held = movement::FindSlot(status, slot) >= 0;
      const std::string name = FieldText(store().BlockDataRef(block).Name);
      if (standing >= 0) {
        EXPECT_EQ(+status.Occupancy, occupancy::Occupied(way.Blocks[standing].Direction)) << name;
        if (store().BlockDataRef(block).PassThrough != 1) {
          EXPECT_TRUE(held) << name << " holds the train";
        }
        continue;
      }
      EXPECT_NE(+status.Occupancy, occupancy::kOccupiedLeft) << name;
      EXPECT_NE(+status.Occupancy, occupancy::kOccupiedRight) << name;
      EXPECT_FALSE(held) << name << " holds the train";
      if (behind && IndexFrom(way, block, rear) < 0) {
        EXPECT_EQ(+status.Occupancy, occupancy::kFree) << name << " behind";
      }
    }
  }

  // Ticks until the train has gone (or six hours), checking it after every tick.
  bool RunThrough(const LoopWay& way, Means means) {
    Progress progress{0, 0};
    for (int tick = 0; tick < 6 * 360; ++tick) {
      Dispatch(way, means);
      engine.Tick();
      CheckTrain(way, progress);
      if (testing::Test::HasFailure()) return false;
      const int slot = TrainSlot();
      if (slot >= 0 && store().TrainStatusRef(slot).State == TrainState::Gone) break;
    }
    const int slot = TrainSlot();
    EXPECT_GE(slot, 0);
    if (slot < 0) return false;
    EXPECT_EQ(store().TrainStatusRef(slot).State, TrainState::Gone) << "the train has not left";
    for (const int block : blocks) EXPECT_EQ(+store().BlockStatusRef(block).Occupancy, occupancy::kFree);
    return !testing::Test::HasFailure();
  }

  std::vector<int> blocks;  // every block of the territory
  int sw = -1;
  std::set<int> stacked;
};
