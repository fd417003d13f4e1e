// What the display routines ask the layout window to repaint.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/store_fixture.h"

namespace {

using Rect = FakeShellService::Rect;
using Pixels = FakeDisplayService::Rect;

class DisplayTest : public StoreFixture {
 protected:
  DisplayTest() {
    // Block 3 runs from (10,20) to (13,21), turning down at x 12:
    //   row 20:  = = 9
    //   row 21:        7
    store().UpdateGridTrack(10, 20, 1);
    store().UpdateGridTrack(11, 20, 1);
    store().UpdateGridTrack(12, 20, 9);
    store().UpdateGridTrack(13, 21, 7);
    BlockData block{};
    block.InUse = 1;
    block.LeftCellX = 10;
    block.LeftCellY = 20;
    block.RightCellX = 13;
    block.RightCellY = 21;
    store().UpdateBlockData(3, block);

    SwitchData sw{};
    sw.CellX = 30;
    sw.CellY = 5;
    store().UpdateSwitchData(1, sw);
    SignalData signal{};
    signal.CellX = 40;
    signal.CellY = 6;
    signal.TrackCode = 20;
    store().UpdateSignalData(2, signal);
    signal.TrackCode = 21;
    store().UpdateSignalData(3, signal);
    CrossData cross{};
    cross.CellX = 50;
    cross.CellY = 7;
    store().UpdateCrossData(4, cross);
  }
};

TEST_F(DisplayTest, InvalidatedAreaOfEachDeviceKind) {
  struct Case {
    int device;
    int lines;
    std::vector<Rect> expected;
  };
  const Case cases[] = {
      // A block's cells of one row as one area; more label lines make it taller.
      {3, 1, {{10, 19, 48, 30}, {13, 20, 16, 30}}},
      {3, 3, {{10, 19, 48, 52}, {13, 20, 16, 52}}},
      {2001, 1, {{30, 5, 18, 18}}},
      {3002, 1, {{38, 6, 64, 18}}},
      {4004, 1, {{49, 7, 48, 18}}},
      {5000, 1, {}},
      {-1, 1, {}},
  };
  for (const Case& c : cases) {
    shell.Invalidated.clear();
    store().InvalidateDevice(c.device, 0, c.lines);
    EXPECT_EQ(shell.Invalidated, c.expected) << c.device << " lines " << c.lines;
  }
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(DisplayTest, BrokenTrackEndsTheBlockWalk) {
  store().UpdateGridTrack(12, 20, 0);  // a gap before the right end
  store().InvalidateDevice(3);
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{{10, 19, 32, 30}}));
  store().UpdateGridTrack(12, 20, 1);
  store().UpdateGridTrack(13, 20, 1);  // track runs on past the end cell without reaching it
  store().UpdateGridTrack(14, 20, 1);
  shell.Invalidated.clear();
  store().InvalidateDevice(3);
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{{10, 19, 80, 30}}));  // stops at the empty cell beyond (14,20)
}

// A block's cells are walked once and kept: a change to the grids or to the block's ends is seen by the next
// repaint all the same.
TEST_F(DisplayTest, TheCellsKeptForARepaintFollowTheLayout) {
  store().InvalidateDevice(3);
  ASSERT_EQ(shell.Invalidated, (std::vector<Rect>{{10, 19, 48, 30}, {13, 20, 16, 30}}));

  // Track beyond the right end that carries the block.
  store().UpdateGridTrack(14, 21, 1);
  store().UpdateGridDevice(14, 21, 3);
  shell.Invalidated.clear();
  store().InvalidateDevice(3);
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{{10, 19, 48, 30}, {13, 20, 32, 30}}));

  // The block ends sooner.
  BlockData block = store().GetBlockData(3);
  block.RightCellX = 11;
  block.RightCellY = 20;
  store().UpdateBlockData(3, block);
  shell.Invalidated.clear();
  store().InvalidateDevice(3);
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{{10, 19, 32, 30}}));

  // A grid written in place, as a track file's reader writes it, with the change told.
  store().GridDevice[12 * kGridRows + 20] = 3;
  store().ForgetDeviceCells();
  shell.Invalidated.clear();
  store().InvalidateDevice(3);
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{{10, 19, 48, 30}}));

  // Track beyond the left end on the block's row that carries the block, walked leftwards first: the row's
  // area starts at its leftmost cell.
  for (const int x : {8, 9}) {
    store().UpdateGridTrack(x, 20, 1);
    store().UpdateGridDevice(x, 20, 3);
  }
  shell.Invalidated.clear();
  store().InvalidateDevice(3);
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{{8, 19, 80, 30}}));
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(DisplayTest, DrawDevicePaintsEveryCellInTheBackground) {
  display.Scroll = {1, 0};  // 32 pixels scrolled right
  store().DrawDevice(2001);
  ASSERT_EQ(display.Filled.size(), 1u);
  EXPECT_EQ(display.Filled[0], (Pixels{30 * 16 - 32, 5 * 16 - 2, 31 * 16 - 32, 6 * 16}));
  EXPECT_EQ(display.FillColours[0], 0xFFFFFFu);

  OptionData options{};
  options.ClassicDisplay = 1;
  store().UpdateOptionData(options);
  store().ZoomDivisor = 2;
  display.Filled.clear();
  store().DrawDevice(3);
  ASSERT_EQ(display.Filled.size(), 4u);
  EXPECT_EQ(display.Filled[3], (Pixels{13 * 8 - 32, 21 * 8 - 2, 14 * 8 - 32, 22 * 8}));
  EXPECT_EQ(display.FillColours[3], 0x000000u);
}

TEST_F(DisplayTest, PaintSignalClearsTheCellBesideIt) {
  display.Scroll = {0, 1};
  store().PaintSignal(2);  // faces right: the cell to its right
  store().PaintSignal(3);  // code 21: the cell to its left
  store().ZoomDivisor = 2;
  store().PaintSignal(2);
  EXPECT_EQ(display.Filled, (std::vector<Pixels>{{656, 64, 672, 79}, {624, 64, 640, 79}, {328, 16, 336, 23}}));
  store().PaintSignal(1000);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text.rfind("Signal index error - PaintSignal", 0), 0u);
}

TEST_F(DisplayTest, DrawBlockClearsTheTrainLabelStrips) {
  BlockStatus status{};
  status.InUse = 1;
  status.RightLabelX = 11;
  status.RightLabelY = 19;
  store().UpdateBlockStatus(3, status, 0, 1);
  display.Scroll = {1, 1};
  const int centre = 11 * 16 - 16 - 32;
  const int row = 19 * 16 - 32;
  const Pixels above{centre - 31, row - 9, centre + 31, row};

  store().DrawBlock(3, 1);
  EXPECT_EQ(display.Filled, std::vector<Pixels>{above});
  EXPECT_EQ(display.Invalidated, std::vector<Pixels>{above});

  display.Filled.clear();
  display.Invalidated.clear();
  store().DrawBlock(3, 2);
  const Pixels below{centre - 31, row + 15, centre + 31, row + 34};
  EXPECT_EQ(display.Filled, (std::vector<Pixels>{above, below}));
  EXPECT_EQ(display.Invalidated, (std::vector<Pixels>{above, below}));

  // A pass-through block has no labels below the track; zoomed out, nothing is drawn.
  BlockData data = store().GetBlockData(3);
  data.PassThrough = 1;
  store().UpdateBlockData(3, data);
  display.Filled.clear();
  store().DrawBlock(3, 2);
  EXPECT_EQ(display.Filled, std::vector<Pixels>{above});
  store().ZoomDivisor = 2;
  display.Filled.clear();
  display.Invalidated.clear();
  store().DrawBlock(3, 2);
  EXPECT_TRUE(display.Filled.empty());
  EXPECT_TRUE(display.Invalidated.empty());
}

TEST_F(DisplayTest, RefreshCursorPostsAMoveWhereThePointerIs) {
  display.Cursor = {123, 45};
  store().RefreshCursor();
  ASSERT_EQ(display.MouseMoves.size(), 1u);
  EXPECT_EQ(display.MouseMoves[0].X, 123);
  EXPECT_EQ(display.MouseMoves[0].Y, 45);
}

// Under a batch (the tick's) a device asked for again and again is repainted once, at the batch's end, over
// the widest area asked for; a message, which lets the window paint, repaints what was asked before it.
TEST_F(DisplayTest, ABatchRepaintsEachDeviceOnceOverAllItWasAskedFor) {
  const std::vector<Rect> block3Lines3 = {{10, 19, 48, 52}, {13, 20, 16, 52}};
  const Rect switch1{30, 5, 18, 18};
  {
    const Corvane3Data::RepaintBatch batch(store());
    {
      const Corvane3Data::RepaintBatch inner(store());
      store().InvalidateDevice(3, 0, 1);
      store().InvalidateDevice(2001, 1, 1);
      store().InvalidateDevice(3, 0, 3);
      store().InvalidateDevice(3, 1, 2);
      store().InvalidateDevice(5000, 0, 1);
      store().InvalidateDevice(-1, 0, 1);
    }
    EXPECT_TRUE(shell.Invalidated.empty()) << "repainted before the outer batch ended";
  }
  std::vector<Rect> expected = block3Lines3;
  expected.push_back(switch1);
  EXPECT_EQ(shell.Invalidated, expected);

  // Label strips cleared under a batch: once, the tallest asked for (lines other than 1 clear a second strip).
  BlockStatus status = store().GetBlockStatus(3);
  status.InUse = 1;
  status.RightLabelX = 11;
  status.RightLabelY = 19;
  store().UpdateBlockStatus(3, status, 0, 1);
  const int centre = 11 * 16 - 16;
  const int row = 19 * 16;
  const Pixels above{centre - 31, row - 9, centre + 31, row};
  const Pixels belowOf3{centre - 31, row + 15, centre + 31, row + 44};
  const Pixels belowOf0{centre - 31, row + 15, centre + 31, row + 24};
  struct Case {
    std::vector<int> lines;
    std::vector<Pixels> expected;
  };
  const Case cases[] = {{{1, 1}, {above}}, {{1, 3, 2, 1}, {above, belowOf3}}, {{1, 0}, {above, belowOf0}}};
  for (const Case& c : cases) {
    display.Filled.clear();
    display.Invalidated.clear();
    {
      const Corvane3Data::RepaintBatch batch(store());
      for (const int lines : c.lines) store().DrawBlock(3, lines);
      EXPECT_TRUE(display.Filled.empty());
    }
    EXPECT_EQ(display.Filled, c.expected) << c.lines.size() << " asks";
    EXPECT_EQ(display.Invalidated, c.expected) << c.lines.size() << " asks";
  }

  // Noted afresh by the next batch; a message repaints what came before it.
  shell.Invalidated.clear();
  {
    const Corvane3Data::RepaintBatch batch(store());
    store().InvalidateDevice(2001, 0, 1);
    store().ShowMessage("A notice", MessageIcon::Information);
    EXPECT_EQ(shell.Invalidated, std::vector<Rect>{switch1});
    store().InvalidateDevice(2001, 0, 1);
  }
  EXPECT_EQ(shell.Invalidated, (std::vector<Rect>{switch1, switch1}));
  ASSERT_EQ(messages.Calls.size(), 1u);
}

// A hold begun under a batch: an ask for what the batch noted before it is an ask under the hold all the same,
// and the whole layout is repainted at the hold's end.
TEST_F(DisplayTest, AnAskUnderAHoldForWhatTheBatchNotedRepaintsTheLayout) {
  BlockStatus status = store().GetBlockStatus(3);
  status.InUse = 1;
  store().UpdateBlockStatus(3, status, 0, 1);
  struct Case {
    std::function<void()> ask;
    size_t areas;  // what the batch's end repaints
  };
  const Case cases[] = {{[&] { store().InvalidateDevice(3, 0, 1); }, 2}, {[&] { store().DrawBlock(3, 1); }, 1}};
  for (const auto& [ask, areas] : cases) {
    shell.LayoutInvalidations.clear();
    shell.Invalidated.clear();
    display.Invalidated.clear();
    {
      const Corvane3Data::RepaintBatch batch(store());
      ask();
      {
        const Corvane3Data::RepaintHold hold(store());
        ask();
      }
      EXPECT_EQ(shell.LayoutInvalidations, std::vector<bool>{true});
      ask();
    }
    // Noted before the hold, repainted once at the batch's end.
    EXPECT_EQ(shell.Invalidated.size() + display.Invalidated.size(), areas);
  }
}

}  // namespace
