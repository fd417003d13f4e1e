/*
 * Exercises the Corvane3Data store through StoreFixture, which supplies the store and fakes that
 * record message boxes, status texts, playback records and list refreshes, so each test calls
 * store methods and then inspects what those fakes captured. The tests cover the constructor's
 * start values and the packed per-block track copy kept beside each block definition. They also
 * cover the bad-index path, which reports, stops the run and falls back to record 0, and the
 * playback recording of run-time records. The rest covers list refreshes, the stack's shift on
 * free, train slot claiming and linking, and the named lookups with their length checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "store/block_track.h"
#include "store/device_numbers.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "tests/support/store_fixture.h"

namespace {

using StoreTest = StoreFixture;

// Every caption carries the same version text, and the train type name table has ten entries whose
// last two are empty strings.
TEST_F(StoreTest, ConstructorSetsCaptionsTypeNamesAndStartValues) {
  for (const auto& caption : store().Captions) EXPECT_EQ(FieldText(caption, kCaptionChars), "Corvane Version ");
  const char* names[] = {"Freight", "Passenger", "Transit", "Maintenance of Way", "Helper", "Derrick", "Local",
                         "Unknown", "",          ""};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(store().GetTrainTypeName(i), names[i]) << i;
  EXPECT_EQ(store().SimClock, -1);
  EXPECT_EQ(store().OperatingMode, 0);
  EXPECT_EQ(store().PreviousOperatingMode, 5);
  EXPECT_EQ(store().RecordingSuppressed, 1);
  EXPECT_EQ(store().NoTerritorySettings, 1);
  EXPECT_EQ(store().HighestTrackVersion, 37);
  EXPECT_EQ(store().PlaybackVersion, 31);
  EXPECT_STREQ(store().PlaybackFileName, "playback.ply");
  EXPECT_STREQ(store().TrackFilePath, "new.lay");
  EXPECT_STREQ(store().ProgramVersion, "X3.00");
  EXPECT_EQ(store().CTCQueue.Count, 0);
  EXPECT_EQ(store().EIOQueue.Count, 0);
  // Only checks that a pointer comes back for image index 99.
  EXPECT_NE(store().MaintImage(99), nullptr);
}

// What the walks and a train's step read of a block, packed beside its definition: read from the definition
// here, field by field, the way the walks read it there.
void ExpectTrackOfDefinition(const Corvane3Data& store, int block) {
  // The definition is packed: its fields are read by value, never bound to a reference.
  const BlockData& data = store.BlockDataRef(block);
  // The unary plus on each compared field promotes it to int, so that a packed field is read by
  // value and gtest prints small integers as numbers rather than characters.
  const BlockTrack& track = store.BlockTrackRef(block);
  EXPECT_EQ(+track.Length, +data.Length) << block;
  EXPECT_EQ(+track.LeftNeighbour, +data.LeftNeighbour) << block;
  EXPECT_EQ(+track.RightNeighbour, +data.RightNeighbour) << block;
  EXPECT_EQ(+track.LeftSignal, +data.LeftSignal) << block;
  EXPECT_EQ(+track.RightSignal, +data.RightSignal) << block;
  EXPECT_EQ(+track.InUse, +data.InUse) << block;
  EXPECT_EQ(+track.PassThrough, +data.PassThrough) << block;
  // Side 0 is the left end: it ends a route when a signal number other than -1 is set or a
  // location name is stored. For example, LeftSignal 5 gives true, and an all-zero definition also
  // gives true because its signal is 0.
  EXPECT_EQ(block_track::RouteEndsAt(track, 0), data.LeftSignal != -1 || data.LeftLocation[0] != '\0') << block;
  EXPECT_EQ(block_track::RouteEndsAt(track, 1), data.RightSignal != -1 || data.RightLocation[0] != '\0') << block;
  EXPECT_EQ(block_track::SignalledAt(track, 0), data.SignalledLeft != 0) << block;
  EXPECT_EQ(block_track::SignalledAt(track, 1), data.SignalledRight != 0) << block;
  // Expected name mask: one bit each for area and platform, and one per detector name shifted from
  // the first detector bit. DetectorNames[1] set adds kFirstDetectorNameSet << 1.
  uint8_t names = (data.AreaName[0] != '\0' ? Corvane3Data::kAreaNameSet : 0) |
                  (data.PlatformName[0] != '\0' ? Corvane3Data::kPlatformNameSet : 0);
  for (int k = 0; k < 3; ++k)
    if (data.DetectorNames[k][0] != '\0') names |= Corvane3Data::kFirstDetectorNameSet << k;
  EXPECT_EQ(+store.BlockNamesSet(block), +names) << block;
}

// The packed copy follows every write of a block's definition, each field set and cleared again, at the
// table's first, a middle and its last slot; a bad index reads block 0's, as the definition's own view does.
TEST_F(StoreTest, ABlocksPackedTrackFollowsEveryWriteOfItsDefinition) {
  // The edits are applied cumulatively to one definition, each written and checked before the
  // next. The last edit wipes everything back to zero, so clearing is checked as well as setting.
  const std::function<void(BlockData&)> edits[] = {
      [](BlockData& b) {
        b.Length = 123456;
        b.LeftNeighbour = 3;
        // A neighbour may be a switch number offset by the switch base, not only a block number.
        b.RightNeighbour = static_cast<int16_t>(device::kSwitchBase + 2);
      },
      [](BlockData& b) { b.LeftSignal = 5; },
      [](BlockData& b) { SetFieldText(b.RightLocation, "East"); },
      [](BlockData& b) { b.SignalledLeft = 1; },
      [](BlockData& b) { b.SignalledRight = 2; },
      [](BlockData& b) { b.PassThrough = 1; },
      [](BlockData& b) { SetFieldText(b.AreaName, "Yard"); },
      [](BlockData& b) { SetFieldText(b.PlatformName, "Centre 1"); },
      [](BlockData& b) { SetFieldText(b.DetectorNames[1], "HBD 4"); },
      [](BlockData& b) { SetFieldText(b.DetectorNames[2], "HBD 5"); },
      [](BlockData& b) { b = BlockData{}; },
  };
  // The first slot, a middle slot and the last slot.
  for (const int block : {0, 7, kMaxBlocks - 1}) {
    BlockData data{};
    data.InUse = 1;
    // -1 means no signal, so neither end is a route end until the LeftSignal edit.
    data.LeftSignal = data.RightSignal = -1;
    for (const auto& edit : edits) {
      edit(data);
      store().UpdateBlockData(block, data);
      ExpectTrackOfDefinition(store(), block);
    }
  }
  // Block 0 is all zero after the loop's last edit; only the platform bit and a length of 77 are
  // set here, so a fallback to block 0 is recognisable.
  BlockData first = store().GetBlockData(0);
  SetFieldText(first.PlatformName, "Centre 1");
  first.Length = 77;
  store().UpdateBlockData(0, first);
  // kMaxBlocks is one past the last slot, so the read falls back to block 0, whose mask now holds
  // only the platform bit.
  EXPECT_EQ(+store().BlockNamesSet(kMaxBlocks), +Corvane3Data::kPlatformNameSet);
  // Index -1 also falls back to block 0, showing its length of 77.
  EXPECT_EQ(store().BlockTrackRef(-1).Length, 77);
}

// A track file's load and a territory reset write the definitions through the same writer: every block's
// packed copy follows, the demonstration's loaded and then cleared.
TEST_F(StoreTest, ABlocksPackedTrackFollowsATrackFilesLoadAndATerritoryReset) {
  // A result of 0 is a successful load; the right-end signalled bit must appear at least once, so
  // that bit is exercised against real data.
  ASSERT_EQ(TrackFile(store()).Load(CORVANE_DEFAULT_TRK, 0), 0);
  // The count record's block word bounds the loop, so slots beyond the loaded territory are not
  // checked.
  const int blocks = store().GetCountData().Words[kCountBlocks];
  ASSERT_GT(blocks, 0);
  int signalled = 0;
  for (int b = 0; b < blocks; ++b) {
    ExpectTrackOfDefinition(store(), b);
    signalled += block_track::SignalledAt(store().BlockTrackRef(b), 1);
  }
  EXPECT_GT(signalled, 0);
  // The reset writes the definitions again, and the packed copies must follow it just as they
  // followed the load.
  store().InitTerritoryData();
  for (int b = 0; b < blocks; ++b) ExpectTrackOfDefinition(store(), b);
}

// A store not yet reset holds all-zero definitions, which name signal 0 at both ends: the packed copy must
// say so too, or a walk over a slot no writer has touched reads a route end the definition does not hold.
TEST_F(StoreTest, AFreshStoresPackedTrackAgreesWithItsDefinitions) {
  // No writer has run, so signal 0 at both ends makes both route-end bits true in the packed copy.
  for (const int block : {0, 7, kMaxBlocks - 1}) ExpectTrackOfDefinition(store(), block);
}

// Index 2000 is out of range: the read returns block 0's record, sets SimStopped, raises one error
// box and posts "Stop" as the last status text.
TEST_F(StoreTest, BadIndexIsReportedStopsTheRunAndReturnsRecordZero) {
  BlockData zero{};
  zero.Length = 777;
  store().UpdateBlockData(0, zero);
  // Cleared first, so the 1 read afterwards can only come from the bad index.
  store().Run.SimStopped = 0;

  const BlockData got = store().GetBlockData(2000);

  EXPECT_EQ(+got.Length, 777);
  EXPECT_EQ(store().Run.SimStopped, 1);
  ASSERT_EQ(messages.Calls.size(), 1u);
  const MessageCall& call = messages.Calls[0];
  EXPECT_EQ(call.Caption, "Internal Error Trap");
  EXPECT_EQ(call.Icon, MessageIcon::Error);
  // Comparing rfind at position 0 to 0 is a prefix match on the message text.
  EXPECT_EQ(call.Text.rfind("Block index error - GetBlockData value \"2000\". ", 0), 0u) << call.Text;
  EXPECT_NE(call.Text.find("It helps us find the problem if you include the text of the message, attach a copy "
                           "of your .trk and .ssm files and state what you were doing when the error occurred."),
            std::string::npos);
  ASSERT_FALSE(shell.StatusTexts.empty());
  EXPECT_EQ(shell.StatusTexts.back().second, "Stop");
}

// Each call passes an index the store must reject. Its message must begin with the table's
// wording, the accessor's name and the index in quotes.
TEST_F(StoreTest, EveryAccessorNamesItselfOnABadIndex) {
  struct Case {
    std::function<void()> call;
    const char* text;
    int value;
  };
  const Case cases[] = {
      {[&] { store().GetBlockStatus(-1); }, "Block index error - GetBlockStatus", -1},
      {[&] { store().UpdateSwitchData(1000, SwitchData{}); }, "Switch index error - UpdateSwitchData", 1000},
      {[&] { store().GetCrossStatus(1000); }, "Crossover index error - GetCrossStatus", 1000},
      {[&] { store().GetOrgData(200); }, "Entrance/Exit index error - GetOrgData", 200},
      {[&] { store().UpdatePermitStatus(50, PermitStatus{}); }, "Permit index error - UpdatePermitStatus", 50},
      {[&] { store().GetSlowStatus(50); }, "Slow order index error - GetSlowStatus", 50},
      {[&] { store().GetTrainStatus(1000); }, "Train status index error - GetTrainStatus", 1000},
      {[&] { store().GetTrainStop(1000); }, "Train status index error - GetTrainStop", 1000},
      {[&] { store().GetTrainType(10); }, "Train Type index error - GetTrainType", 10},
      {[&] { store().GetTrainIconData(51); }, "Icon index error - GetTrainIconData", 51},
      {[&] { store().GetStartTime(50); }, "Start time index error - GetStartTime", 50},
      {[&] { store().GetDetectorData(10); }, "Detector index error - GetDetectorData", 10},
      {[&] { store().GetBitmapMaint(100); }, "Bitmap maintenance index error - GetBitmapMaint", 100},
      {[&] { store().GetStackData(200); }, "Stack index error - GetStackData", 200},
      {[&] { store().GetOSHit(40000); }, "OS Hit index error - GetOSHit", 40000},
      {[&] { store().GetArchivePerformStatus(2184); }, "Archive Perform Status index error - GetArchivePerformStatus",
       2184},
      {[&] { store().GetWindowSize(25); }, "Window index error - GetWindowSize", 25},
      {[&] { store().GetColumnSize(40, 0); }, "Column save program index error - GetColumnSize", 40},
      {[&] { store().UpdateColumnSize(0, 102, 5); }, "Column index error - UpdateColumnSize", 102},
  };
  for (const Case& c : cases) {
    messages.Calls.clear();
    c.call();
    ASSERT_EQ(messages.Calls.size(), 1u) << c.text;
    // For example, the switch case expects the prefix "Switch index error - UpdateSwitchData value
    // \"1000\". ".
    const std::string expected = std::string(c.text) + " value \"" + std::to_string(c.value) + "\". ";
    EXPECT_EQ(messages.Calls[0].Text.rfind(expected, 0), 0u) << messages.Calls[0].Text;
  }
}

// A rejected update writes no slot, sends nothing to playback and refreshes no list.
TEST_F(StoreTest, UpdateWithBadIndexStoresNothingAndRecordsNothing) {
  PermitStatus permit{};
  permit.InUse = 1;
  // The active permits list is open, so a refresh would be recorded if the bad update got through.
  lists.OpenLists.push_back(ListWindow::ActivePermits);
  store().UpdatePermitStatus(50, permit);
  for (int i = 0; i < kMaxPermitStatus; ++i) EXPECT_EQ(store().GetPermitStatus(i).InUse, 0);
  EXPECT_TRUE(playback.Calls.empty());
  EXPECT_TRUE(lists.Refreshed.empty());
}

// A bad column index in GetColumnSize yields 0 instead of a stored width.
TEST_F(StoreTest, ColumnSizeOfBadIndexReadsZero) {
  store().UpdateColumnSize(3, 7, 120);
  EXPECT_EQ(store().GetColumnSize(3, 7), 120u);
  EXPECT_EQ(store().GetColumnSize(3, -1), 0u);
}

// Run-time records are sent to playback in call order, each tagged with its kind and slot index
// and carrying the whole record. A block definition write sends nothing.
TEST_F(StoreTest, RunTimeUpdatesAreRecordedWithTheirKind) {
  store().UpdateCrossStatus(4, CrossStatus{});
  store().UpdateOrgStatus(5, OrgStatus{});
  store().UpdateTrainStationTime(6, TrainStationTime{});
  store().UpdateTrainStop(7, TrainStop{});
  store().UpdateSlowStatus(8, SlowStatus{});
  store().UpdateBlockData(9, BlockData{});  // a definition: never recorded
  ASSERT_EQ(playback.Calls.size(), 5u);
  EXPECT_EQ(playback.Calls[0].Kind, PlaybackKind::CrossStatus);
  // The recorded bytes span the full CrossStatus record.
  EXPECT_EQ(playback.Calls[0].Bytes.size(), sizeof(CrossStatus));
  EXPECT_EQ(playback.Calls[1].Kind, PlaybackKind::OrgStatus);
  EXPECT_EQ(playback.Calls[2].Kind, PlaybackKind::TrainStationTime);
  EXPECT_EQ(playback.Calls[3].Kind, PlaybackKind::TrainStop);
  EXPECT_EQ(playback.Calls[4].Kind, PlaybackKind::SlowStatus);
  EXPECT_EQ(playback.Calls[4].Index, 8);
}

// A refresh happens when the slot was in use before the write or is in use after it. Permit calls
// give 0, then 1 (free to used), then 2 (used to free), then 3 and 4 for the use and its free. The
// slow order's use and free bring the total to 6.
TEST_F(StoreTest, ActiveListsRefreshOnlyWhenTheSlotWasOrIsInUse) {
  lists.OpenLists = {ListWindow::ActivePermits, ListWindow::ActiveSlowOrders};
  store().UpdatePermitStatus(1, PermitStatus{});  // free before and after
  EXPECT_TRUE(lists.Refreshed.empty());
  PermitStatus used{};
  used.InUse = 1;
  store().UpdatePermitStatus(1, used);
  store().UpdatePermitStatus(1, PermitStatus{});  // was in use
  EXPECT_EQ(lists.Refreshed.size(), 2u);
  store().UpdatePermitStatus(1, used);
  store().FreePermitStatus(1);
  SlowStatus slow{};
  slow.InUse = 1;
  store().UpdateSlowStatus(2, slow);
  store().FreeSlowStatus(2);
  EXPECT_EQ(lists.Refreshed.size(), 6u);
  EXPECT_EQ(lists.Refreshed.back(), ListWindow::ActiveSlowOrders);
  // FreeSlowStatus leaves the slot's InUse at 0.
  EXPECT_EQ(+store().GetSlowStatus(2).InUse, 0);
}

// Freeing an already free slot reports each table's own text with the index, here 3.
TEST_F(StoreTest, FreeingAFreeSlotIsReported) {
  const struct {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { store().FreeStackData(3); }, "Trying to free stack data that is free - FreeStackData"},
      {[&] { store().FreePermitData(3); }, "Permit index already free - FreePermitData"},
      {[&] { store().FreePermitStatus(3); }, "Permit index already free - FreePermitStatus"},
      {[&] { store().FreeSlowStatus(3); }, "Slow order index already free - FreeSlowStatus"},
      {[&] { store().FreeSlowData(3); }, "Slow order index already free - FreeSlowData"},
      {[&] { store().FreeTrainData(3); }, "Train index already free - FreeTrainData"},
      {[&] { store().FreeOSData(3); }, "OS already free error - FreeOSData"},
  };
  for (const auto& c : cases) {
    messages.Calls.clear();
    c.call();
    ASSERT_EQ(messages.Calls.size(), 1u) << c.text;
    EXPECT_EQ(messages.Calls[0].Text.rfind(std::string(c.text) + " value \"3\". ", 0), 0u);
  }
}

// Builds an in-use stack entry whose device bytes are all 0xFF, reading as -1 each, except the
// first device, which names the entrance signal.
StackData StackCommand(int entrance) {
  StackData s{};
  s.InUse = 1;
  s.EntranceSignal = static_cast<int16_t>(entrance);
  std::memset(s.Devices, 0xFF, sizeof s.Devices);
  s.Devices[0] = static_cast<int16_t>(entrance);
  return s;
}

// With entrances 10, 11, 12 and 13 in slots 0 to 3, freeing slot 1 moves 12 and 13 down. Slot 3
// then takes the empty slot 4, giving 10, 12, 13 and a free slot 3.
TEST_F(StoreTest, FreeingAMiddleStackSlotKeepsOrderAndClearsTheLastSlot) {
  for (int i = 0; i < 4; ++i) store().UpdateStackData(i, StackCommand(10 + i));
  playback.Calls.clear();

  store().FreeStackData(1);

  EXPECT_EQ(+store().GetStackData(0).EntranceSignal, 10);
  EXPECT_EQ(+store().GetStackData(1).EntranceSignal, 12);
  EXPECT_EQ(+store().GetStackData(2).EntranceSignal, 13);
  EXPECT_EQ(+store().GetStackData(3).InUse, 0);
  // The first free slot is now 3.
  EXPECT_EQ(store().FindFreeStackData(), 3);
  // Slots 1 and 2 took their successors, slot 3 took the free slot 4: then it stops.
  ASSERT_EQ(playback.Calls.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(playback.Calls[k].Kind, PlaybackKind::StackData);
    EXPECT_EQ(playback.Calls[k].Index, k + 1);
  }
  // The highest slot, never written, must still hold the cleared pattern: devices 0xFFFF,
  // directions and positions 0.
  const StackData last = store().GetStackData(199);
  EXPECT_EQ(+last.InUse, 0);
  for (int k = 0; k < kStackRouteDevices; ++k) {
    EXPECT_EQ(+static_cast<uint16_t>(last.Devices[k]), 0xFFFF);
    EXPECT_EQ(+last.Directions[k], 0);
    EXPECT_EQ(+last.Positions[k], 0);
  }
}

// With every slot filled, freeing slot 0 shifts slots 1 to 199 down into 0 to 198 and then clears
// 199. That gives 199 shift records plus one for the cleared slot.
TEST_F(StoreTest, FreeingWithAFullStackShiftsUpToTheSecondLastSlot) {
  for (int i = 0; i < kMaxStack; ++i) store().UpdateStackData(i, StackCommand(i));
  playback.Calls.clear();
  store().FreeStackData(0);
  EXPECT_EQ(+store().GetStackData(0).EntranceSignal, 1);
  EXPECT_EQ(+store().GetStackData(198).EntranceSignal, 199);
  EXPECT_EQ(+store().GetStackData(199).InUse, 0);
  // Every slot changed is recorded, the freed last one too: a replay keeps no command the run no longer has.
  ASSERT_EQ(playback.Calls.size(), 200u);
  EXPECT_EQ(playback.Calls.back().Index, 199);
  // The last record is of slot 199 after clearing, so its InUse byte is 0.
  EXPECT_EQ(playback.Calls.back().Bytes[offsetof(StackData, InUse)], 0);
}

// FindFreeTrainData claims the slot it returns: a second call gets the next slot, and the train
// count becomes 2.
TEST_F(StoreTest, NewTrainGetsItsDefaultsAndRaisesTheTrainCount) {
  const int first = store().FindFreeTrainData();
  const int second = store().FindFreeTrainData();
  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 1);
  EXPECT_EQ(+store().GetCountData().Words[kCountTrains], 2);

  const TrainData t = store().GetTrainData(second);
  EXPECT_EQ(+t.InUse, 1);
  EXPECT_EQ(+t.CrewMinutesWorked, 120);
  EXPECT_EQ(+t.Length, 1000);
  // 0xFFFF marks an unset time for entrance, station and reentry minutes.
  EXPECT_EQ(+t.EntranceMinutes, 0xFFFF);
  EXPECT_EQ(+t.Byte50, 1);
  EXPECT_EQ(+t.Stations[99].Minutes, 0xFFFF);
  EXPECT_EQ(+t.Stations[99].DwellSeconds, 30);
  EXPECT_EQ(+t.Multiple[9].ReentryMinutes, 0xFFFF);
  EXPECT_EQ(+t.LocalWork[9].NewLength, -1);
  EXPECT_EQ(+t.BecomesTrain, -1);
  EXPECT_EQ(+t.BecomeMinutes, -1);
  EXPECT_EQ(+t.SplitTrain, -1);
  EXPECT_EQ(+t.LinkedTrain, -1);
  for (uint8_t day : t.Days) EXPECT_EQ(day, 1);

  // A count already above the slot is left alone; a slot used before keeps none of its old entries'
  // new crew time and new length (the entry's last four bytes, -1 each).
  TrainData used = store().GetTrainData(0);
  // Both fields are set to 0x0707 before freeing, so reclaiming the slot must reset them to -1.
  // The count stays 2 because slot 0 is below it.
  used.Multiple[3].CrewMinutes = used.Multiple[3].NewLength = 0x0707;
  store().UpdateTrainData(0, used);
  store().FreeTrainData(0);
  EXPECT_EQ(store().FindFreeTrainData(), 0);
  EXPECT_EQ(+store().GetCountData().Words[kCountTrains], 2);
  const TrainData reused = store().GetTrainData(0);
  EXPECT_EQ(+reused.Multiple[3].CrewMinutes, -1);
  EXPECT_EQ(+reused.Multiple[3].NewLength, -1);
}

// Freeing train b sets to -1 every link in train a that named b. It also clears start time entries
// naming b, both their train and paired index, while leaving the entry for a untouched.
TEST_F(StoreTest, FreeingATrainClearsItsStartTimeEntriesAndLinks) {
  const int a = store().FindFreeTrainData();
  const int b = store().FindFreeTrainData();
  TrainData other = store().GetTrainData(a);
  other.BecomesTrain = other.SplitTrain = other.LinkedTrain = static_cast<int16_t>(b);
  store().UpdateTrainData(a, other);
  StartTime start{};
  start.InUse = 1;
  // The 0xFF fill leaves every unused entry at 0xFFFF, the same value freeing writes.
  std::memset(start.TrainIndex, 0xFF, sizeof start.TrainIndex);
  std::memset(start.PairedIndex, 0xFF, sizeof start.PairedIndex);
  start.TrainIndex[3] = static_cast<uint16_t>(b);
  start.PairedIndex[3] = 42;
  start.TrainIndex[4] = static_cast<uint16_t>(a);
  start.PairedIndex[4] = 43;
  store().UpdateStartTime(7, start);

  store().FreeTrainData(b);

  EXPECT_EQ(+store().GetTrainData(b).InUse, 0);
  const TrainData after = store().GetTrainData(a);
  EXPECT_EQ(+after.BecomesTrain, -1);
  EXPECT_EQ(+after.SplitTrain, -1);
  EXPECT_EQ(+after.LinkedTrain, -1);
  const StartTime s = store().GetStartTime(7);
  EXPECT_EQ(+s.TrainIndex[3], 0xFFFF);
  EXPECT_EQ(+s.PairedIndex[3], 0xFFFF);
  EXPECT_EQ(+s.TrainIndex[4], a);
  EXPECT_EQ(+s.PairedIndex[4], 43);
}

// A ten-character id is found, and the four-character "NOPE" simply misses without a message. An
// empty id and an eleven-character id are both rejected with a message giving the length, 0 and
// 11.
TEST_F(StoreTest, FindTrainDataChecksTheIdLength) {
  const int slot = store().FindFreeTrainData();
  TrainData t = store().GetTrainData(slot);
  SetFieldText(t.TrainId, "TEN4567890");
  store().UpdateTrainData(slot, t);

  EXPECT_EQ(store().FindTrainData("TEN4567890"), slot);
  EXPECT_EQ(store().FindTrainData("NOPE"), -1);
  EXPECT_TRUE(messages.Calls.empty());

  for (const std::string& id : {std::string(), std::string("ELEVEN78901")}) {
    messages.Calls.clear();
    EXPECT_EQ(store().FindTrainData(id), -1);
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text.rfind(
                  "Train ID has incorrect length - FindTrainData value \"" + std::to_string(id.size()) + "\". ", 0),
              0u);
  }
}

// The field is filled with 'X' across its whole size and has no terminator, yet the ten-X search
// returns -1 without any message.
TEST_F(StoreTest, UnterminatedNamesAreComparedWithinTheirField) {
  TrainData t{};
  t.InUse = 1;
  std::memset(t.TrainId, 'X', sizeof t.TrainId);  // no terminator anywhere
  store().UpdateTrainData(0, t);
  EXPECT_EQ(store().FindTrainData("XXXXXXXXXX"), -1);
  EXPECT_TRUE(messages.Calls.empty());
}

// A match needs both the name and the block. A block of 2000 is reported as a block index error,
// and a five-character name is reported as a bad name length.
TEST_F(StoreTest, FindOrgDataMatchesNameAndBlockAndChecksArguments) {
  OrgData org{};
  org.InUse = 1;
  SetFieldText(org.Name, "WEST");
  org.Block = 12;
  store().UpdateOrgData(4, org);
  EXPECT_EQ(store().FindOrgData("WEST", 12), 4);
  EXPECT_EQ(store().FindOrgData("WEST", 13), -1);
  EXPECT_TRUE(messages.Calls.empty());

  EXPECT_EQ(store().FindOrgData("WEST", 2000), -1);
  EXPECT_EQ(store().FindOrgData("WESTX", 12), -1);
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[0].Text.rfind("Block index error - FindOrgData", 0), 0u);
  EXPECT_EQ(messages.Calls[1].Text.rfind("Entrance/Exit name incorrect length - FindOrgData value \"5\"", 0), 0u);
}

// An argument of 1 claims the slot, setting InUse and both minutes to 0xFFFF. An argument of 0
// only reports the free slot, so a repeated call returns 1 again.
TEST_F(StoreTest, ClaimingDefinitionSlotsSetsTheirEmptyValues) {
  const int permit = store().FindFreePermitData(1);
  ASSERT_EQ(permit, 0);
  PermitData p = store().GetPermitData(permit);
  EXPECT_EQ(+p.InUse, 1);
  EXPECT_EQ(+static_cast<uint16_t>(p.StartMinutes), 0xFFFF);
  EXPECT_EQ(+static_cast<uint16_t>(p.EndMinutes), 0xFFFF);
  EXPECT_EQ(store().FindFreePermitData(0), 1);
  EXPECT_EQ(store().FindFreePermitData(0), 1);  // not claimed

  const int slow = store().FindFreeSlowData(1);
  const SlowData s = store().GetSlowData(slow);
  // The raw bytes show the in-use flag at offset 0 and a zero at offset 1; both speed tables start
  // at -1.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(+s.SpeedsFirst[k], -1);
    EXPECT_EQ(+s.SpeedsSecond[k], -1);
  }
}

// Storing an in-use record raises the count to index plus one when it is below that: slot 5 gives
// 6, a later slot 2 leaves 6, and slow order 9 gives 10. A record not in use leaves the count at
// 0.
TEST_F(StoreTest, TableCountsRiseWithStoredRecordsInUse) {
  PermitData p{};
  store().UpdatePermitData(5, p);  // not in use: no change
  EXPECT_EQ(+store().GetCountData().Words[kCountPermits], 0);
  p.InUse = 1;
  store().UpdatePermitData(5, p);
  store().UpdatePermitData(2, p);
  EXPECT_EQ(+store().GetCountData().Words[kCountPermits], 6);
  SlowData s{};
  s.InUse = 1;
  store().UpdateSlowData(9, s);
  EXPECT_EQ(+store().GetCountData().Words[kCountSlowOrders], 10);
}

// The platform in slot 2 is not in use and is skipped, slot 3 matches, and the lookup is
// case-sensitive. On a fresh store the first free train icon slot is 0.
TEST_F(StoreTest, NamedLookupsAreExactAndSkipFreeSlots) {
  PlatformData platform{};
  SetFieldText(platform.Name, "Main");
  store().UpdatePlatformData(2, platform);  // not in use
  EXPECT_EQ(store().FindPlatformData("Main"), -1);
  platform.InUse = 1;
  store().UpdatePlatformData(3, platform);
  EXPECT_EQ(store().FindPlatformData("Main"), 3);
  EXPECT_EQ(store().FindPlatformData("main"), -1);

  TrainType type{};
  type.InUse = 1;
  SetFieldText(type.Name, "Coal");
  store().UpdateTrainType(9, type);
  EXPECT_EQ(store().FindTrainType("Coal"), 9);
  EXPECT_EQ(store().FindFreeTrainIconData(), 0);
}

}  // namespace
