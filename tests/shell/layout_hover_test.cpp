// Hover descriptions and train lines as the message field shows them, the edge
// zones, and the layout window's pointer moves: framing, selecting a train,
// following it, and the block label and option commands.
#include "shell/layout_hover.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "resources/resource_ids.h"
#include "shell/corvane3_window.h"
#include "shell/display_pictures.h"
#include "shell/layout_painter.h"
#include "tests/shell/gui_app.h"
#include "tests/support/pinned_monotonic_clock.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_territory.h"
#include "tools/territory/territory_builder.h"

namespace {

using territory::Diverge;
using territory::End;
using territory::TerritoryBuilder;

class HoverTest : public StoreFixture {
 protected:
  // Builds a small territory: one named block with every field set, an unnamed block, a
  // pass-through link, a signal on the named block's right end, a switch, a diamond and a
  // location. It then overwrites the named block's speeds and signalling after Finish and
  // InitSimulationStatus.
  HoverTest() {
    TerritoryBuilder builder(store());
    block_ = builder.Block({.Name = "OS1",
                            .From = {2, 5},
                            .To = {9, 5},
                            .Length = 2640,
                            .Speed = 45,
                            .Station1 = "AB",
                            .Track = "Main",
                            .Area = "Yard"});
    plain_ = builder.Block({.From = {12, 5}, .To = {20, 5}, .Speed = 30});
    link_ = builder.Block({.From = {22, 5}, .To = {24, 5}, .PassThrough = true});
    signal_ = builder.Signal(block_, End::Right, "S1");
    switch_ = builder.Switch("W1", {10, 5}, Diverge::UpRight);
    diamond_ = builder.Diamond("X1", {15, 9}, 27);
    location_ = builder.Location("WEST", plain_, End::Right, 3);
    builder.TrainType("Freight");
    builder.OSPoint("OS1");
    builder.OSPoint("X1");
    builder.Finish();
    store().InitSimulationStatus();
    BlockData data = store().GetBlockData(block_);
    // Rows 0 and 1 get 45 and 50 for each of the ten train types, which is where "Spd 45-45/50-50"
    // in the named block's text comes from.
    for (int t = 0; t < 10; ++t) {
      data.TypeSpeed[0][t] = 45;
      data.TypeSpeed[1][t] = 50;
    }
    // With the right end unsignalled the named block reads "Sig Left", while the unnamed block
    // keeps "Sig Both".
    data.SignalledRight = 0;
    store().UpdateBlockData(block_, data);
  }

  // Indices the builder returns; the describe functions and store getters take them back.
  int block_ = 0, plain_ = 0, link_ = 0, signal_ = 0, switch_ = 0, diamond_ = 0, location_ = 0;
};

TEST_F(HoverTest, DeviceDescriptions) {
  SignalStatus failed = store().GetSignalStatus(signal_);
  failed.FailureCount = 1;
  failed.MaintainerCalled = 1;
  // One day plus 14:07. The expected text shows only "14:07", so the day part is dropped from the
  // fix time.
  failed.MaintainerFixTime = 86400 + 14 * 3600 + 7 * 60;
  // 9:30 as seconds of the day, shown as "until 9:30" ahead of the failure part.
  failed.RunningTimeEnd = 9 * 3600 + 30 * 60;
  store().UpdateSignalStatus(signal_, failed);

  // what is printed with a failing comparison, so a broken case can be told apart from the others
  // in the table.
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"block with every part", hover::DescribeBlock(store(), block_),
       "(0) Name \"AB-? Main\",  Spd 45-45/50-50,  Len 2640,  Sig Left, Area \"Yard\" OS \"OS1\", "},
      {"block without names", hover::DescribeBlock(store(), plain_),
       "(1) Name \"None\",  Spd 120-120/120-120,  Len 5280,  Sig Both, "},
      {"connecting line", hover::DescribeBlock(store(), link_), "(2) Connecting Line"},
      {"switch", hover::DescribeSwitch(store(), switch_), "(0) Name \"W1\" High Reverse 35, Low Reverse 35"},
      {"signal failed, maintainer called, running time", hover::DescribeSignal(store(), signal_),
       "(0) Name \"S1\" Signal running time until 9:30 Signal failure maintainer will fix at 14:07."},
      {"diamond", hover::DescribeDiamond(store(), diamond_), "(0) Diamond, Automatic = No , OS \"X1\""},
      {"location", hover::DescribeLocation(store(), location_, true), "Name \"WEST\" Priority = 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// In CTC control mode a running time counts on the monotonic clock: its end shows as the time of day of the
// wall clock when what it has left is over.
TEST_F(HoverTest, ARunningTimeInCTCControlModeShowsWhenItEndsOnTheWallClock) {
  // The wall clock's time of day in UTC; the zone the program had is given back after.
  const char* zone = std::getenv("TZ");
  // TZ is copied into a string before setenv runs, because the pointer getenv returned may not
  // survive the change.
  const std::string kept = zone ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // The wall clock is at day 20, 23:58. The monotonic clock is at 7000, and the end is 200 seconds
  // past it, so the end falls at 23:58 plus 3:20, which is 00:01:20 of the next day and shows as
  // "0:01".
  const PinnedWallClock wall(20 * 86400 + 23 * 3600 + 58 * 60);
  const PinnedMonotonicClock monotonic(7000);
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  SignalStatus status = store().GetSignalStatus(signal_);
  status.RunningTimeEnd = 7000 + 200;
  store().UpdateSignalStatus(signal_, status);
  EXPECT_EQ(hover::DescribeSignal(store(), signal_), "(0) Name \"S1\" Signal running time until 0:01");
  // The process's TZ is restored, or removed if it had none, so later tests see the zone they
  // started with.
  if (zone) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// A diamond tells the crossing railway's trains a day over each of its routes, left/right first, and is
// automatic when it has any. The demonstration's crossing railway runs from the diamond on track 1.
TEST_F(HoverTest, ADiamondTellsItsCrossingTraffic) {
  struct Case {
    int16_t LeftRight, TopBottom;
    std::string Expected;
  };
  // -1 on both routes gives "Automatic = No". A left/right value of 0 is left out of the text just
  // like -1, while 12 on the other route still makes the diamond automatic.
  const Case cases[] = {
      {-1, -1, "(0) Diamond, Automatic = No , OS \"X1\""},
      {0, 12, "(0) Diamond, Automatic = Yes , Top/bottom train frequency = 12, OS \"X1\""},
      {16, -1, "(0) Diamond, Automatic = Yes , Left/right train frequency = 16, OS \"X1\""},
      {4, 9,
       "(0) Diamond, Automatic = Yes , Left/right train frequency = 4, Top/bottom train frequency = 9, OS \"X1\""},
  };
  for (const Case& c : cases) {
    CrossData data = store().GetCrossData(diamond_);
    data.TrafficRouteA = c.LeftRight;
    data.TrafficRouteB = c.TopBottom;
    store().UpdateCrossData(diamond_, data);
    EXPECT_EQ(hover::DescribeDiamond(store(), diamond_), c.Expected);
  }

  // The demonstration's diamond 0 has traffic only top/bottom and no OS part; diamond 1 has
  // neither.
  Corvane3Data demonstration;
  territory::BuildDemonstrationTerritory(demonstration);
  EXPECT_EQ(hover::DescribeDiamond(demonstration, 0), "(0) Diamond, Automatic = Yes , Top/bottom train frequency = 16");
  EXPECT_EQ(hover::DescribeDiamond(demonstration, 1), "(1) Diamond, Automatic = No ");
}

TEST_F(HoverTest, SlowOrdersAndTrainTypesInSpeedTexts) {
  // Slow orders are written into the unnamed block's second row, at slots 0 and 3; the expected
  // text shows "none" before the slash and 15 after it.
  BlockStatus status = store().GetBlockStatus(plain_);
  status.SlowSpeeds[1][0] = 20;
  status.SlowSpeeds[1][3] = 15;
  store().UpdateBlockStatus(plain_, status, 1);
  EXPECT_EQ(hover::DescribeBlock(store(), plain_), "(1) Name \"None\",  Spd Slow none/15,  Len 5280,  Sig Both, ");

  // With train type 0 out of use, the named block's speeds read 0-10000 in both halves, so only
  // the first 44 characters are compared.
  TrainType type = store().GetTrainType(0);
  type.InUse = 0;
  store().UpdateTrainType(0, type);
  EXPECT_EQ(hover::DescribeBlock(store(), block_).substr(0, 44), "(0) Name \"AB-? Main\",  Spd 0-10000/0-10000, ");

  // Any failure count on the switch adds " Switch failure" after its reverse speeds.
  SwitchStatus sw = store().GetSwitchStatus(switch_);
  sw.FailureCount = 1;
  store().UpdateSwitchStatus(switch_, sw, 1);
  EXPECT_EQ(hover::DescribeSwitch(store(), switch_), "(0) Name \"W1\" High Reverse 35, Low Reverse 35 Switch failure");
}

TEST_F(HoverTest, LocationLinesFollowTheOptions) {
  // Permission and capacity limits are set on the location itself, so only the two option flags
  // and the awaiting flag change from case to case.
  OrgData org = store().GetOrgData(location_);
  org.PermissionRequired = 1;
  org.CapacityLimited = 1;
  store().UpdateOrgData(location_, org);
  struct Case {
    uint8_t entry, capacity;
    bool awaiting;
    std::string expected;
  };
  const Case cases[] = {
      {1, 1, false,
       "Name \"WEST\" Priority = 3, Territory Entry Permission = Yes, Yard Entrance = Yes,  Yard can accept trains "
       "now,"},
      {0, 1, true, "Name \"WEST\" Priority = 3, Yard Entrance = Yes, "},
      {1, 0, false, "Name \"WEST\" Priority = 3, Territory Entry Permission = Yes"},
  };
  for (const Case& c : cases) {
    OptionData options = store().GetOptionData();
    options.PermissionToEnterActive = c.entry;
    options.YardCapacityLimitActive = c.capacity;
    store().UpdateOptionData(options);
    EXPECT_EQ(hover::DescribeLocation(store(), location_, c.awaiting), c.expected);
  }
}

TEST_F(HoverTest, EdgeZones) {
  // A 800 by 600 area. In the cases, a point 10 pixels from the left edge gives 1 while scrollX is
  // above 0; at scrollX 0 it gives 6 if scrollY is above 0 and 0 otherwise. At the right edge, 2
  // becomes 5 once scrollX reaches the range of 10.
  const hover::Area area{0, 0, 799, 599};
  struct Case {
    int x, y, scrollX, scrollY, rangeX, rangeY, zone;
  };
  const Case cases[] = {
      {10, 300, 3, 0, 10, 10, 1},  {10, 300, 0, 4, 10, 10, 6},   {10, 300, 0, 0, 10, 10, 0},
      {790, 300, 3, 0, 10, 10, 2}, {790, 300, 10, 2, 10, 10, 5}, {400, 10, 0, 2, 10, 10, 4},
      {400, 590, 0, 2, 10, 10, 3}, {400, 590, 0, 10, 10, 10, 0}, {400, 300, 3, 3, 10, 10, 0},
      {10, 10, 0, 0, 10, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hover::EdgeZone(c.x, c.y, area, c.scrollX, c.scrollY, c.rangeX, c.rangeY), c.zone)
        << c.x << "," << c.y << " scroll " << c.scrollX << "," << c.scrollY;
}

TEST_F(HoverTest, EdgePointersHaveTheirHotSpots) {
  EnsureQApplication();
  // Hot spots by zone number; slot 0 stays empty because zone 0 gives the plain arrow shown at the
  // end.
  const QPoint hotSpots[7] = {{}, {7, 16}, {24, 15}, {15, 24}, {15, 7}, {0, 13}, {31, 0}};
  for (int zone = 1; zone <= 6; ++zone) {
    for (bool classic : {false, true}) {
      const QCursor cursor = EdgeCursor(zone, classic);
      EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << zone;
      EXPECT_EQ(cursor.hotSpot(), hotSpots[zone]) << zone;
      EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    }
  }
  // Black arrows on the normal display, white ones on the classic one.
  const QImage normal = EdgeCursor(1, false).pixmap().toImage();
  const QImage classic = EdgeCursor(1, true).pixmap().toImage();
  // OR-ing in the alpha byte compares colour only: zero RGB at the centre is black, all ones is
  // white.
  EXPECT_EQ(normal.pixel(16, 16) | 0xFF000000, 0xFF000000u);
  EXPECT_EQ(classic.pixel(16, 16) | 0xFF000000, 0xFFFFFFFFu);
  EXPECT_EQ(EdgeCursor(0, true).shape(), Qt::ArrowCursor);
}

TEST_F(HoverTest, TrainLineOfAScheduledTrain) {
  // Schedule record 0 is put in use so that the status in slot 2, which points at it through
  // TrainIndex 0, counts as a scheduled train.
  TrainData data = store().GetTrainData(0);
  data.InUse = 1;
  SetFieldText(data.TrainId, "NB1");
  store().UpdateTrainData(0, data);
  TrainStatus train{};
  train.InUse = 1;
  train.TrainIndex = 0;
  SetFieldText(train.TrainId, "NB1");
  SetFieldText(train.Exit, "EAST");
  train.Speed = 40;
  train.Length = 1200;
  train.State = 5;
  // One day plus 10:05; the line shows it as "ETA at 10:05".
  train.HeadEventTime = 86400 + 10 * 3600 + 5 * 60;
  train.WaitStart = -1;
  train.CrewExpiry = 12 * 3600 + 30 * 60;
  train.CrewChangeLocation = 7;
  train.CrewReadyTime = 11 * 3600;
  train.LocalWorkIndex = 0;
  store().UpdateTrainStatus(2, train, 1);
  std::string status;
  // The middle of the line is whatever GenerateTrainStatus makes, so the expected text is built
  // around it instead of spelling it out.
  store().GenerateTrainStatus(2, status);

  std::string line;
  ASSERT_TRUE(hover::TrainStatusLine(store(), 2, line));
  EXPECT_EQ(line, "\"NB1\" Spd 40 Len 1200 Exit \"EAST\" " + status + " ETA at 10:05 ");

  OptionData options = store().GetOptionData();
  // Only with crew expiration on does the line gain the crew time and the crew change, where
  // location 7 shows as "Block 7".
  options.CrewExpirationActive = 1;
  store().UpdateOptionData(options);
  ASSERT_TRUE(hover::TrainStatusLine(store(), 2, line));
  EXPECT_EQ(line, "\"NB1\" Spd 40 Len 1200 Exit \"EAST\" " + status +
                      " ETA at 10:05 Crew 12:30 Crew Change \"Block 7\" at 11:00 ");

  // Waiting at a signal: the time it has waited since.
  train.State = 3;
  // A waiting train shows "waiting since 9:50" in place of the ETA. With no crew change location,
  // "Crew 12:30" is followed by an extra space.
  train.Reason = 3;
  train.WaitStart = 9 * 3600 + 50 * 60;
  train.CrewChangeLocation = -1;
  store().UpdateTrainStatus(2, train, 1);
  store().GenerateTrainStatus(2, status);
  ASSERT_TRUE(hover::TrainStatusLine(store(), 2, line));
  EXPECT_EQ(line, "\"NB1\" Spd 40 Len 1200 Exit \"EAST\" " + status + " waiting since 9:50 Crew 12:30  ");
}

TEST_F(HoverTest, TrainLineInCtcControlMode) {
  TrainStatus train{};
  train.InUse = 1;
  train.TrainIndex = -1;
  SetFieldText(train.TrainId, "CTC9");
  train.Length = 800;
  // 785 shows as "13:05", so this value is read here as minutes; -1 further down shows as "none".
  train.CrewExpiry = 13 * 60 + 5;
  SetFieldText(train.Entrance, "WEST");
  store().UpdateTrainStatus(4, train, 1);
  std::string line = "kept";
  // Without a schedule, and CTC control off, the call returns false and leaves the caller's string
  // as it was.
  EXPECT_FALSE(hover::TrainStatusLine(store(), 4, line)) << "no scheduled train outside CTC control";
  EXPECT_EQ(line, "kept");
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  ASSERT_TRUE(hover::TrainStatusLine(store(), 4, line));
  EXPECT_EQ(line, "\"CTC9\" Len 800 Crew 13:05 Ent \"WEST\" Exit \"none\"");
  train.CrewExpiry = -1;  // none set
  store().UpdateTrainStatus(4, train, 1);
  ASSERT_TRUE(hover::TrainStatusLine(store(), 4, line));
  EXPECT_EQ(line, "\"CTC9\" Len 800 Crew none Ent \"WEST\" Exit \"none\"");
}

// The window's pointer moves on a painted territory.
class HoverWindowTest : public HoverTest {
 protected:
  HoverWindowTest() {
    EnsureQApplication();
    // One fixture member holds the window's pictures for the life of the window.
    window_ = std::make_unique<TCorvane3Window>(store(), pictures_);
    window_->resize(800, 600);
    // Every message the window shows is collected, so tests read the latest one from the back.
    window_->SetMessageSink([this](const QString& text) { lines_.push_back(text.toStdString()); });
    store().Run.Loading = 0;
  }
  // The pointer on the middle of a cell.
  void MoveTo(int column, int row) { window_->EvMouseMove(QPoint(column * 16 + 8, row * 16 + 8)); }

  DisplayPictures pictures_;
  std::unique_ptr<TCorvane3Window> window_;
  std::vector<std::string> lines_;
};

TEST_F(HoverWindowTest, PointerFramesAndDescribesADevice) {
  const SwitchData sw = store().GetSwitchData(switch_);
  MoveTo(sw.CellX, sw.CellY);
  // The highlighted device is kept as a code, here 2000 plus the switch's index.
  EXPECT_EQ(store().Run.HighlightedDevice, 2000 + switch_);
  // Unary plus makes the stored column an int, so it compares and prints as a number.
  EXPECT_EQ(window_->HighlightColumn, +sw.CellX);
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_.back(), hover::DescribeSwitch(store(), switch_));

  MoveTo(30, 15);  // empty ground
  EXPECT_EQ(store().Run.HighlightedDevice, -1);
  EXPECT_EQ(window_->DescribedDevice, -1);
  EXPECT_EQ(lines_.back(), "");
}

TEST_F(HoverWindowTest, SecondCellOfASignalPictureIsFramedButNotDescribed) {
  const SignalData signal = store().GetSignalData(signal_);
  const int column = signal.CellX + 1;
  // The cell right of the signal holds no track, so the device code written there next is all the
  // pointer finds.
  ASSERT_EQ(store().GetGridTrack(column, signal.CellY), 0);
  // The neighbouring cell gets the signal's own code, 13000 plus its index, as the second cell of
  // its picture.
  store().UpdateGridDevice(column, signal.CellY, static_cast<int16_t>(13000 + signal_));
  MoveTo(signal.CellX, signal.CellY);
  EXPECT_EQ(lines_.back(), hover::DescribeSignal(store(), signal_));
  MoveTo(column, signal.CellY);
  EXPECT_EQ(store().Run.HighlightedDevice, 13000 + signal_);
  EXPECT_EQ(lines_.back(), "");

  // The frame is the signal's: drawn from the column left of the pointer's.
  DisplayPictures pictures;
  LayoutPainter painter(store(), pictures);
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(0xFFFFFFFF);
  QPainter p(&image);
  // The frame is drawn for whatever the window's paint state holds as highlighted, that is, the
  // second cell hovered just before.
  painter.DrawDeviceFrame(p, window_->PaintState(), 0xFF000000);
  p.end();
  // For track codes 21 and 22 the frame starts two pixels further left than the signal's cell.
  const int left = signal.TrackCode == 21 || signal.TrackCode == 22 ? signal.CellX * 16 - 2 : signal.CellX * 16;
  EXPECT_EQ(image.pixel(left, signal.CellY * 16 + 4), 0xFF000000u);
  EXPECT_EQ(image.pixel(left - 1, signal.CellY * 16 + 4), 0xFF000000u) << "the second, grown frame";
  EXPECT_EQ(image.pixel(left + 4, signal.CellY * 16 + 4), 0xFFFFFFFFu);
}

TEST_F(HoverWindowTest, AnOccupiedBlockShowsItsTrainAndFollowsIt) {
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;  // the short train line needs no schedule
  store().UpdateOptionData(options);
  TrainStatus train{};
  train.InUse = 1;
  train.TrainIndex = -1;
  SetFieldText(train.TrainId, "T1");
  train.Length = 500;
  // Slot 7 is the one listed in the block's first train entry below.
  store().UpdateTrainStatus(7, train, 1);
  BlockStatus status = store().GetBlockStatus(block_);
  status.Occupancy = 3;
  status.Trains[0] = 7;
  store().UpdateBlockStatus(block_, status, 1);

  MoveTo(4, 5);
  EXPECT_EQ(store().Run.SelectedTrain, 7);
  // A default CrewExpiry of 0 appears as "00:00" in this short line.
  EXPECT_EQ(lines_.back(), "\"T1\" Len 500 Crew 00:00 Ent \"none\" Exit \"none\"");

  // The train step refreshes the selected train's line; a pointer move on the same block too.
  train.Length = 600;
  store().UpdateTrainStatus(7, train, 1);
  // The window's refresh call is used directly to stand for the train step, which reads the new
  // length.
  window_->ShowTrainStatusLine(store().Run.SelectedTrain);
  EXPECT_EQ(lines_.back(), "\"T1\" Len 600 Crew 00:00 Ent \"none\" Exit \"none\"");
  MoveTo(5, 5);
  EXPECT_EQ(store().Run.SelectedTrain, 7);

  // Moving right with its first slot empty: the block is described, nothing selected.
  status.Trains[0] = 0xFFFF;
  store().UpdateBlockStatus(block_, status, 1);
  // The pointer leaves for empty ground first, so the return to (4, 5) is not a move within the
  // same block.
  MoveTo(30, 15);
  MoveTo(4, 5);
  EXPECT_EQ(store().Run.SelectedTrain, -1);
  EXPECT_EQ(lines_.back(), hover::DescribeBlock(store(), block_));
}

TEST_F(HoverWindowTest, BlockLabelOptionsKeepOneCheckMark) {
  // Scans the recorded menu checks from newest to oldest, so the latest state for the id wins; an
  // id never recorded counts as unchecked.
  auto checked = [&](int id) {
    for (auto it = shell.MenuChecks.rbegin(); it != shell.MenuChecks.rend(); ++it)
      if (it->first == id) return it->second;
    return false;
  };
  window_->CmDisplayBlockLengths();
  EXPECT_EQ(+window_->ShowBlockLengths, 1);
  EXPECT_TRUE(checked(res::CM_BLOCK_LENGTHS));
  // Choosing the name turns lengths off, leaving one label option and one check mark.
  window_->CmDisplayBlockName();
  EXPECT_EQ(+window_->ShowBlockName, 1);
  EXPECT_EQ(+window_->ShowBlockLengths, 0);
  EXPECT_TRUE(checked(res::CM_BLOCK_NAME));
  EXPECT_FALSE(checked(res::CM_BLOCK_LENGTHS));
  window_->CmDisplayBlockName();
  // A second choice of the name turns it off again, so none of the four label options is left on.
  EXPECT_EQ(
      window_->ShowBlockName + window_->ShowBlockLengths + window_->ShowSignalDirection + window_->ShowBlockSpeeds, 0);
  EXPECT_FALSE(checked(res::CM_BLOCK_NAME));
}

TEST_F(HoverWindowTest, OptionCommandsFlipTheirFlagAndCheckMark) {
  // The starting value is read first, so the test holds whichever way the fixture's store starts.
  const uint8_t help = store().GetOptionData().HelpMessagesOn;
  window_->CmHelpMessages();
  EXPECT_EQ(store().GetOptionData().HelpMessagesOn, help == 0 ? 1 : 0);
  ASSERT_FALSE(shell.MenuChecks.empty());
  EXPECT_EQ(shell.MenuChecks.back(), (std::pair<int, bool>{res::CM_HELP_MESSAGES, help == 0}));

  // The playback count is taken before the command, to show it adds exactly one record.
  const size_t records = playback.Calls.size();
  window_->CmClassicDisplay();
  EXPECT_EQ(store().GetOptionData().ClassicDisplay, 1);
  // The classic display has a black background and the normal one a white background.
  EXPECT_EQ(window_->BackgroundColour(), 0xFF000000u);
  EXPECT_EQ(playback.Calls.size(), records + 1) << "one view record";
  window_->CmClassicDisplay();
  EXPECT_EQ(store().GetOptionData().ClassicDisplay, 0);
  EXPECT_EQ(window_->BackgroundColour(), 0xFFFFFFFFu);
}

}  // namespace
