/*
 * Tests the replay of playback recordings against the store. A recording is made live through the
 * store's own recorder, or built by hand as a zero-filled header followed by records laid out by
 * Append. StartReplay must come before any Read: it opens that file and positions it past the
 * header. Each PlaybackFile::Read(time) applies the records stamped up to that time and returns 8
 * while the replay goes on or 7 once it has ended. When it ends, PlaybackIn is closed and set to
 * null, and any damaged record also brings one message.
 */
#include "store/replay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store/fixed_text.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "tests/store/track_file_test_util.h"
#include "tests/support/stack_count_cell.h"
#include "tools/territory/demo_territory.h"

namespace {

using namespace track_test;

// Each test works on the demonstration territory. The destructor closes a replay file that a test
// left open before reaching its end.
class ReplayTest : public TrackFileTest {
 protected:
  ReplayTest() { territory::BuildDemonstrationTerritory(store()); }

  // Starts a recording through the store's own recorder, as a run with playback does.
  void StartRecording() {
    // The sink is set before Create so that every Update call the test makes afterwards reaches
    // the recorder and lands in the file.
    store().SetPlaybackSink(&store().Recorder());
    store().InitSimulationStatus();
    // The clock starts at 3600, the same time passed to Create, so the first recorded moment is
    // 3600 and a first Read(3600) applies it.
    store().SetSimClock(3600);
    store().OperatingMode = 1;
    store().Run.OutputHold = 0;
    // The queued dialog answer supplies the path Create saves to, which StartReplay later reopens.
    shell.SaveFileAnswers.push_back(In("run.ply"));
    ASSERT_EQ(PlaybackFile(store()).Create(3600), 0);
  }

  // Opens the recording for replay on an empty run, positioned behind its header.
  void StartReplay(const std::string& path) {
    store().InitSimulationStatus();
    // Mode 2 replays, where StartRecording used mode 1.
    store().OperatingMode = 2;
    store().PlaybackIn = std::fopen(path.c_str(), "rb");
    ASSERT_NE(store().PlaybackIn, nullptr);
    // Records start directly after the header, so the header is skipped unread.
    ASSERT_EQ(std::fseek(store().PlaybackIn, sizeof(PlaybackHeader), SEEK_SET), 0);
    store().NextPlaybackTime = -1;
  }

  // A recording made of a header and hand-made records.
  void WriteRecording(const Bytes& records) {
    // Only the header's size matters to these tests, since StartReplay seeks past it.
    Bytes file(sizeof(PlaybackHeader), 0);
    file.insert(file.end(), records.begin(), records.end());
    WriteBytes(In("made.ply"), file);
  }

  // Lays one record out as replay reads it: the 4-byte time in native order, one kind byte, a
  // 16-bit index only for kinds PlaybackKindHasIndex accepts, then the raw bytes of the record.
  // For a TrainStatus at index 1 the kind byte is at offset 4 and the image starts at offset 7.
  template <class Record>
  static void Append(Bytes& out, int32_t time, PlaybackKind kind, int index, const Record& record) {
    const auto put = [&](const void* p, size_t n) {
      const auto* b = static_cast<const uint8_t*>(p);
      out.insert(out.end(), b, b + n);
    };
    put(&time, 4);
    out.push_back(static_cast<uint8_t>(kind));
    if (PlaybackKindHasIndex(kind)) {
      // The index is narrowed to 16 bits, so 1000 and -1 both reach the file unchanged, ready for
      // the damaged-record cases.
      const int16_t index16 = static_cast<int16_t>(index);
      put(&index16, 2);
    }
    put(&record, sizeof record);
  }

  // Closing here keeps a failed assertion from leaking the file between tests.
  ~ReplayTest() override {
    if (store().PlaybackIn) std::fclose(store().PlaybackIn);
    store().PlaybackIn = nullptr;
  }
};

// A recorded run replays to the same run-time state, and a replay up to a moment applies only what is due.
TEST_F(ReplayTest, ARecordedRunReplaysToTheSameState) {
  StartRecording();
  Corvane3Data& s = store();
  TrainStatus train = s.GetTrainStatus(4);
  train.InUse = 1;
  train.HeadBlock = 5;
  train.Speed = 30;
  s.UpdateTrainStatus(4, train, 1);
  SwitchStatus sw = s.GetSwitchStatus(0);
  sw.Position = 1;
  s.UpdateSwitchStatus(0, sw);
  // Moments fall at 3600, 4200, 4800 and 4810, and each Read below stops at one of them.
  s.AdvanceSimClock(600);
  train.Speed = 50;
  train.HeadBlock = 6;
  s.UpdateTrainStatus(4, train);
  BlockStatus block = s.GetBlockStatus(6);
  block.Occupancy = 3;
  block.Trains[0] = 4;
  s.UpdateBlockStatus(6, block);
  PermitStatus permit = s.GetPermitStatus(2);
  permit.InUse = 1;
  permit.State = 3;
  s.UpdatePermitStatus(2, permit);
  s.AddNewOSHit(6, 4, s.GetSimClock());
  s.AdvanceSimClock(600);
  s.FreePermitStatus(2);
  StackData stack = s.GetStackData(0);
  stack.InUse = 1;
  stack.EntranceSignal = 3001;
  s.UpdateStackData(0, stack);
  s.AdvanceSimClock(10);
  PlaybackFile(s).Close();

  const TrainStatus endTrain = s.GetTrainStatus(4);
  const BlockStatus endBlock = s.GetBlockStatus(6);

  StartReplay(In("run.ply"));
  // Read(3600) applies only the records stamped 3600: train speed 30 and the switch. The block
  // stamped 4200 is still unapplied, and 8 says more remain.
  EXPECT_EQ(PlaybackFile(s).Read(3600), 8);
  EXPECT_EQ(+s.GetTrainStatus(4).Speed, 30) << "only the first moment applied";
  EXPECT_EQ(+s.GetSwitchStatus(0).Position, 1);
  EXPECT_EQ(+s.GetBlockStatus(6).Occupancy, 0);
  EXPECT_EQ(+s.RecordingSuppressed, 0);
  // The 4200 moment brings the permit and the OS hit.
  EXPECT_EQ(PlaybackFile(s).Read(4200), 8);
  EXPECT_EQ(+s.GetPermitStatus(2).InUse, 1);
  EXPECT_EQ(s.GetOSHitCount(), 1);
  // A time past every record drains the rest, closes the file and returns 7.
  EXPECT_EQ(PlaybackFile(s).Read(100000), 7);
  EXPECT_EQ(s.PlaybackIn, nullptr);
  const TrainStatus replayedTrain = s.GetTrainStatus(4);
  // memcmp compares the whole images, so every byte of the replayed train and block must match the
  // live end state, not just the fields set here.
  EXPECT_EQ(0, std::memcmp(&endTrain, &replayedTrain, sizeof endTrain));
  const BlockStatus replayedBlock = s.GetBlockStatus(6);
  EXPECT_EQ(0, std::memcmp(&endBlock, &replayedBlock, sizeof endBlock));
  EXPECT_EQ(+s.GetPermitStatus(2).InUse, 0);
  EXPECT_EQ(+s.GetStackData(0).EntranceSignal, 3001);
  // A clean recording ends without any message.
  EXPECT_TRUE(messages.Calls.empty());
}

// Handing a train slot out again clears its former train's OS hits; the replay clears them too, and the
// ring's count stays where the recording had it.
TEST_F(ReplayTest, AReusedTrainSlotsClearedHitsReplay) {
  StartRecording();
  Corvane3Data& s = store();
  s.AddNewOSHit(6, 0, s.GetSimClock());
  s.AddNewOSHit(7, 1, s.GetSimClock());
  s.AdvanceSimClock(60);
  // Handing out slot 0 clears train 0's OS hit, which the recording captures as the hit's device
  // becoming 0xFFFF.
  ASSERT_EQ(s.FindFreeTrainStatus(), 0);
  ASSERT_EQ(+s.GetOSHit(0).Device, 0xFFFF);
  s.AdvanceSimClock(60);
  PlaybackFile(s).Close();

  StartReplay(In("run.ply"));
  EXPECT_EQ(PlaybackFile(s).Read(3600), 8);
  EXPECT_EQ(+s.GetOSHit(0).Device, 6);
  // Train 1's hit in slot 1 is untouched, and clearing a hit does not lower the count of 2.
  EXPECT_EQ(PlaybackFile(s).Read(100000), 7);
  EXPECT_EQ(+s.GetOSHit(0).Device, 0xFFFF);
  EXPECT_EQ(+s.GetOSHit(1).Device, 7);
  EXPECT_EQ(s.GetOSHitCount(), 2);
}

// A file holding nothing past its header ends at the first Read without a message. The end of a
// replay is what sets RecordingSuppressed, which stays 0 while records remain.
TEST_F(ReplayTest, AHeaderOnlyRecordingEndsAtTheFirstTick) {
  WriteRecording({});
  StartReplay(In("made.ply"));
  EXPECT_EQ(PlaybackFile(store()).Read(0), 7);
  EXPECT_EQ(store().PlaybackIn, nullptr);
  EXPECT_EQ(+store().RecordingSuppressed, 1);
  EXPECT_TRUE(messages.Calls.empty());
}

// A damaged record ends the replay with a message and applies nothing of itself.
TEST_F(ReplayTest, ADamagedRecordEndsTheReplay) {
  TrainStatus train{};
  train.InUse = 1;
  train.Speed = 70;
  struct Case {
    const char* name;
    Bytes records;
  };
  Bytes unknownKind;
  Append(unknownKind, 10, PlaybackKind::TrainStatus, 1, train);
  // Byte 4 is the kind byte that follows the 4-byte time.
  unknownKind[4] = 15;
  Bytes badIndex;
  Append(badIndex, 10, PlaybackKind::TrainStatus, 1000, train);
  Bytes negativeIndex;
  Append(negativeIndex, 10, PlaybackKind::StackData, -1, StackData{});
  Bytes shortImage;
  Append(shortImage, 10, PlaybackKind::TrainStatus, 1, train);
  // Cutting 3 bytes leaves the train image incomplete.
  shortImage.resize(shortImage.size() - 3);
  // Four time bytes with no kind byte behind them.
  Bytes noKind = {10, 0, 0, 0};
  Bytes hitsMovedOut;
  Append(hitsMovedOut, 10, PlaybackKind::OSHit, 0, OSHitsMovedRecord(1, kMaxTrainStatus));
  Bytes hitsMovedBack;
  Append(hitsMovedBack, 10, PlaybackKind::OSHit, 0, OSHit{0xFFFF, 1, -5});
  // Each case writes its own file and restarts the replay, so no case sees another's state.
  for (const Case& c :
       {Case{"kind 15", unknownKind}, Case{"index 1000", badIndex}, Case{"index -1", negativeIndex},
        Case{"short image", shortImage}, Case{"no kind", noKind}, Case{"OS hits moved to slot 1000", hitsMovedOut},
        Case{"OS hits moved to slot -6", hitsMovedBack}}) {
    WriteRecording(c.records);
    StartReplay(In("made.ply"));
    // Cleared after StartReplay so only Read's message is counted.
    messages.Calls.clear();
    EXPECT_EQ(PlaybackFile(store()).Read(100), 7) << c.name;
    ASSERT_EQ(messages.Calls.size(), 1u) << c.name;
    EXPECT_EQ(messages.Calls[0].Text, "Problem with playback file.") << c.name;
    // The image carried InUse 1 for slot 1, so 0 shows the damaged record was rejected before
    // anything of it was applied.
    EXPECT_EQ(+store().GetTrainStatus(1).InUse, 0) << c.name;
    EXPECT_EQ(store().PlaybackIn, nullptr) << c.name;
  }
}

// A permit image not in use frees a slot that is in use, and leaves a free slot alone.
TEST_F(ReplayTest, APermitIsFreedOnlyWhenInUse) {
  // A value-initialised image is not in use, so both records ask to free their slots.
  PermitStatus freed{};
  Bytes records;
  Append(records, 10, PlaybackKind::PermitStatus, 3, freed);
  Append(records, 10, PlaybackKind::PermitStatus, 4, freed);
  WriteRecording(records);
  StartReplay(In("made.ply"));
  // Slot 3 is put in use after StartReplay so the replay finds it occupied; slot 4 stays free.
  PermitStatus inUse = store().GetPermitStatus(3);
  inUse.InUse = 1;
  store().UpdatePermitStatus(3, inUse);
  EXPECT_EQ(PlaybackFile(store()).Read(10), 7);
  EXPECT_EQ(+store().GetPermitStatus(3).InUse, 0);
  EXPECT_TRUE(messages.Calls.empty()) << "no internal error for the free slot";
}

// A replayed stack command shows in its entrance's count at once: the entrances the slot held and holds are
// drawn again, each with the cell beside it where the count stands.
TEST_F(ReplayTest, AReplayedStackCommandRedrawsTheCountsOfItsEntrances) {
  // Each command's exit is the signal after its entrance, so the two commands share no signal.
  const auto command = [](int entrance) {
    StackData data{};
    data.InUse = 1;
    data.EntranceSignal = static_cast<int16_t>(entrance);
    data.ExitSignal = static_cast<int16_t>(entrance + 1);
    return data;
  };
  const auto countCellRedrawn = [&](int signal) { return StackCountCellRedrawn(store(), shell, signal); };
  Bytes records;
  Append(records, 10, PlaybackKind::StackData, 0, command(3));
  Append(records, 20, PlaybackKind::StackData, 0, command(30));
  WriteRecording(records);
  StartReplay(In("made.ply"));
  // Cleared before each Read so only that Read's redraws are seen.
  shell.Invalidated.clear();
  PlaybackFile(store()).Read(10);
  EXPECT_EQ(+store().GetStackData(0).EntranceSignal, 3);
  EXPECT_TRUE(countCellRedrawn(3));
  EXPECT_FALSE(countCellRedrawn(30));
  shell.Invalidated.clear();
  PlaybackFile(store()).Read(20);
  EXPECT_EQ(+store().GetStackData(0).EntranceSignal, 30);
  // The second command moves slot 0 from entrance 3 to 30, so both counts change and both cells
  // are redrawn.
  EXPECT_TRUE(countCellRedrawn(3)) << "the count the command left";
  EXPECT_TRUE(countCellRedrawn(30));
}

// A platform's open window is rebuilt once a replayed train has stopped there, as the live run rebuilds it, once
// for the moment's records; a stop already made, or another platform's window, is left alone.
TEST_F(ReplayTest, APlatformsOpenWindowIsRebuiltWhenAReplayedTrainHasStoppedThere) {
  // The image marks stops at platforms 2 and 5.
  TrainStop stopped{};
  stopped.Stops[2] = 1;
  stopped.Stops[5] = 1;
  TrainStop again = stopped;
  again.OSRecorded[0] = 1;  // the same stops, written again
  Bytes records;
  // Trains 0 and 1 both stop at platform 2 in the same moment, yet the expected refreshes list it
  // once. Platform 5 has no open window, and window 7 has no stop.
  Append(records, 10, PlaybackKind::TrainStop, 0, stopped);
  Append(records, 10, PlaybackKind::TrainStop, 1, stopped);
  Append(records, 20, PlaybackKind::TrainStop, 0, again);
  WriteRecording(records);
  StartReplay(In("made.ply"));
  lists.OpenPlatformWindows = {2, 7};
  EXPECT_EQ(PlaybackFile(store()).Read(10), 8);
  EXPECT_EQ(lists.PlatformRefreshes, std::vector<int>{2});
  lists.PlatformRefreshes.clear();
  // At time 20, train 0's stops are unchanged, so no platform refreshes.
  EXPECT_EQ(PlaybackFile(store()).Read(20), 7);
  EXPECT_TRUE(lists.PlatformRefreshes.empty());
}

// OS hits replay into the ring as recording fills it.
TEST_F(ReplayTest, OSHitsWrapAtTheRingsEnd) {
  Bytes records;
  Append(records, 10, PlaybackKind::OSHit, 0, OSHit{7, 1, 100});
  WriteRecording(records);
  StartReplay(In("made.ply"));
  // The count stands one short of the ring's size, so the replayed hit takes the last slot and the
  // count wraps to 0.
  store().SetOSHitCount(kMaxOSHits - 1);
  EXPECT_EQ(PlaybackFile(store()).Read(10), 7);
  EXPECT_EQ(+store().GetOSHit(kMaxOSHits - 1).Device, 7);
  EXPECT_EQ(store().GetOSHitCount(), 0);
}

// Alert lines scroll at 50 and the selection follows; the status bar shows the new line.
TEST_F(ReplayTest, AlertLinesAreAppended) {
  // The text buffer is sized as an alert record so Append writes exactly the record's bytes.
  char text[kPlaybackAlertBytes] = {};
  std::strcpy(text, "ALERT 0051  late");
  Bytes records;
  Append(records, 10, PlaybackKind::AlertLine, 0, text);
  WriteRecording(records);
  StartReplay(In("made.ply"));
  RunState& run = store().Run;
  for (int i = 0; i < kAlertLines; ++i) SetFieldText(run.AlertLines[i].data(), kAlertLineChars, std::to_string(i));
  run.AlertLinesUsed = kAlertLines;
  run.SelectedAlertLine = 10;
  OptionData options = store().GetOptionData();
  options.DisplayLastAlert = 0;
  store().UpdateOptionData(options);
  // A full list scrolls up by one, so the new line lands in the last slot and the selection moves
  // from 10 to 9 to stay on the same text.
  EXPECT_EQ(PlaybackFile(store()).Read(10), 7);
  EXPECT_STREQ(run.AlertLines[0].data(), "1");
  EXPECT_STREQ(run.AlertLines[49].data(), "ALERT 0051  late");
  EXPECT_EQ(run.SelectedAlertLine, 9);
  EXPECT_EQ(run.AlertCounter, 0) << "no alert number is taken";
}

// View records follow the recorded view only with "Automatically scroll screen" on.
TEST_F(ReplayTest, ViewRecordsFollowTheOption) {
  Bytes records;
  // The record asks for scroll position (3, 4) and zoom divisor 2.
  Append(records, 10, PlaybackKind::View, 0, PlaybackView{3, 4, 2, 0});
  for (uint8_t autoScroll : {0, 1}) {
    WriteRecording(records);
    StartReplay(In("made.ply"));
    OptionData options = store().GetOptionData();
    options.AutoScroll = autoScroll;
    options.ClassicDisplay = 1;
    store().UpdateOptionData(options);
    // The divisor starts at 1 so a change to 2 shows the record was followed.
    store().ZoomDivisor = 1;
    EXPECT_EQ(PlaybackFile(store()).Read(10), 7);
    if (autoScroll == 0) {
      EXPECT_TRUE(shell.ScrollPositions.empty());
      EXPECT_EQ(store().ZoomDivisor, 1);
      continue;
    }
    EXPECT_EQ(store().ZoomDivisor, 2);
    EXPECT_EQ(shell.ZoomSwaps, 1);
    ASSERT_EQ(shell.ScrollPositions.size(), 1u);
    EXPECT_EQ(shell.ScrollPositions[0], std::make_pair(3, 4));
    ASSERT_EQ(shell.ScrollRanges.size(), 1u);
    // With the divisor now 2, the ranges are 40 × 16 / 2 = 320 and 30 × 16 / 2 = 240.
    EXPECT_EQ(shell.ScrollRanges[0], (FakeShellService::Ranges{40 * 16 / 2, 30 * 16 / 2, 1}));
    EXPECT_EQ(shell.ClassicDisplayToggles, 1) << "the recorded display differs from the current one";
  }
}

TEST(PlaybackJump, TargetsFollowDayTimeAndWeek) {
  // 108000 seconds, which is day 1 at 06:00.
  const int32_t mondaySix = 86400 + 6 * 3600;
  struct Case {
    int32_t minutes, day, weeks, start, target;
  };
  for (const Case& c :
       {Case{870, 2, 0, mondaySix, 225000}, Case{0, 0, 0, mondaySix, mondaySix}, Case{360, 1, 0, mondaySix, mondaySix},
        Case{60, 0, 1, mondaySix, 604800 + 3600}, Case{0, 0, 0, -1, 0}}) {
    // Day 2 at 870 minutes gives 2 × 86400 + 870 × 60 = 225000. An all-zero choice returns the
    // start itself, one week and 60 minutes gives 604800 + 3600, and a start of -1 gives 0.
    EXPECT_EQ(PlaybackJumpTarget(c.minutes, c.day, c.weeks, c.start), c.target)
        << c.minutes << " " << c.day << " " << c.weeks;
  }
  // A start one week and five minutes past Monday 06:00 shows as 06:05 on "Mo" with Day 1, so
  // whole weeks drop out of the fields.
  const PlaybackStartFields fields = MakePlaybackStartFields(mondaySix + 7 * 86400 + 5 * 60);
  EXPECT_EQ(fields.TimeText, "06:05");
  EXPECT_EQ(fields.DayText, "Mo");
  EXPECT_EQ(fields.Day, 1);
}

}  // namespace
