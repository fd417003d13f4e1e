// The layout as the program shows it on the demonstration territory, grabbed from its window: changes made
// while the view is elsewhere show when the view comes back, a train shows with its ID whatever piece its
// block ends on and clear of every signal, a switch's diverging diagonal shows only a route that takes it,
// and a block that refused a route flashes until the next click, on paper always drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "resources/layout_popup_ids.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_window.h"
#include "shell/display_pictures.h"
#include "shell/layout_painter.h"
#include "shell/layout_printout.h"
#include "shell/layout_view.h"
#include "shell/picture_art.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"
#include "store/track_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/image_difference.h"
#include "tests/support/fake_services.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

class LayoutDisplayTest : public ::testing::Test {
 protected:
  LayoutDisplayTest() {
    app_ = StartShownProgram(folder_, &messages);
    territory::BuildDemonstrationTerritory(store());
    store().InitSimulationStatus();
    store().Run.Loading = 0;
    layout().PaintsToSkip = 0;
    layout().ComputeLayoutExtent();
    layout().RepaintLayout();
    for (int i = 0; i < kMaxBlocks; ++i) {
      const BlockData& data = store().BlockDataRef(i);
      if (data.InUse != 0) blocks_[FieldText(data.Name)] = i;
    }
  }

  Corvane3Data& store() { return *TheStore; }
  TCorvane3Window& layout() { return *app_->LayoutWindow(); }
  int Block(const std::string& name) { return blocks_.at(name); }

  void ScrollTo(int x, int y) {
    layout().horizontalScrollBar()->setValue(x);
    layout().verticalScrollBar()->setValue(y);
    QCoreApplication::processEvents();
  }

  // What the window shows: its viewport painted as the program paints it.
  QImage Shown() { return layout().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The same part of the layout painted whole from the store, as a repaint of everything would show it.
  QImage Painted() {
    const layout::View view = layout().CurrentView();
    const QPoint origin(view.ScrollX * layout::kScrollUnit, view.ScrollY * layout::kScrollUnit);
    QImage image(layout().viewport()->size(), QImage::Format_RGB32);
    image.fill(layout().BackgroundColour());
    QPainter painter(&image);
    painter.translate(-origin);
    LayoutPainter(store(), *app_->Pictures()).Paint(painter, QRect(origin, image.size()), layout().PaintState());
    return image;
  }

  // A standing train in slot 0 alone in the block, which it occupies moving right (3) or left (4).
  void PutTrain(int block, int occupancy, const char* id) {
    TrainStatus train = store().GetTrainStatus(0);
    train.InUse = 1;
    train.TrainIndex = -1;
    SetFieldText(train.TrainId, id);
    train.Type = 0;
    train.HeadBlock = train.RearBlock = static_cast<int16_t>(block);
    train.HeadDirection = occupancy == 3 ? 1 : 0;
    train.Speed = 0;
    store().UpdateTrainStatus(0, train, 1);
    BlockStatus status = store().GetBlockStatus(block);
    status.Occupancy = static_cast<int16_t>(occupancy);
    status.Trains[0] = 0;
    store().UpdateBlockStatus(block, status, 1);
  }

  // A press and release of the button at the middle of a cell, as the dispatcher clicks.
  void Click(Qt::MouseButton button, int column, int row) {
    layout().ScrollCellIntoView(column, row);
    QCoreApplication::processEvents();
    const layout::View view = layout().CurrentView();
    const layout::Point corner = view.CellToWindow(column, row);
    const QPointF at(corner.X + view.CellSize() / 2, corner.Y + view.CellSize() / 2);
    ClickWidget(layout().viewport(), button, at);
  }

  // The first switch the dispatcher throws from the panel (not by hand), -1 when none.
  int FirstPoweredSwitch() {
    for (int i = 0; i < kMaxSwitches; ++i) {
      const SwitchData data = store().GetSwitchData(i);
      if (data.InUse != 0 && data.HandThrown == 0) return i;
    }
    return -1;
  }

  int SignalNamed(const std::string& name) {
    for (int s = 0; s < kMaxSignals; ++s) {
      const SignalData& data = store().SignalDataRef(s);
      if (data.InUse != 0 && FieldText(data.Name) == name) return s;
    }
    return -1;
  }

  // Page 1 of the layout printout as the printer gets it.
  QImage PrintedPage() {
    LayoutPainter painter(store(), *app_->Pictures());
    TTPrintLayout printout(store(), painter, layout().PaintState());
    QImage paper(800, 1000, QImage::Format_RGB32);
    QPainter dc(&paper);
    printout.SetPrintParams(dc, paper.size());
    return printout.PageImage(1, false);
  }

  // Pixels of the ID's red ink in a window rectangle (blended with the ground at the glyphs' edges).
  static int RedInk(const QImage& image, QRect r) {
    r = r.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = image.pixel(x, y);
        n += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
      }
    return n;
  }

  // Pixels of exactly this colour in a window rectangle.
  static int Pixels(const QImage& image, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) == colour;
    return n;
  }

  // A layout rectangle (zoom 1 pixels) where the window shows it.
  QRect InWindow(const QRect& r) {
    const layout::Point origin = layout().CurrentView().CellToWindow(0, 0);
    return r.translated(origin.X, origin.Y);
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
  std::map<std::string, int> blocks_;
};

// With the view at the east end, a train enters at the west end and a signal there clears: the kept
// layout image learns of both, so that scrolling back shows them as a repaint of everything would.
TEST_F(LayoutDisplayTest, AChangeMadeWhileScrolledAwayShowsWhenScrolledBack) {
  const QImage before = Shown();
  ASSERT_TRUE(before == Painted()) << FirstDifference(before, Painted());
  for (const int zoom : {1, 2}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    if (store().ZoomDivisor != zoom) layout().CmToggleZoom();
    ScrollTo(0, 0);
    const QImage west = Shown();
    const int east = layout().horizontalScrollBar()->maximum();
    ASSERT_GT(east * layout::kScrollUnit, 24 * layout::kCellPixels / zoom) << "the west end must go out of view";
    ScrollTo(east, 0);
    const QImage away = Shown();
    EXPECT_TRUE(away == Painted()) << FirstDifference(away, Painted());

    // Track 2's first block, where trains from W2 come in, and the signal at its far end.
    const int block = Block("2T01");
    PutTrain(block, zoom == 1 ? 3 : 4, "101");
    const int signal = store().GetBlockData(block).RightSignal;
    ASSERT_GE(signal, 0);
    SignalStatus aspect = store().GetSignalStatus(signal);
    aspect.Aspect = zoom == 1 ? 1 : 5;
    store().UpdateSignalStatus(signal, aspect);
    store().InvalidateDevice(3000 + signal, 1, 1);  // as the engine asks after a signal's change
    EXPECT_TRUE(Shown() == away) << "nothing in view changed";

    ScrollTo(0, 0);
    const QImage back = Shown();
    EXPECT_FALSE(back == west) << "the change must show for the comparison to prove anything";
    EXPECT_TRUE(back == Painted()) << FirstDifference(back, Painted());
  }
}

// Train 101 stands in the W2 block (2T01); a click on 2T02L, whose route runs into it, and a Fleet of that
// signal from its menu are both refused. The block flashes under the 500 ms step: dark on odd phases, drawn
// in its true state (its red track and the train) on even ones; the printed layout shows it whatever the
// phase. The next click ends the flash: the block stays drawn as a repaint of everything draws it.
TEST_F(LayoutDisplayTest, ARefusingBlockFlashesUntilTheNextClickAndIsAlwaysPrinted) {
  const int block = Block("2T01");
  const int signal = SignalNamed("2T02L");
  ASSERT_GE(signal, 0);
  const SignalData at = store().GetSignalData(signal);
  PutTrain(block, 3, "101");
  layout().RepaintLayout();
  const BlockData data = store().GetBlockData(block);
  // Cell from one block end to the other, and a cell with no device to click on to end the flash.
  const QRect cells(data.LeftCellX * 16, data.LeftCellY * 16, (data.RightCellX - data.LeftCellX + 1) * 16, 16);
  ASSERT_EQ(store().GetGridDevice(2, data.LeftCellY + 2), -1);

  const auto blink = [&] {
    layout().EvTimer(res::TIMER_DISPLAY);
    QCoreApplication::processEvents();
  };
  const auto refuse = [&](bool fleet) {
    messages.Calls.clear();
    if (fleet) {
      Click(Qt::RightButton, at.CellX, at.CellY);
      QMenu* menu = layout().PopupMenu.data();
      ASSERT_NE(menu, nullptr);
      QAction* action = menu->findChild<QAction*>(QString::number(res::CM_FLEET));
      ASSERT_NE(action, nullptr);
      action->trigger();
      menu->close();
      QCoreApplication::processEvents();
    } else {
      Click(Qt::LeftButton, at.CellX, at.CellY);
    }
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, "Route will not clear because the next block is occupied.");
    EXPECT_EQ(store().Run.SelectedDevice, block);
  };

  for (const bool fleet : {false, true}) {
    SCOPED_TRACE(fleet ? "refused Fleet" : "refused click");
    layout().ScrollCellIntoView(data.LeftCellX, data.LeftCellY);
    QCoreApplication::processEvents();
    const QImage drawn = Shown();
    const QRect blockInWindow = InWindow(cells);
    ASSERT_GT(Pixels(drawn, blockInWindow, art::kRed), 50) << "the occupied block's track";
    const QImage printed = PrintedPage();
    ASSERT_GT(Pixels(printed, cells, art::kRed), 50);

    ASSERT_NO_FATAL_FAILURE(refuse(fleet));
    layout().ScrollCellIntoView(data.LeftCellX, data.LeftCellY);
    QCoreApplication::processEvents();
    bool dark = false, lit = false;
    for (int step = 0; step < 4; ++step) {
      blink();
      const QImage shown = Shown();
      EXPECT_TRUE(shown == Painted()) << FirstDifference(shown, Painted());
      if ((store().Run.BlinkCounter & 1) != 0) {
        dark = true;
        // The train is drawn: only its track goes.
        EXPECT_LT(Pixels(shown, blockInWindow, art::kRed), Pixels(drawn, blockInWindow, art::kRed) - 50)
            << "the dark phase hides the block's track";
      } else {
        lit = true;
        EXPECT_TRUE(shown.copy(blockInWindow) == drawn.copy(blockInWindow)) << "the lit phase shows it";
      }
      EXPECT_TRUE(PrintedPage() == printed) << "paper shows the block as it stands";
    }
    EXPECT_TRUE(dark && lit);

    // In the dark phase, the next click (on no device) ends the flash.
    if ((store().Run.BlinkCounter & 1) == 0) blink();
    Click(Qt::LeftButton, 2, data.LeftCellY + 2);
    EXPECT_EQ(store().Run.SelectedDevice, -1);
    EXPECT_EQ(store().GetNoPaintStatus(block), 0);
    layout().ScrollCellIntoView(data.LeftCellX, data.LeftCellY);
    QCoreApplication::processEvents();
    for (int step = 0; step < 2; ++step) {
      blink();
      const QImage shown = Shown();
      EXPECT_TRUE(shown == Painted()) << FirstDifference(shown, Painted());
      EXPECT_TRUE(shown.copy(blockInWindow) == drawn.copy(blockInWindow)) << "drawn in its true state";
    }
    EXPECT_TRUE(PrintedPage() == printed);
  }
}

// A block may end on the piece a switch's diagonal joins (the passing siding at both ends): a train there is
// drawn over its end cell and the one beside it, with its ID above, as on plain track.
TEST_F(LayoutDisplayTest, ATrainInABlockEndingOnATurnoutPieceIsDrawnWithItsId) {
  struct Case {
    const char* Block;
    int Occupancy;
    bool OnTurnout;
  };
  const Case cases[] = {{"BR2", 3, false}, {"AS", 3, true}, {"AS", 4, true}, {"1T05", 4, false}};
  store().TrainTypeIcons[0] = {0, 1, 2};  // the internal pictures of the first type
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Block) + " occupied " + std::to_string(c.Occupancy));
    store().InitSimulationStatus();
    layout().RepaintLayout();
    const int block = Block(c.Block);
    PutTrain(block, c.Occupancy, "501");
    const BlockStatus& status = store().BlockStatusRef(block);
    const int column = c.Occupancy == 3 ? status.RightLabelX - 1 : status.LeftLabelX;
    const int row = c.Occupancy == 3 ? status.RightLabelY : status.LeftLabelY;
    const int end = store().GetGridTrack(c.Occupancy == 3 ? status.RightLabelX : status.LeftLabelX, row);
    EXPECT_EQ(track::IsStraight(end), !c.OnTurnout) << "the end cell's piece";
    layout().ScrollCellIntoView(column, row);
    QCoreApplication::processEvents();

    const QImage shown = Shown();
    const layout::Point at = layout().CurrentView().CellToWindow(column, row);
    const QImage& icon = app_->Pictures()->TrainIconBitmap[store().TrainTypeIcons[0][c.Occupancy == 3 ? 1 : 0]];
    EXPECT_EQ(shown.copy(at.X, at.Y, 32, 16), icon.scaled(32, 16).convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(RedInk(shown, QRect(at.X - 16, at.Y - 9, 64, 9)), 20) << "the standing train's ID, red, above it";
    EXPECT_TRUE(shown == Painted()) << FirstDifference(shown, Painted());
  }
}

// The IDs of a block's trains are drawn in the row above its track, so its signals stand below it. For each
// end of every block of the dispatcher's track (the end a train's ID is drawn at), the rectangle of a
// seven-character ID, the longest shown, which covers every shorter one's, meets no signal's head and no
// fleet mark; in the window, the ID is there and every signal head and fleet mark in view is as it was.
TEST_F(LayoutDisplayTest, NoTrainIdCoversASignalHeadOrItsFleetMark) {
  struct Mark {
    std::string Name;
    QRect Head, Fleet;
  };
  std::vector<Mark> marks;
  for (int s = 0; s < store().GetCountData().Words[kCountSignals]; ++s) {
    const SignalData data = store().GetSignalData(s);
    if (data.InUse == 0) continue;
    SignalStatus status = store().GetSignalStatus(s);
    status.Fleet = 1;
    store().UpdateSignalStatus(s, status);
    const QRect head(data.CellX * 16, data.CellY * 16, 16, 16);
    const int fleetX = data.TrackCode == track::kSignalRight ? head.left() + 16 : head.left() - 10;
    marks.push_back({FieldText(data.Name), head, QRect(fleetX, head.top(), 10, 16)});
  }
  ASSERT_GE(marks.size(), 50u);
  layout().RepaintLayout();

  int ends = 0;
  for (const auto& [name, block] : blocks_) {
    const BlockData data = store().GetBlockData(block);
    if (data.LeftCellY != data.RightCellY) continue;  // the crossing railway's line, down its column
    for (const int occupancy : {3, 4}) {
      SCOPED_TRACE(name + (occupancy == 3 ? " moving right" : " moving left"));
      // The train is drawn from the cell left of the right end, or from the left end.
      const int column = occupancy == 3 ? data.RightCellX - 1 : data.LeftCellX;
      const int row = data.LeftCellY;
      const QRect id(column * 16 + 1 - (occupancy == 3 ? 18 : 0), row * 16 - 9, 6 * 7 + 6 - 1, 9);
      for (const Mark& mark : marks) {
        EXPECT_FALSE(id.intersects(mark.Head)) << mark.Name << "'s head";
        EXPECT_FALSE(id.intersects(mark.Fleet)) << mark.Name << "'s fleet mark";
      }

      layout().ScrollCellIntoView(column, row);
      QCoreApplication::processEvents();
      const QImage before = Shown();
      const BlockStatus idle = store().GetBlockStatus(block);
      PutTrain(block, occupancy, "3@21957");
      const QImage after = Shown();
      EXPECT_GT(RedInk(after, InWindow(id)) - RedInk(before, InWindow(id)), 20) << "the ID, where it is drawn";
      for (const Mark& mark : marks) {
        for (const QRect& r : {mark.Head, mark.Fleet}) {
          const QRect shown = InWindow(r).intersected(after.rect());
          if (shown.isEmpty()) continue;
          EXPECT_TRUE(after.copy(shown) == before.copy(shown)) << mark.Name;
        }
      }
      store().UpdateBlockStatus(block, idle, 1);
      ++ends;
    }
  }
  EXPECT_GE(ends, 60);
}

// A switch's diverging diagonal shows a route only when the route takes it: with the switch lying normal and
// a route cleared straight through it the diagonal keeps the track's colour; reversed, with the route
// cleared over its diverging side, the diagonal is green. Every switch of the demonstration, the halves of
// its crossovers too, with routes the engine clears from a signal; the window shows what a paint of the
// whole layout shows.
TEST_F(LayoutDisplayTest, ASwitchsDivergingDiagonalShowsOnlyARouteThatTakesIt) {
  Engine& engine = layout().TheEngine();
  const int switches = store().GetCountData().Words[kCountSwitches];
  ASSERT_EQ(switches, 9);
  for (int i = 0; i < switches; ++i) {
    const SwitchData sw = store().GetSwitchData(i);
    // The route comes into the switch on the straight track across from its diverging side: for a switch
    // that diverges to the right, from the first block with signals back along its left straight leg, moving
    // right.
    const bool right = track::DivergesRight(sw.TrackCode);
    int entry = device::SwitchNumber(i);
    while (device::IsSwitch(entry) || (device::IsBlock(entry) && store().GetBlockData(entry).PassThrough == 1)) {
      if (device::IsSwitch(entry)) {
        entry = store().GetSwitchData(device::SwitchIndex(entry)).Legs[right ? 1 : 3];
      } else {
        entry = right ? store().GetBlockData(entry).LeftNeighbour : store().GetBlockData(entry).RightNeighbour;
      }
    }
    ASSERT_TRUE(device::IsBlock(entry)) << FieldText(sw.Name);
    const int signal = right ? store().GetBlockData(entry).RightSignal : store().GetBlockData(entry).LeftSignal;
    ASSERT_GE(signal, 0) << FieldText(sw.Name);
    // The diagonal: from the switch cell to the next switch or block end.
    const int dx = right ? 1 : -1,
              dy = sw.TrackCode == track::kSwitchUpRight || sw.TrackCode == track::kSwitchUpLeft ? -1 : 1;
    std::vector<QPoint> diagonal;
    for (int x = sw.CellX + dx, y = sw.CellY + dy;; x += dx, y += dy) {
      const int code = store().GetGridTrack(x, y);
      if (code != track::kDiagonalRising && code != track::kDiagonalFalling) break;
      diagonal.emplace_back(x, y);
    }
    ASSERT_GE(diagonal.size(), 2u) << FieldText(sw.Name);

    for (const int position : {0, 1}) {
      SCOPED_TRACE(FieldText(sw.Name) + (position == 0 ? " normal" : " reversed"));
      store().InitSimulationStatus();
      layout().RepaintLayout();
      layout().ScrollCellIntoView(sw.CellX, sw.CellY);
      QCoreApplication::processEvents();
      // Shown before the throw and the route: their changes reach the window through the cells they repaint.
      Shown();
      if (store().GetSwitchStatus(i).Position != position) {
        ASSERT_EQ(engine.ThrowSwitch(device::SwitchNumber(i), 1, 0, 1), 1);
      }
      ASSERT_EQ(engine.ClearSignal(device::SignalNumber(signal), 0, 1), 1);
      ASSERT_TRUE(occupancy::IsCleared(store().GetSwitchStatus(i).Occupancy)) << "the route runs over the switch";
      const QImage shown = Shown();
      for (const QPoint& cell : diagonal) {
        const QRect r = InWindow(QRect(cell.x() * 16, cell.y() * 16, 16, 16));
        const int green = Pixels(shown, r, art::kBrightGreen), track = Pixels(shown, r, art::kBlack);
        if (position == 0) {
          EXPECT_EQ(green, 0) << cell.x() << "," << cell.y();
          EXPECT_GT(track, 10) << cell.x() << "," << cell.y();
        } else {
          EXPECT_GT(green, 10) << cell.x() << "," << cell.y();
          EXPECT_EQ(track, 0) << cell.x() << "," << cell.y();
        }
      }
      EXPECT_TRUE(shown == Painted()) << FirstDifference(shown, Painted());
      // The route cancelled, a stacked route's mark left on the switch (as the stack marks it) and the switch
      // thrown back: the diagonal is plain track again.
      ASSERT_EQ(engine.ClearSignal(device::SignalNumber(signal), 0, 1), 1);
      if (position == 1) {
        SwitchStatus marked = store().GetSwitchStatus(i);
        marked.StackMark = 1;
        store().UpdateSwitchStatus(i, marked);
        store().InvalidateDevice(device::SwitchNumber(i), 0, 1);
        Shown();
        ASSERT_EQ(engine.ThrowSwitch(device::SwitchNumber(i), 1, 0, 1), 1);
      }
      const QImage after = Shown();
      for (const QPoint& cell : diagonal) {
        const QRect r = InWindow(QRect(cell.x() * 16, cell.y() * 16, 16, 16));
        EXPECT_EQ(Pixels(after, r, art::kBrightGreen), 0) << cell.x() << "," << cell.y();
      }
      EXPECT_TRUE(after == Painted()) << FirstDifference(after, Painted());
    }
  }
}

// A click that fails the device shows the failure at once, behind the message that tells it: the switch's
// fill turns cyan, the signal's stop head blue, with nothing else repainting the cell.
TEST_F(LayoutDisplayTest, ADeviceThatFailsOnAClickShowsItsFailureAtOnce) {
  RandomData random = store().GetRandomData();
  random.SwitchFailuresPer1000 = 1000;  // every throw and every clear fails
  random.SignalFailuresPer1000 = 1000;
  store().UpdateRandomData(random);
  const int sw = FirstPoweredSwitch();
  ASSERT_GE(sw, 0);
  const int signal = SignalNamed("2T02L");
  ASSERT_GE(signal, 0);

  struct Case {
    const char* Name;
    QPoint Cell;
    QRect Cells;  // layout pixels showing the device
    QRgb Failed;
    const char* Message;
    std::function<bool()> HasFailed;
  };
  const SwitchData switchData = store().GetSwitchData(sw);
  const SignalData signalData = store().GetSignalData(signal);
  const Case cases[] = {
      {"switch", QPoint(switchData.CellX, switchData.CellY),
       QRect(switchData.CellX * 16, switchData.CellY * 16, 16, 16), art::kCyan,
       "Switch failure. Try to throw it again.", [&] { return store().GetSwitchStatus(sw).FailureCount != -1; }},
      {"signal", QPoint(signalData.CellX, signalData.CellY),
       QRect(signalData.CellX * 16 - 16, signalData.CellY * 16, 48, 16), art::kBlue,
       "Signal failure. Try to clear again.", [&] { return store().GetSignalStatus(signal).FailureCount != 0xFF; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    layout().ScrollCellIntoView(c.Cell.x(), c.Cell.y());
    QCoreApplication::processEvents();
    ASSERT_EQ(Pixels(Shown(), InWindow(c.Cells), c.Failed), 0) << "working before the click";
    messages.Calls.clear();
    QImage behindTheMessage;
    messages.WhileShown = [&](const MessageCall&) { behindTheMessage = Shown(); };
    Click(Qt::LeftButton, c.Cell.x(), c.Cell.y());
    messages.WhileShown = nullptr;
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, c.Message);
    ASSERT_TRUE(c.HasFailed());
    EXPECT_GT(Pixels(behindTheMessage, InWindow(c.Cells), c.Failed), 10) << "the failed colour behind the message";
    const QImage shown = Shown();
    EXPECT_GT(Pixels(shown, InWindow(c.Cells), c.Failed), 10) << "the failed colour";
    EXPECT_TRUE(shown == Painted()) << FirstDifference(shown, Painted());
  }
}

// The maintainer the dispatcher called mends the device while the clock runs: the window shows it in its working
// colour again at the tick that mends it.
TEST_F(LayoutDisplayTest, ADeviceTheMaintainerMendsShowsItsWorkingColourAgain) {
  // A click's draw is seeded from the wall clock: a clock that moves gives each click its own.
  PinnedWallClock wallClock(1'700'000'000, PinnedWallClock::Reading::Ticking);
  demo::StartRunAt(store(), 86400 + 3 * 3600);
  RandomData random = store().GetRandomData();
  random.SwitchFailuresPer1000 = 1000;
  random.SignalFailuresPer1000 = 1000;
  random.MaintainerRepairMinutes = 10;
  random.MaintainerVariationPercent = 0;
  store().UpdateRandomData(random);
  OptionData options = store().GetOptionData();
  options.AutoScroll = 0;  // the view stays on the device while trains run
  store().UpdateOptionData(options);
  const int sw = FirstPoweredSwitch();
  ASSERT_GE(sw, 0);
  const int signal = SignalNamed("2T02L");
  ASSERT_GE(signal, 0);
  const SwitchData switchData = store().GetSwitchData(sw);
  const SignalData signalData = store().GetSignalData(signal);
  struct Case {
    const char* Name;
    QPoint Cell;
    QRect Cells;
    QRgb Failed;
    std::function<bool()> HasFailed;
    std::function<bool()> MaintainerCalled;
  };
  const Case cases[] = {
      {"switch", QPoint(switchData.CellX, switchData.CellY),
       QRect(switchData.CellX * 16, switchData.CellY * 16, 16, 16), art::kCyan,
       [&] { return store().GetSwitchStatus(sw).FailureCount != -1; },
       [&] { return store().GetSwitchStatus(sw).MaintainerCalled != 0; }},
      {"signal", QPoint(signalData.CellX, signalData.CellY),
       QRect(signalData.CellX * 16 - 16, signalData.CellY * 16, 48, 16), art::kBlue,
       [&] { return store().GetSignalStatus(signal).FailureCount != 0xFF; },
       [&] { return store().GetSignalStatus(signal).MaintainerCalled != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clicked until it fails and the dispatcher, asked, calls the maintainer (a click on a failed device may
    // also mend it, by chance).
    for (int click = 0; click < 50 && !(c.HasFailed() && c.MaintainerCalled()); ++click) {
      messages.ScriptAnswers({MessageResult::Yes, MessageResult::Ok});
      Click(Qt::LeftButton, c.Cell.x(), c.Cell.y());
    }
    ASSERT_TRUE(c.HasFailed() && c.MaintainerCalled());
    ASSERT_GT(Pixels(Shown(), InWindow(c.Cells), c.Failed), 10) << "the failed colour";
    int ticks = 0;
    const int scrolledX = layout().horizontalScrollBar()->value(), scrolledY = layout().verticalScrollBar()->value();
    // The window paints between ticks, as the running program does.
    for (; ticks < 6 * 30 && c.HasFailed(); ++ticks) {
      layout().EvTimer(res::TIMER_TICK);
      Shown();
    }
    ASSERT_FALSE(c.HasFailed()) << "not mended in half an hour";
    QCoreApplication::processEvents();
    ASSERT_EQ(layout().horizontalScrollBar()->value(), scrolledX) << "the view stays where it was";
    ASSERT_EQ(layout().verticalScrollBar()->value(), scrolledY) << "the view stays where it was";
    const QImage shown = Shown();
    EXPECT_EQ(Pixels(shown, InWindow(c.Cells), c.Failed), 0) << "the failed colour after the repair";
    EXPECT_TRUE(shown == Painted()) << FirstDifference(shown, Painted());
  }
}

}  // namespace
