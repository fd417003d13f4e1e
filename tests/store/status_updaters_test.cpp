// The status updaters' repaint, send and record decisions, OS hits and
// entrance/exit off-times.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "store/fixed_text.h"
#include "store/status_edit.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"

namespace {

constexpr uint16_t kEmpty = 0xFFFF;

class StatusTest : public StoreFixture {
 protected:
  StatusTest() {
    // Block 5 is one cell at (10, 20) with its train label there too.
    BlockData data{};
    data.InUse = 1;
    data.LeftCellX = data.RightCellX = 10;
    data.LeftCellY = data.RightCellY = 20;
    store().UpdateBlockData(5, data);
    // Marks cell (10, 20) as track. The grid is indexed x * kGridRows + y, so this entry is column
    // 10, row 20, where block 5's cell and label sit.
    store().GridTrack[10 * kGridRows + 20] = 1;
  }

  // Writes both flags through UpdateOptionData so the updaters see them. Tests call it with both
  // flags off before writing a baseline, so that write sends nothing, and then again with the
  // modes the case needs.
  void SetModes(bool eio, bool ctc) {
    OptionData options = store().GetOptionData();
    options.ExternalIOOn = eio ? 1 : 0;
    options.CTCControlOn = ctc ? 1 : 0;
    store().UpdateOptionData(options);
  }

  // Empties each fake's call log so the checks see only what the update under test did. The
  // messages fake is not cleared here, so tests that check it clear it themselves.
  void ForgetCalls() {
    interface.EIOMessages.clear();
    interface.CTCMessages.clear();
    shell.Invalidated.clear();
    display.Filled.clear();
    display.Invalidated.clear();
    playback.Calls.clear();
    lists.ArrivalRefreshes.clear();
  }
};

// Builds a block status from a use flag, an occupancy code, a cleared value and up to
// kBlockTrainSlots trains. The trains fill the first slots in order and the rest stay kEmpty, so
// {} means no train and {8} puts train 8 in slot 0. The right label sits at (10, 20), the
// fixture's cell.
BlockStatus Block(uint8_t inUse, int16_t code, int16_t cleared, std::initializer_list<uint16_t> trains) {
  BlockStatus b{};
  b.InUse = inUse;
  b.Occupancy = code;
  b.ClearedValue = cleared;
  for (int i = 0; i < kBlockTrainSlots; ++i) b.Trains[i] = kEmpty;
  int i = 0;
  for (uint16_t t : trains) b.Trains[i++] = t;
  b.RightLabelX = 10;
  b.RightLabelY = 20;
  return b;
}

// Each case writes a quiet baseline, then the new state. It checks whether a message reached the
// interface that is on, whether the old labels were erased at once, whether the new trains were
// repainted, and that the new state was recorded.
TEST_F(StatusTest, BlockUpdateSendsAndRepaintsByItsRules) {
  struct Case {
    const char* name;
    BlockStatus before;
    BlockStatus after;
    // force and noOutput go straight to the updater as its third and fourth arguments, or to the
    // edit's Write.
    int force;
    int noOutput;
    bool eio, ctc;
    bool sent;
    bool drawnOld;     // the old train labels were cleared at once
    bool invalidated;  // the new trains are repainted
  };
  // Sending follows the cleared count, the release and the trains, not the code alone. A new code
  // without a count sends nothing, a changed count sends, and a release sends even with a stale
  // count. A slot not in use before draws no old labels even when forced. noOutput stops the send
  // but not the repaint.
  const Case cases[] = {
      {"cleared ahead count changes", Block(1, 1, -1, {}), Block(1, 1, 2, {}), 0, 0, true, false, true, false, false},
      {"cleared code with no count yet", Block(1, 0, -1, {}), Block(1, 1, -1, {}), 0, 0, true, false, false, false,
       false},
      {"cleared both ways, no count", Block(1, 1, 2, {}), Block(1, 2, -1, {}), 0, 0, true, false, false, false, false},
      {"same cleared count", Block(1, 1, 2, {}), Block(1, 1, 2, {}), 0, 0, true, false, false, false, false},
      {"released with a stale count", Block(1, 1, 2, {}), Block(1, 0, 2, {}), 0, 0, true, false, true, false, false},
      {"occupied before its train arrives", Block(1, 0, -1, {}), Block(1, 3, -1, {}), 0, 0, true, false, false, false,
       false},
      {"train enters", Block(1, 3, -1, {}), Block(1, 3, -1, {7}), 0, 0, true, false, true, false, true},
      {"train moves on", Block(1, 4, -1, {7, 8}), Block(1, 4, -1, {8}), 0, 0, true, false, true, true, true},
      {"train leaves", Block(1, 4, -1, {7}), Block(1, 0, -1, {}), 0, 0, true, false, true, true, false},
      {"forced repaint", Block(1, 4, -1, {7}), Block(1, 4, -1, {7}), 1, 0, true, false, true, true, true},
      {"slot not in use never draws trains", Block(0, 0, -1, {}), Block(1, 3, -1, {7}), 1, 0, true, false, true, false,
       false},
      {"state that came from outside", Block(1, 0, -1, {}), Block(1, 3, -1, {7}), 0, 1, true, true, false, false, true},
      {"CTC control sends the block", Block(1, 1, -1, {}), Block(1, 1, 1, {}), 0, 0, false, true, true, false, false},
      {"no interface on", Block(1, 1, -1, {}), Block(1, 1, 1, {}), 0, 0, false, false, false, false, false},
  };
  // The tick's steps change a block in its slot: the same rules hold.
  for (const bool inPlace : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(inPlace ? "in place" : "copied");
      // The baseline goes in with both interfaces off and noOutput set, so none of its effects can
      // reach the checks below.
      SetModes(false, false);
      store().UpdateBlockStatus(5, c.before, 0, 1);
      SetModes(c.eio, c.ctc);
      ForgetCalls();

      // The edit path copies the new state into the slot and writes it there. It must give the
      // same sends, repaints and recording as the plain updater, which the outer loop checks by
      // running every case both ways.
      if (inPlace) {
        BlockStatusEdit edit(store(), 5);
        *edit = c.after;
        edit.Write(c.force, c.noOutput);
      } else {
        store().UpdateBlockStatus(5, c.after, c.force, c.noOutput);
      }

      // A case's sent flag shows only on an interface its modes turned on. Each pair is what that
      // fake records for block 5.
      const bool expectEIO = c.sent && c.eio;
      const bool expectCTC = c.sent && c.ctc;
      using Sent = std::vector<std::pair<int, int>>;
      EXPECT_EQ(interface.EIOMessages, (expectEIO ? Sent{{1, 5}} : Sent{}));
      EXPECT_EQ(interface.CTCMessages, (expectCTC ? Sent{{7, 5}} : Sent{}));
      EXPECT_EQ(!display.Filled.empty(), c.drawnOld);
      EXPECT_EQ(!shell.Invalidated.empty(), c.invalidated);
      // Recording does not depend on force, noOutput or the modes: in every case here the update
      // is recorded exactly once, byte for byte as written.
      ASSERT_EQ(playback.Calls.size(), 1u);
      EXPECT_EQ(playback.Calls[0].Kind, PlaybackKind::BlockStatus);
      EXPECT_EQ(playback.Calls[0].Index, 5);
      EXPECT_EQ(0, std::memcmp(playback.Calls[0].Bytes.data(), &c.after, sizeof(BlockStatus)));
    }
}

// Going from three trains to two erases the old labels and repaints the new ones. Each area is
// sized by its own train count, not by the other one.
TEST_F(StatusTest, BlockRepaintUsesTheOldAndNewTrainCounts) {
  store().UpdateBlockStatus(5, Block(1, 4, -1, {7, 8, 9}), 0, 1);
  ForgetCalls();
  store().UpdateBlockStatus(5, Block(1, 4, -1, {8, 9}));
  // Old labels: three lines, so the strip below the track reaches 20 pixels further down.
  ASSERT_EQ(display.Filled.size(), 2u);
  EXPECT_EQ(display.Filled[1], (FakeDisplayService::Rect{144 - 31, 320 + 15, 144 + 31, 320 + 24 + 20}));
  // New labels: two lines widen the invalidated area to 42 pixels.
  ASSERT_EQ(shell.Invalidated.size(), 1u);
  EXPECT_EQ(shell.Invalidated[0].Height, 42);

  // Each train of the five a block holds takes a label line: a train coming in repaints a taller area, a train
  // going clears the strip further down, the fifth as the others.
  const std::initializer_list<uint16_t> trains[] = {{}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}};
  // For each count, the block is first set quietly to count - 1 trains, then given one more, so
  // the repaint height for count labels can be read. It is then emptied, so the erased strip for
  // count labels can be read. Both must grow strictly from one count to the next, up to a full
  // block.
  int lastHeight = 0, lastStrip = 0;
  for (int count = 1; count <= kBlockTrainSlots; ++count) {
    SCOPED_TRACE(count);
    // noOutput keeps this setup write apart from the measured steps, and ForgetCalls drops
    // whatever it drew.
    store().UpdateBlockStatus(5, Block(1, 4, -1, trains[count - 1]), 0, 1);
    ForgetCalls();
    store().UpdateBlockStatus(5, Block(1, 4, -1, trains[count]));
    ASSERT_FALSE(shell.Invalidated.empty());
    const int height = shell.Invalidated.back().Height;
    ForgetCalls();
    store().UpdateBlockStatus(5, Block(1, 4, -1, {}));
    ASSERT_FALSE(display.Filled.empty());
    const int strip = display.Filled.back().Bottom;
    if (count > 1) {
      EXPECT_GT(height, lastHeight) << "the new labels";
      EXPECT_GT(strip, lastStrip) << "the old labels";
    }
    lastHeight = height;
    lastStrip = strip;
  }
}

// Switch and signal updates send only when a reported field changes. A failure starting repaints
// the layout but sends nothing, and fields such as the crew throw time or the running time end
// neither send nor repaint. Every update is still recorded, one call per device.
TEST_F(StatusTest, SwitchAndSignalReportOnlyWhatTheFieldSees) {
  SwitchStatus sw{};
  sw.InUse = 1;
  // The baselines carry no failure: -1 here and 0xFF for the signal. The "failure starts" case
  // sets both to 0, and the repair below writes these values back.
  sw.FailureCount = -1;
  SignalStatus sig{};
  sig.InUse = 1;
  sig.Aspect = 5;
  sig.FailureCount = 0xFF;
  struct Case {
    const char* name;
    std::function<void(SwitchStatus&)> changeSwitch;
    std::function<void(SignalStatus&)> changeSignal;
    bool sent;
    bool repainted = false;  // the failure shows on the layout, whoever wrote it
  };
  const Case cases[] = {
      {"position / aspect", [](SwitchStatus& s) { s.Position = 1; }, [](SignalStatus& s) { s.Aspect = 1; }, true},
      {"occupancy / fleet", [](SwitchStatus& s) { s.Occupancy = 3; }, [](SignalStatus& s) { s.Fleet = 1; }, true},
      {"error word", [](SwitchStatus& s) { s.Refused = 1; }, [](SignalStatus& s) { s.RefusalCount = 1; }, true},
      {"failure starts", [](SwitchStatus& s) { s.FailureCount = 0; }, [](SignalStatus& s) { s.FailureCount = 0; },
       false, true},
      {"other fields", [](SwitchStatus& s) { s.CrewThrowTime = 99; }, [](SignalStatus& s) { s.RunningTimeEnd = 9; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both baselines go in with noOutput set, so only the changed writes below can send.
    store().UpdateSwitchStatus(2, sw, 1);
    store().UpdateSignalStatus(3, sig, 1);
    ForgetCalls();
    SwitchStatus newSwitch = sw;
    c.changeSwitch(newSwitch);
    SignalStatus newSignal = sig;
    c.changeSignal(newSignal);
    store().UpdateSwitchStatus(2, newSwitch);
    store().UpdateSignalStatus(3, newSignal);
    std::vector<std::pair<int, int>> expected;
    // The pairs are what the fake records for the switch in slot 2 and the signal in slot 3.
    if (c.sent) expected = {{2, 2}, {3, 3}};
    EXPECT_EQ(interface.EIOMessages, expected);
    ASSERT_EQ(playback.Calls.size(), 2u);
    EXPECT_EQ(playback.Calls[0].Kind, PlaybackKind::SwitchStatus);
    EXPECT_EQ(playback.Calls[1].Kind, PlaybackKind::SignalStatus);
    EXPECT_EQ(playback.Calls[1].Bytes.size(), sizeof(SignalStatus));
    EXPECT_EQ(shell.Invalidated.empty(), !c.repainted);
  }
  // A repair (failure back to none) is reported; so is nothing while the state came from outside.
  SwitchStatus failed = sw;
  failed.FailureCount = 2;
  SignalStatus failedSignal = sig;
  failedSignal.FailureCount = 1;
  store().UpdateSwitchStatus(2, failed, 1);
  store().UpdateSignalStatus(3, failedSignal, 1);
  ForgetCalls();
  // A repair written with noOutput set sends nothing, yet it still repaints.
  store().UpdateSwitchStatus(2, sw, 1);
  store().UpdateSignalStatus(3, sig, 1);
  EXPECT_TRUE(interface.EIOMessages.empty());
  EXPECT_FALSE(shell.Invalidated.empty()) << "a repair repaints, whoever made it";
  store().UpdateSwitchStatus(2, failed, 1);
  store().UpdateSignalStatus(3, failedSignal, 1);
  // The same repair written without noOutput is sent for both devices.
  store().UpdateSwitchStatus(2, sw);
  store().UpdateSignalStatus(3, sig);
  EXPECT_EQ(interface.EIOMessages, (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}}));
}

// ---------------------------------------------------------------- train status

class TrainStatusTest : public StatusTest {
 protected:
  // Locations 0 and 3 share the name WX and location 1 is EX. Blocks 5, 6 and 7 get a cell x of
  // block * 10 so InvalidatedBlocks can tell them apart. Block 6 holds two trains, and arrival
  // windows are open for locations 0, 1 and 3.
  TrainStatusTest() {
    OrgData org{};
    org.InUse = 1;
    SetFieldText(org.Name, "WX");
    store().UpdateOrgData(0, org);
    store().UpdateOrgData(3, org);
    SetFieldText(org.Name, "EX");
    store().UpdateOrgData(1, org);
    for (int block : {5, 6, 7}) {
      BlockData data{};
      data.LeftCellX = data.RightCellX = static_cast<int16_t>(block * 10);
      data.LeftCellY = data.RightCellY = 30;
      store().UpdateBlockData(block, data);
    }
    store().UpdateBlockStatus(5, Block(1, 0, -1, {}), 0, 1);
    store().UpdateBlockStatus(6, Block(1, 4, -1, {1, 2}), 0, 1);
    store().UpdateBlockStatus(7, Block(1, 0, -1, {}), 0, 1);
    lists.OpenArrivalWindows = {0, 1, 3};
    ForgetCalls();
  }

  // A moving train in state 4 at speed 40, from rear block to head block, with a rear event at
  // 500. Its entrance EX matches location 1.
  TrainStatus Running(int16_t head, int16_t rear) {
    TrainStatus t{};
    t.InUse = 1;
    t.State = 4;
    t.Speed = 40;
    t.HeadBlock = head;
    t.RearBlock = rear;
    t.RearEventTime = 500;
    SetFieldText(t.Entrance, "EX");
    return t;
  }

  // The invalidated blocks, told apart by their cell x (block * 10).
  std::vector<int> InvalidatedBlocks() {
    std::vector<int> blocks;
    for (const auto& r : shell.Invalidated) blocks.push_back(r.X / 10);
    return blocks;
  }
};

// An update of a slot not in use is refused with a message and changes nothing. Passing 1 as the
// third argument admits the slot. An index out of range is reported even when the slot is
// admitted.
TEST_F(TrainStatusTest, UnusedSlotIsRefusedUnlessAdmitted) {
  store().UpdateTrainStatus(4, Running(5, 5));
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text.rfind("Trying to update unused train status - UpdateTrainStatus value \"4\"", 0),
            0u);
  EXPECT_EQ(store().GetTrainStatus(4).InUse, 0);
  EXPECT_TRUE(playback.Calls.empty());
  EXPECT_EQ(+store().GetCountData().Words[kCountRunningTrains], 0);

  store().UpdateTrainStatus(1000, Running(5, 5), 1);
  EXPECT_EQ(messages.Calls.back().Text.rfind("Train status index error - UpdateTrainStatus", 0), 0u);

  messages.Calls.clear();
  store().UpdateTrainStatus(4, Running(5, 5), 1);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(store().GetTrainStatus(4).InUse, 1);
  // The admitting update sets the running count, here to 5 for slot 4. The lines below show that a
  // plain update does not set it again once it has been zeroed.
  EXPECT_EQ(+store().GetCountData().Words[kCountRunningTrains], 5);
  // Only an admitting update raises the count.
  CountData counts = store().GetCountData();
  counts.Words[kCountRunningTrains] = 0;
  store().UpdateCountData(counts);
  store().UpdateTrainStatus(4, Running(6, 6));
  EXPECT_EQ(+store().GetCountData().Words[kCountRunningTrains], 0);
}

// With the head moving from 6 to 7 and the rear from 5 to 6, the repaints come in this order: the
// new head, the block both ends touch, then the old rear. The active list is marked dirty only
// while its window is open.
TEST_F(TrainStatusTest, MovementRepaintsTheBlocksItTouches) {
  store().UpdateTrainStatus(1, Running(6, 5), 1);
  lists.OpenLists = {ListWindow::ActiveTrains};
  ForgetCalls();

  store().UpdateTrainStatus(1, Running(7, 6));  // head and rear advance
  EXPECT_EQ(InvalidatedBlocks(), (std::vector<int>{7, 6, 5}));
  // Block 6 holds two trains: its area is widened for two label lines.
  EXPECT_EQ(shell.Invalidated[1].Height, 42);
  EXPECT_EQ(store().ActiveListDirty, 1);

  store().ActiveListDirty = 0;
  ForgetCalls();
  TrainStatus same = Running(7, 6);
  same.Distance = 1234;  // nothing the display or the list shows
  store().UpdateTrainStatus(1, same);
  EXPECT_TRUE(shell.Invalidated.empty());
  EXPECT_EQ(store().ActiveListDirty, 0);

  ForgetCalls();
  // With both ends in block 7, block 7 is repainted once and block 6, the old rear, once.
  store().UpdateTrainStatus(1, Running(7, 7));  // rear joins the head: head once, old rear once
  EXPECT_EQ(InvalidatedBlocks(), (std::vector<int>{7, 6}));

  lists.OpenLists.clear();
  store().ActiveListDirty = 0;
  // With the list window closed, a moving rear still leaves ActiveListDirty at 0.
  store().UpdateTrainStatus(1, Running(5, 7));
  EXPECT_EQ(store().ActiveListDirty, 0);  // the list is closed
}

// An edit works on the slot itself. Nothing happens until Write, which then repaints, marks the
// list and records just as UpdateTrainStatus does. Each later Write compares with what the
// previous Write stored.
TEST_F(TrainStatusTest, AnEditInPlaceWritesAsTheUpdaterDoesAndGoesOnFromWhatItWrote) {
  store().UpdateTrainStatus(1, Running(6, 5), 1);
  lists.OpenLists = {ListWindow::ActiveTrains};
  ForgetCalls();

  TrainStatusEdit edit(store(), 1);
  edit->HeadBlock = 7;
  edit->RearBlock = 6;
  EXPECT_TRUE(shell.Invalidated.empty());  // nothing happens before the write
  edit.Write();
  EXPECT_EQ(InvalidatedBlocks(), (std::vector<int>{7, 6, 5}));
  EXPECT_EQ(store().ActiveListDirty, 1);
  ASSERT_EQ(playback.Calls.size(), 1u);
  EXPECT_EQ(playback.Calls[0].Kind, PlaybackKind::TrainStatus);
  // The recorded bytes equal the slot as it stands after the write.
  EXPECT_EQ(0, std::memcmp(playback.Calls[0].Bytes.data(), &store().TrainStatusRef(1), sizeof(TrainStatus)));

  // The next write compares with what the last one wrote: a field nothing shows repaints nothing.
  store().ActiveListDirty = 0;
  ForgetCalls();
  edit->Distance = 1234;
  edit.Write();
  EXPECT_TRUE(shell.Invalidated.empty());
  EXPECT_EQ(store().ActiveListDirty, 0);
  EXPECT_EQ(+store().GetTrainStatus(1).Distance, 1234);

  // A standing train loses its rear event in the slot the edit goes on with; recording is on request.
  ForgetCalls();
  // Speed 0 makes the write clear RearEventTime to -1, both in the slot the edit still holds and
  // in the store. Write(0) skips recording.
  edit->Speed = 0;
  edit.Write(0);
  EXPECT_EQ(+edit->RearEventTime, -1);
  EXPECT_EQ(+store().GetTrainStatus(1).RearEventTime, -1);
  EXPECT_TRUE(playback.Calls.empty());
}

// Setting InUse through the edit does not admit the slot. The write is refused with the updater's
// message, and the slot's bytes stay as they were.
TEST_F(TrainStatusTest, AnEditOfAnUnusedSlotIsRefusedAsAnUpdateIs) {
  const TrainStatus before = store().GetTrainStatus(4);
  TrainStatusEdit edit(store(), 4);
  edit->HeadBlock = 5;
  edit->InUse = 1;
  edit.Write();
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text.rfind("Trying to update unused train status - UpdateTrainStatus value \"4\"", 0),
            0u);
  EXPECT_EQ(0, std::memcmp(&before, &store().TrainStatusRef(4), sizeof before));
  EXPECT_TRUE(playback.Calls.empty());
}

TEST_F(TrainStatusTest, StandingTrainHasNoRearEventAndRecordingIsOnRequest) {
  TrainStatus t = Running(5, 5);
  // The fourth argument 0 admits the slot without recording it. The plain write below records, and
  // since its speed is 0, the recorded copy already has the rear event cleared.
  store().UpdateTrainStatus(0, t, 1, 0);
  EXPECT_TRUE(playback.Calls.empty());
  EXPECT_EQ(+store().GetTrainStatus(0).RearEventTime, 500);
  t.Speed = 0;
  store().UpdateTrainStatus(0, t);
  EXPECT_EQ(+store().GetTrainStatus(0).RearEventTime, -1);
  ASSERT_EQ(playback.Calls.size(), 1u);
  EXPECT_EQ(playback.Calls[0].Kind, PlaybackKind::TrainStatus);
  TrainStatus recorded;
  std::memcpy(&recorded, playback.Calls[0].Bytes.data(), sizeof recorded);
  EXPECT_EQ(+recorded.RearEventTime, -1);
}

// The entrance's arrival window is refreshed when a train in state 2 comes into use, when a train
// leaves state 2, and when it enters state 2. An unchanged write, or a change between other
// states, refreshes nothing.
TEST_F(TrainStatusTest, ArrivalWindowFollowsNewTrainsAndScheduledState) {
  TrainStatus t = Running(-1, -1);
  t.State = 2;
  store().UpdateTrainStatus(0, t, 1);  // comes into use
  EXPECT_EQ(lists.ArrivalRefreshes, std::vector<int>{1});
  store().UpdateTrainStatus(0, t);  // nothing changed
  t.State = 4;
  store().UpdateTrainStatus(0, t);  // leaves state 2
  t.State = 3;
  store().UpdateTrainStatus(0, t);  // neither side is 2
  SetFieldText(t.Entrance, "WX");
  t.State = 2;
  store().UpdateTrainStatus(0, t);  // the first location of that name
  // Trace: the admitting write refreshes location 1 (EX), and leaving state 2 refreshes 1 again.
  // Entering state 2 with entrance WX refreshes 0, the first location of that name, not 3.
  EXPECT_EQ(lists.ArrivalRefreshes, (std::vector<int>{1, 1, 0}));
}

TEST_F(TrainStatusTest, CTCControlRefreshesAllWindows) {
  // The refresh walk is seen by the train graph it closes.
  store().UpdateTrainStatus(0, Running(5, 5), 1);
  EXPECT_EQ(lists.CloseTrainGraphCalls, 0);
  SetModes(false, true);
  store().UpdateTrainStatus(0, Running(5, 5));
  EXPECT_EQ(lists.CloseTrainGraphCalls, 1);
}

// ---------------------------------------------------------------- OS hits

class OSHitTest : public StoreFixture {
 protected:
  // OS point 4, block 12, switch 1 and crossing 2 all share the name Ashby, while block 13 is
  // named Nowhere. A simulated clock of 7260 s is 121 minutes.
  OSHitTest() {
    OSData os{};
    os.InUse = 1;
    SetFieldText(os.Name, "Ashby");
    store().UpdateOSData(4, os);
    BlockData block{};
    SetFieldText(block.Name, "Ashby");
    store().UpdateBlockData(12, block);
    SwitchData sw{};
    SetFieldText(sw.Name, "Ashby");
    store().UpdateSwitchData(1, sw);
    CrossData cross{};
    SetFieldText(cross.Name, "Ashby");
    store().UpdateCrossData(2, cross);
    SetFieldText(block.Name, "Nowhere");
    store().UpdateBlockData(13, block);
    store().SimClock = 7260;
  }
};

// Train 7's first passing at block 12 is a hit. Passing again, or passing switch 1 (device 2001)
// of the same name, finds OS point 4 already marked in the train's stop and adds nothing.
TEST_F(OSHitTest, TrainIsRecordedOnceAtAnOSPoint) {
  store().CheckOSHits(12, 7);
  store().CheckOSHits(12, 7);    // passes the same point again
  store().CheckOSHits(2001, 7);  // another device of the same name: the same OS point
  ASSERT_EQ(store().GetOSHitCount(), 1);
  const OSHit hit = store().GetOSHit(0);
  EXPECT_EQ(hit.Device, 12);
  EXPECT_EQ(hit.TrainSlot, 7);
  // 7260 s of simulated clock / 60 = 121 minutes.
  EXPECT_EQ(+hit.Minutes, 121);
  EXPECT_EQ(store().GetTrainStop(7).OSRecorded[4], 1);
  // The flag is a recorded train stop change; the hit is kind 8 at its index.
  ASSERT_EQ(playback.Calls.size(), 2u);
  EXPECT_EQ(playback.Calls[0].Kind, PlaybackKind::TrainStop);
  EXPECT_EQ(playback.Calls[1].Kind, PlaybackKind::OSHit);
  EXPECT_EQ(playback.Calls[1].Index, 0);
  EXPECT_EQ(playback.Calls[1].Bytes.size(), 8u);

  // Train 8 has no mark of its own, so crossing 2 (device 4002) adds the second hit, at index 1.
  store().CheckOSHits(4002, 8);  // a diamond, another train
  EXPECT_EQ(store().GetOSHitCount(), 2);
  EXPECT_EQ(store().GetOSHit(1).Device, 4002);
}

TEST_F(OSHitTest, DevicesWithoutAnOSPointAreNotRecorded) {
  SignalData signal{};
  store().UpdateSignalData(0, signal);
  // None of these devices leads to an OS point in use, so nothing is recorded and no error is
  // reported.
  for (int device : {13, 14, 3000, 2500}) store().CheckOSHits(device, 1);
  EXPECT_EQ(store().GetOSHitCount(), 0);
  EXPECT_TRUE(playback.Calls.empty());
  EXPECT_TRUE(messages.Calls.empty());
}

// The OS point of each device is worked out once and kept: every edit of a name, an OS point or its
// use must show in the next passing.
TEST_F(OSHitTest, AnEditedNameOrOSPointShowsInTheNextPassing) {
  // -1 means no OS point. Block 13 is named Nowhere until the rename below.
  EXPECT_EQ(store().OSPointOfDevice(12), 4);
  EXPECT_EQ(store().OSPointOfDevice(13), -1);
  BlockData block = store().GetBlockData(13);
  SetFieldText(block.Name, "Ashby");
  store().UpdateBlockData(13, block);  // a block renamed to the OS point's name
  EXPECT_EQ(store().OSPointOfDevice(13), 4);
  store().CheckOSHits(13, 3);
  EXPECT_EQ(store().GetOSHitCount(), 1);

  // A second OS point of the same name in an earlier slot is the one found, as by name.
  OSData os{};
  os.InUse = 1;
  SetFieldText(os.Name, "Ashby");
  store().UpdateOSData(1, os);
  // OS point 1 now has the same name and comes first, so it is found. Freeing it falls back to 4,
  // and freeing 4 leaves none, so the later passing adds no hit.
  EXPECT_EQ(store().OSPointOfDevice(12), 1);
  store().FreeOSData(1);
  EXPECT_EQ(store().OSPointOfDevice(12), 4);
  store().FreeOSData(4);  // no OS point of that name is left
  EXPECT_EQ(store().OSPointOfDevice(12), -1);
  store().CheckOSHits(12, 5);
  EXPECT_EQ(store().GetOSHitCount(), 1);

  // An OS point in use without a name yet matches no unnamed device.
  const int claimed = 1;
  OSData unnamed{};
  unnamed.InUse = 1;
  // This reuses slot 1, freed above. An OS point without a name does not match block 14, which has
  // no name either.
  store().UpdateOSData(claimed, unnamed);
  EXPECT_EQ(store().OSPointOfDevice(14), -1);
  SwitchData sw = store().GetSwitchData(1);
  SetFieldText(sw.Name, "Other");
  store().UpdateSwitchData(1, sw);
  SetFieldText(os.Name, "Other");
  store().UpdateOSData(claimed, os);
  // Renaming switch 1 and the OS point to Other ties device 2001 to slot 1. The crossing follows
  // once it is renamed too.
  EXPECT_EQ(store().OSPointOfDevice(2001), claimed);
  CrossData cross = store().GetCrossData(2);
  SetFieldText(cross.Name, "Other");
  store().UpdateCrossData(2, cross);
  EXPECT_EQ(store().OSPointOfDevice(4002), claimed);
  EXPECT_EQ(store().OSPointOfDevice(3000), -1);  // signals carry no OS point
  EXPECT_EQ(store().OSPointOfDevice(5000), -1);
  // Devices out of range or negative give -1.
  EXPECT_EQ(store().OSPointOfDevice(-1), -1);
}

// With CTC control on, the hit's minutes come from the wall clock's hour and minute: 14 * 60 + 25
// = 865, not the simulated 121.
TEST_F(OSHitTest, CTCControlStampsTheWallClock) {
  OptionData options{};
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  std::tm t{};
  t.tm_year = 126;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 25;
  // tm_isdst = -1 lets mktime decide whether daylight saving applies, so the pinned time reads
  // 14:25 locally either way.
  t.tm_isdst = -1;
  {
    // The wall clock stays pinned only within this scope.
    const PinnedWallClock wall(std::mktime(&t));
    store().CheckOSHits(12, 0);
  }
  EXPECT_EQ(+store().GetOSHit(0).Minutes, 14 * 60 + 25);
}

TEST_F(OSHitTest, HitsFillARing) {
  // kMaxOSHits hits fill the ring and wrap the count back to 0.
  for (int i = 0; i < kMaxOSHits; ++i) store().AddNewOSHit(12, 1, 120);
  EXPECT_EQ(store().GetOSHitCount(), 0);
  // The next hit overwrites index 0 and makes the count 1. Index 1 still holds an older hit.
  store().AddNewOSHit(2003, 9, 600);  // the 40,001st
  EXPECT_EQ(store().GetOSHitCount(), 1);
  const OSHit first = store().GetOSHit(0);
  EXPECT_EQ(first.Device, 2003);
  EXPECT_EQ(first.TrainSlot, 9);
  // 600 s / 60 = 10 minutes, the same seconds-to-minutes step as the simulated clock.
  EXPECT_EQ(+first.Minutes, 10);
  EXPECT_EQ(playback.Calls.back().Index, 0);
  EXPECT_EQ(store().GetOSHit(1).TrainSlot, 1);

  // Clearing resets the count and sets each slot's device to 0xFFFF, checked here at the first,
  // second and last index.
  store().ClearOSHits();
  EXPECT_EQ(store().GetOSHitCount(), 0);
  for (int i : {0, 1, kMaxOSHits - 1}) EXPECT_EQ(store().GetOSHit(i).Device, 0xFFFF);

  // Hits written anywhere in the emptied ring are cleared again.
  store().AddNewOSHit(12, 1, 120);
  // A hit written past the count, at the last index, must still be cleared by the next clear.
  store().UpdateOSHit(kMaxOSHits - 1, OSHit{12, 1, 5});
  store().ClearOSHits();
  for (int i : {0, kMaxOSHits - 1}) EXPECT_EQ(store().GetOSHit(i).Device, 0xFFFF);
}

// Each bad argument gives exactly one message starting with the text. None adds a hit or records
// anything.
TEST_F(OSHitTest, BadArgumentsAreReported) {
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {[&] { store().CheckOSHits(5000, 0); }, "Device index error - CheckOSHits value \"5000\""},
      {[&] { store().CheckOSHits(12, 1000); }, "Train index error - CheckOSHits value \"1000\""},
      {[&] { store().AddNewOSHit(-1, 0, 0); }, "Device index error - AddNewOSHit value \"-1\""},
      {[&] { store().AddNewOSHit(12, -1, 0); }, "Train index error - AddNewOSHit value \"-1\""},
      {[&] { store().SetOSHitCount(kMaxOSHits); }, "OS Hit index error - SetOSHitCount value \"40000\""},
  };
  for (const Case& c : cases) {
    messages.Calls.clear();
    c.call();
    ASSERT_EQ(messages.Calls.size(), 1u) << c.text;
    EXPECT_EQ(messages.Calls[0].Text.rfind(c.text, 0), 0u) << messages.Calls[0].Text;
  }
  EXPECT_EQ(store().GetOSHitCount(), 0);
  EXPECT_TRUE(playback.Calls.empty());
}

// ---------------------------------------------------------------- off-times

TEST_F(StatusTest, OffTimesShiftNewestFirst) {
  OrgStatus org{};
  // All four off-time slots start empty at -1.
  for (int i = 0; i < 4; ++i) org.OffTimes[i] = -1;
  store().UpdateOrgStatus(8, org);
  playback.Calls.clear();
  // Five times go into four slots. Each new time goes to the front and the oldest falls off, so
  // 100 is lost, while OffCount still counts all five.
  for (int32_t t : {100, 200, 300, 400, 500}) store().UpdateTrainOffTime(8, t);
  const OrgStatus got = store().GetOrgStatus(8);
  EXPECT_EQ(+got.OffCount, 5);
  EXPECT_EQ((std::vector<int32_t>{got.OffTimes[0], got.OffTimes[1], got.OffTimes[2], got.OffTimes[3]}),
            (std::vector<int32_t>{500, 400, 300, 200}));
  // Each off-time update records the location's status.
  ASSERT_EQ(playback.Calls.size(), 5u);
  EXPECT_EQ(playback.Calls[4].Kind, PlaybackKind::OrgStatus);
  EXPECT_EQ(playback.Calls[4].Index, 8);
}

TEST_F(StatusTest, NextOffTimeSpreadsAnExitsDailyCapacity) {
  struct Case {
    const char* name;
    uint8_t option, limited;
    int32_t capacity, gone, clock;
    int32_t expected;
  };
  // Start at 3600 s; capacity 24 a day = one every 60 minutes.
  const Case cases[] = {
      {"ahead of the average", 1, 1, 24, 2, 3600 + 90 * 60, 3600 + 2 * 60 * 60},
      {"on the average", 1, 1, 24, 2, 3600 + 120 * 60, -1},
      {"behind the average", 1, 1, 24, 1, 3600 + 200 * 60, -1},
      {"no train gone yet", 1, 1, 24, 0, 3600, -1},
      {"option off", 0, 1, 24, 2, 3600, -1},
      {"location not limited", 1, 0, 24, 2, 3600, -1},
      {"no capacity", 1, 1, 0, 2, 3600, -1},
  };
  // For "ahead of the average": 24 a day is one train per 60 minutes, so with two trains gone the
  // next is due at 3600 + 2 * 60 * 60 s. The clock at 3600 + 90 * 60 is earlier, so that time is
  // returned. At or past it, with the option off, with the location not limited, with no capacity,
  // or with no train gone, the result is -1.
  for (const Case& c : cases) {
    OptionData options{};
    options.YardCapacityLimitActive = c.option;
    store().UpdateOptionData(options);
    OrgData org{};
    org.InUse = 1;
    org.CapacityLimited = c.limited;
    org.Capacity = c.capacity;
    store().UpdateOrgData(2, org);
    OrgStatus status{};
    status.OffCount = c.gone;
    store().UpdateOrgStatus(2, status);
    // The start and the clock are set after the status, so each case's times count from 3600.
    store().SimStartTime = 3600;
    store().SimClock = c.clock;
    EXPECT_EQ(store().NextTrainOffTime(2), c.expected) << c.name;
  }
}

}  // namespace
