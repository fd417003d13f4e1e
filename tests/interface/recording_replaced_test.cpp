// A recording ends with the run it records. Whatever replaces the run (a territory or a saved run loaded from
// the File menu, a restart, a playback, CTC control, the External I/O peer's load and simload) ends the
// recording where the run was replaced: every record it held back written and its file closed, so that
// nothing of the run that follows lands in it. The mode stays the one the user chose, with its option and its
// menu check: the next new run asks for a recording of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/run_control.h"
#include "interface/xfer_msg.h"
#include "store/command_ids.h"
#include "store/file_commands.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/kept_state.h"

namespace {

using ::testing::Pair;

constexpr const char* kPlaybackFileNext = "The next dialog will ask for the name of the playback file.";

// Who asks for the recording of the run that follows a replacement.
enum class NextRecording { AskedByStart, AskedByTheLoad, None };

struct Replacement {
  const char* Name;
  int32_t Mode;  // the operating mode after it
  NextRecording Next;
};

// (time, kind, index) of each record of a recording.
using Stamps = std::vector<std::tuple<int32_t, int, int>>;

//   x:    2      9   11    18   20    27   29    36
//   WST   ===B0===   ===B1===   ===B2===   ===B3===  EST     y=4, a signal at each end of each block
// Start time 08:00 every day: train 101 in B1 heading east, under R1 cleared to B2.
class RecordedRunTest : public InterfaceTest {
 protected:
  void SetUp() override {
    Territory();
    // A recorded run, a minute and two ticks in: its file closed at the minute, the train's move held since.
    store().OperatingMode = operating_mode::kRecording;
    shell.SaveFileAnswers.push_back(recording);
    ASSERT_TRUE(control.StartSimulation(1, 480, 0));
    ASSERT_TRUE(store().Recorder().RecordingOpen);
    ASSERT_EQ(engine.ClearSignal(SignalDevice(right[1]), 0, kScreenRequest), 1);
    run().SimStopped = 0;
    for (int i = 0; i < 8; ++i) engine.Tick();
    ASSERT_EQ(store().OperatingMode, operating_mode::kRecording);
    ASSERT_NE(store().HeldTrainStatus.Time, -1) << "the train's last move is held";
    messages.Calls.clear();
    shell.MenuChecks.clear();
  }

  // The territory on file, a saved run of it and a recording of it to replay; External I/O on, the mode that
  // records chosen in the options, and nothing recorded yet.
  void Territory() {
    for (int i = 0; i < 4; ++i) {
      b[i] = Block("B" + std::to_string(i), 2 + 9 * i, 9 + 9 * i);
      if (i > 0) t.Link(b[i - 1], b[i]);
      left[i] = t.Signal(b[i], End::Left, "L" + std::to_string(i));
      right[i] = t.Signal(b[i], End::Right, "R" + std::to_string(i));
    }
    t.Location("WST", b[0], End::Left);
    t.Location("EST", b[3], End::Right);
    const int type = t.TrainType("Freight");
    const int data = t.Train({.Id = "101", .Type = type, .Entrance = "WST", .Exit = "EST", .EntranceMinutes = 480});
    t.StartTime(480, {{.Train = data, .Block = b[1], .Direction = 1}});
    Ready();
    track = (folder() / "line.trk").string();
    ASSERT_EQ(TrackFile(store()).Write(track, 0), 0);
    store().InitTerritoryData();
    ASSERT_EQ(TrackFile(store()).Load(track, 0), 0);
    SetFieldText(store().TrackFilePath, track);
    saved = (folder() / "line.ssm").string();
    ASSERT_EQ(SimulationFile(store()).Save(saved), 0);
    replay = HeaderOnlyRecording();
    OptionData options = store().GetOptionData();
    options.ExternalIOOn = 1;
    options.EIOLastReceived = -1;
    options.Flag10 = 1;
    store().UpdateOptionData(options);
    store().SetPlaybackSink(nullptr);  // the store's own recorder
  }

  // A recording of this territory that holds no record: the playback a case opens.
  std::string HeaderOnlyRecording() {
    PlaybackHeader header{};
    std::memcpy(header.Magic, kPlaybackMagic, sizeof header.Magic);
    header.Version = 31;
    SetFieldText(header.TrackPath, track);
    header.TrackVersion = static_cast<int16_t>(store().LoadedTrackVersion);
    header.Identity1 = store().TrackIdentity1;
    header.Identity2 = store().TrackIdentity2;
    header.ChangeCount = header.ChangeCountCopy = store().ChangeCount;
    header.ClockAtStart = header.StartTime = 86400 + 8 * 3600;
    header.StartDay = 1;
    header.EndTime = -1;
    const std::string path = (folder() / "replay.ply").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&header), sizeof header);
    return path;
  }

  Stamps Records() const { return Records(recording); }
  static Stamps Records(const std::string& path) {
    const std::vector<unsigned char> file = kept_state::ReadAll(path);
    Stamps stamps;
    size_t at = sizeof(PlaybackHeader);
    while (at + kPlaybackRecordHead <= file.size()) {
      int32_t time;
      std::memcpy(&time, &file[at], 4);
      const auto kind = static_cast<PlaybackKind>(file[at + 4]);
      int16_t index = -1;
      if (PlaybackKindHasIndex(kind)) std::memcpy(&index, &file[at + kPlaybackRecordHead], 2);
      stamps.emplace_back(time, file[at + 4], index);
      at += kPlaybackRecordHead + PlaybackImageBytes(kind);
    }
    EXPECT_EQ(at, file.size()) << "whole records";
    return stamps;
  }

  // The External I/O peer's command, carried out by the next tick.
  void Command(const std::string& line) {
    std::ofstream(File(xfer::kEIOCommandFile), std::ios::binary) << line << "\n";
    engine.Tick();
  }

  // Replaces the run by the path named.
  void Replace(const std::string& path) {
    FileCommands files(store());
    if (path == "ChangeTerritory") {
      shell.OpenFileAnswers.push_back(track);
      files.CmChangeTerritory();
    } else if (path == "OpenSavedSimulation") {
      shell.OpenFileAnswers.push_back(saved);
      files.CmOpenSavedSimulation();
    } else if (path == "RecentFile") {
      files.AddOldFile(saved);
      files.CmOpenOldFile(command_id::kOldFileFirst);
    } else if (path == "Restart") {
      files.AddOldFile(track);
      messages.ScriptAnswers({MessageResult::Yes});
      files.CmRestartSimulation();
    } else if (path == "ExternalIOLoad") {
      shell.SaveFileAnswers.push_back(next);
      Command("control,0001,load,12:00:00," + track + ",MO,08:00");
    } else if (path == "ExternalIOSimLoad") {
      Command("control,0001,simload,12:00:00," + saved);
    } else if (path == "Playback") {
      shell.OpenFileAnswers.push_back(replay);
      dialogs.PlaybackTimeResults.push_back(1);
      control.CmPlayback();
      EXPECT_EQ(store().PreviousOperatingMode, operating_mode::kRecording) << "the mode after the replay";
    } else if (path == "PlaybackGivenUpAtItsTime") {
      // The recording chosen is read and the run reset to its start before the time dialog is cancelled.
      shell.OpenFileAnswers.push_back(replay);
      dialogs.PlaybackTimeResults.push_back(0);
      control.CmPlayback();
    } else if (path == "CTCControlOnAndOff") {
      control.CmCTCControl();
      control.CmCTCControl();
    } else if (path == "SimulationWithPlaybackAgain") {
      // Chosen again while a recorded run goes on: the run is restarted, and the next Start records afresh.
      messages.ScriptAnswers({MessageResult::Yes});
      control.CmSimulationWithPlayback();
      EXPECT_EQ(+run().AwaitingStart, 1);
    } else {
      FAIL() << "no path " << path;
    }
  }

  // The check the Mode menu item was last given: 1 checked, 0 unchecked, -1 none since the set-up.
  int LastCheck(int command) const {
    int check = -1;
    for (const auto& [id, checked] : shell.MenuChecks)
      if (id == command) check = checked ? 1 : 0;
    return check;
  }

  int b[4] = {}, left[4] = {}, right[4] = {};
  std::string track, saved, replay, recording = (folder() / "run.ply").string(),
                                    next = (folder() / "next.ply").string();
  RunControl control{engine};
};

class RecordingReplacedTest : public RecordedRunTest, public ::testing::WithParamInterface<Replacement> {};

TEST_P(RecordingReplacedTest, TheRecordingEndsWithItsHeldRecordsAndTheNextRunIsNotInIt) {
  // The held records go out as any close writes them: the earlier first, the train at a tie.
  const auto& train = store().HeldTrainStatus;
  const auto& block = store().HeldBlockStatus;
  const bool blockFirst = block.Time != -1 && block.Time < train.Time;
  Stamps held;
  if (blockFirst) held.emplace_back(block.Time, 1, block.Index);
  held.emplace_back(train.Time, 0, train.Index);
  if (!blockFirst && block.Time != -1) held.emplace_back(block.Time, 1, block.Index);
  Stamps expected = Records();
  expected.insert(expected.end(), held.begin(), held.end());

  Replace(GetParam().Name);
  EXPECT_EQ(Records(), expected);
  // Closed, unless the peer's load has begun the next recording.
  if (GetParam().Next != NextRecording::AskedByTheLoad) {
    EXPECT_EQ(store().PlaybackOut, nullptr);
  }
  // The mode is the user's: kept, in the option file's flag and on the Mode menu too (CTC control, while on,
  // takes the menu's check for itself).
  EXPECT_EQ(store().OperatingMode, GetParam().Mode);
  EXPECT_EQ(+store().GetOptionData().Flag10, 1);
  EXPECT_NE(LastCheck(command_id::kModeSimulation), 1);
  if (GetParam().Mode == operating_mode::kRecording) {
    EXPECT_NE(LastCheck(command_id::kModeRecording), 0);
  }

  // The run that took its place goes on, unrecorded there; a new run asks for a recording of its own.
  const bool asked = std::any_of(messages.Calls.begin(), messages.Calls.end(),
                                 [](const MessageCall& call) { return call.Text == kPlaybackFileNext; });
  EXPECT_EQ(asked, GetParam().Next == NextRecording::AskedByTheLoad);
  if (GetParam().Next == NextRecording::AskedByStart) {
    ASSERT_EQ(+run().AwaitingStart, 1) << "no run is prepared";
    shell.SaveFileAnswers.push_back(next);
    messages.Calls.clear();
    ASSERT_TRUE(control.StartSimulation(1, 480, 0));
    ASSERT_FALSE(messages.Calls.empty());
    EXPECT_EQ(messages.Calls[0].Text, kPlaybackFileNext);
    ASSERT_EQ(engine.ClearSignal(SignalDevice(right[1]), 0, kScreenRequest), 1);
  }
  run().SimStopped = 0;
  for (int i = 0; i < 12; ++i) engine.Tick();
  EXPECT_EQ(Records(), expected);
  if (GetParam().Next != NextRecording::None) {
    PlaybackFile(store()).Close();
    EXPECT_GT(kept_state::ReadAll(next).size(), sizeof(PlaybackHeader)) << "the new run is recorded";
    EXPECT_EQ(FieldText(store().PlaybackFileName), next);
  } else {
    EXPECT_FALSE(std::filesystem::exists(next));
  }
}

const Replacement kReplacements[] = {
    {"ChangeTerritory", operating_mode::kRecording, NextRecording::AskedByStart},
    {"OpenSavedSimulation", operating_mode::kRecording, NextRecording::None},
    {"RecentFile", operating_mode::kRecording, NextRecording::None},
    {"Restart", operating_mode::kRecording, NextRecording::AskedByStart},
    {"ExternalIOLoad", operating_mode::kRecording, NextRecording::AskedByTheLoad},
    {"ExternalIOSimLoad", operating_mode::kRecording, NextRecording::None},
    {"Playback", operating_mode::kPlayback, NextRecording::None},
    {"PlaybackGivenUpAtItsTime", operating_mode::kRecording, NextRecording::AskedByStart},
    {"CTCControlOnAndOff", operating_mode::kRecording, NextRecording::None},
    {"SimulationWithPlaybackAgain", operating_mode::kRecording, NextRecording::AskedByStart},
};

INSTANTIATE_TEST_SUITE_P(EveryPath, RecordingReplacedTest, ::testing::ValuesIn(kReplacements),
                         [](const auto& info) { return std::string(info.param.Name); });

// A replacement given up before anything of the run was taken leaves the recording going on.
TEST_F(RecordedRunTest, ACancelledChangeOfTerritoryLeavesTheRecordingGoingOn) {
  const size_t records = Records().size();
  FileCommands(store()).CmChangeTerritory();  // the dialog is cancelled
  EXPECT_EQ(store().OperatingMode, operating_mode::kRecording);
  EXPECT_TRUE(store().Recorder().RecordingOpen);
  run().SimStopped = 0;
  for (int i = 0; i < 6; ++i) engine.Tick();  // a minute, whose close writes what is held
  EXPECT_GT(Records().size(), records);
}

// The peer's commands of one file: a signal cleared, then a load. The run replaced ends its recording with the
// signal it cleared; the new run's recording, begun in the same tick, holds nothing of the run before.
TEST_F(RecordedRunTest, APeersLoadAfterItsOtherCommandsEndsTheRecordingWithThemAndTheNextHoldsOnlyItsOwnRun) {
  const size_t before = Records().size();
  shell.SaveFileAnswers.push_back(next);
  std::ofstream(File(xfer::kEIOCommandFile), std::ios::binary)
      << "signal,0001,R2,12:00:00,clear\n"
      << "control,0002,load,12:00:00," << track << ",MO,08:00\n";
  engine.Tick();
  ASSERT_EQ(FieldText(store().PlaybackFileName), next) << "the load's run is recorded";
  const auto clearOfR2 = [&](const auto& record) {
    return std::get<1>(record) == static_cast<int>(PlaybackKind::SignalStatus) && std::get<2>(record) == right[2];
  };
  const Stamps ended = Records();
  EXPECT_TRUE(std::any_of(ended.begin() + static_cast<std::ptrdiff_t>(before), ended.end(), clearOfR2))
      << "the cleared signal ends the recording of the run that cleared it";
  run().SimStopped = 0;
  for (int i = 0; i < 6; ++i) engine.Tick();
  PlaybackFile(store()).Close();
  const Stamps begun = Records(next);
  EXPECT_FALSE(begun.empty());
  EXPECT_TRUE(std::none_of(begun.begin(), begun.end(), clearOfR2)) << "the run before's signal in the new recording";
}

// The peer's load in the mode that records, the recording's file not named and going on without one declined: the
// territory is loaded with no run prepared, and the peer is told so.
TEST_F(RecordedRunTest, APeersLoadWhoseRunTheUserDeclinesWithoutARecordingIsAnswered) {
  const size_t sent = Indications().size();
  messages.ScriptAnswers({MessageResult::Ok, MessageResult::No});  // the file's dialog is cancelled meanwhile
  // Behind the boxes, the clock and performance panes show the loaded territory's reset run, not the run before.
  const size_t shownBefore = shell.StatusTexts.size();
  std::vector<StatusPane> refreshed;
  messages.WhileShown = [&](const MessageCall&) {
    refreshed.clear();
    for (size_t i = shownBefore; i < shell.StatusTexts.size(); ++i) refreshed.push_back(shell.StatusTexts[i].first);
  };
  const std::string load = "control,0001,load,12:00:00," + track + ",MO,08:00";
  Command(load);
  messages.WhileShown = nullptr;
  EXPECT_THAT(refreshed, ::testing::IsSupersetOf({StatusPane::Clock, StatusPane::Performance}));
  EXPECT_EQ(+run().AwaitingStart, 1) << "no run is prepared";
  EXPECT_EQ(store().OperatingMode, operating_mode::kRecording);
  const std::vector<std::string> lines = Indications();
  ASSERT_EQ(lines.size(), sent + 1);
  EXPECT_THAT(lines.back(), ::testing::StartsWith("CMDERROR,"));
  EXPECT_THAT(lines.back(), ::testing::HasSubstr("the simulation was not started"));
  EXPECT_THAT(lines.back(), ::testing::EndsWith(",\"" + load + "\""));
}

// A recording played back with External I/O on: the replay is not the field, so the peer is sent nothing of it,
// while it runs or once it is over; and at every tick the clock is that of the picture shown, the run as it was
// at that clock.
TEST_F(RecordedRunTest, AReplaySendsThePeerNothingAndShowsTheClockOfItsPicture) {
  std::map<int32_t, std::vector<kept_state::Table>> live;
  for (int i = 0; i < 30; ++i) {
    engine.Tick();
    live.insert_or_assign(store().SimClock, kept_state::StateOf(store()));
  }
  PlaybackFile(store()).Close();
  shell.OpenFileAnswers.push_back(recording);
  dialogs.PlaybackTimeResults.push_back(1);
  control.CmPlayback();
  ASSERT_EQ(store().OperatingMode, operating_mode::kPlayback);
  const std::vector<std::string> sent = Indications();
  ASSERT_FALSE(sent.empty()) << "the run before reported its changes";
  int compared = 0;
  for (int i = 0; i < 100 && store().OperatingMode == operating_mode::kPlayback; ++i) {
    engine.Tick();
    EXPECT_EQ(Indications(), sent) << "at clock " << store().SimClock;
    const auto at = live.find(store().SimClock);
    if (at == live.end() || store().OperatingMode != operating_mode::kPlayback) continue;
    ++compared;
    const std::vector<kept_state::Table> shown = kept_state::StateOf(store());
    for (size_t t = 0; t < shown.size(); ++t)
      EXPECT_TRUE(shown[t].Bytes == at->second[t].Bytes) << shown[t].Name << " at clock " << store().SimClock;
  }
  ASSERT_EQ(store().OperatingMode, operating_mode::kRecording) << "the mode the playback was opened from";
  EXPECT_GT(compared, 20);
  EXPECT_EQ(messages.Calls.back().Text, "Playback is over.");
  for (int i = 0; i < 6; ++i) engine.Tick();
  EXPECT_EQ(Indications(), sent) << "nothing of the replay once it is over";
}

// The Active Train List open through a replay: the replay refills it on the minute, as the live run does, not
// on every tick its trains move.
TEST_F(RecordedRunTest, AReplayRefillsTheOpenActiveTrainListOnTheMinute) {
  lists.OpenLists.push_back(ListWindow::ActiveTrains);
  for (int i = 0; i < 30; ++i) engine.Tick();
  PlaybackFile(store()).Close();
  shell.OpenFileAnswers.push_back(recording);
  dialogs.PlaybackTimeResults.push_back(1);
  control.CmPlayback();
  ASSERT_EQ(store().OperatingMode, operating_mode::kPlayback);
  lists.Refreshed.clear();
  std::vector<int32_t> refilledAt;
  for (int i = 0; i < 100 && store().OperatingMode == operating_mode::kPlayback; ++i) {
    const size_t before = lists.Refreshed.size();
    engine.Tick();
    if (std::count(lists.Refreshed.begin() + static_cast<std::ptrdiff_t>(before), lists.Refreshed.end(),
                   ListWindow::ActiveTrains) > 0)
      refilledAt.push_back(store().SimClock);
  }
  EXPECT_FALSE(refilledAt.empty()) << "the replayed train changed the list";
  for (const int32_t clock : refilledAt) EXPECT_EQ(clock % 60, 0) << "refilled at clock " << clock;
}

}  // namespace

// With the mode that records chosen but no recording made for the run (a saved run opened, loaded by the
// External I/O peer or opened over a replay), the run is not recorded: the file the recorder last named (an
// earlier run's recording, or the one just replayed) must not have the run appended to it.
class NoRecordingOpenTest : public RecordedRunTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    Territory();
    // A run going on, saved as the user saves one.
    store().OperatingMode = operating_mode::kSimulation;
    ASSERT_TRUE(control.StartSimulation(1, 480, 0));
    ASSERT_EQ(engine.ClearSignal(SignalDevice(right[1]), 0, kScreenRequest), 1);
    run().SimStopped = 0;
    for (int i = 0; i < 3; ++i) engine.Tick();
    running = (folder() / "running.ssm").string();
    ASSERT_EQ(SimulationFile(store()).Save(running), 0);
    // An earlier session's recording, named in its options; then Mode > Simulation (with playback).
    earlier = (folder() / "earlier.ply").string();
    std::filesystem::copy_file(replay, earlier);
    SetFieldText(store().PlaybackFileName, earlier);
    messages.ScriptAnswers({MessageResult::Yes});
    control.CmSimulationWithPlayback();
    ASSERT_EQ(store().OperatingMode, operating_mode::kRecording);
    ASSERT_EQ(+run().AwaitingStart, 1);
  }
  std::string running, earlier;
};

TEST_P(NoRecordingOpenTest, TheRunIsAppendedToNoEarlierFile) {
  const std::string path = GetParam();
  if (path == "OpenSavedSimulation") {
    shell.OpenFileAnswers.push_back(running);
    FileCommands(store()).CmOpenSavedSimulation();
  } else if (path == "ExternalIOSimLoad") {
    Command("control,0001,simload,12:00:00," + running);
  } else if (path == "OpenSavedSimulationOverAReplay") {
    shell.OpenFileAnswers.push_back(replay);
    dialogs.PlaybackTimeResults.push_back(1);
    control.CmPlayback();
    ASSERT_EQ(store().OperatingMode, operating_mode::kPlayback);
    shell.OpenFileAnswers.push_back(running);
    FileCommands(store()).CmOpenSavedSimulation();
    EXPECT_EQ(store().OperatingMode, operating_mode::kRecording) << "the mode before the replay";
  }
  ASSERT_EQ(run().OutputHold, 0) << "the saved run goes on";
  const auto earlierBytes = kept_state::ReadAll(earlier), replayBytes = kept_state::ReadAll(replay);
  run().SimStopped = 0;
  for (int i = 0; i < 12; ++i) engine.Tick();
  PlaybackFile(store()).Close();
  EXPECT_TRUE(kept_state::ReadAll(earlier) == earlierBytes) << "the earlier recording grew";
  EXPECT_TRUE(kept_state::ReadAll(replay) == replayBytes) << "the replayed recording grew";
}

INSTANTIATE_TEST_SUITE_P(EveryPath, NoRecordingOpenTest,
                         ::testing::Values("OpenSavedSimulation", "ExternalIOSimLoad",
                                           "OpenSavedSimulationOverAReplay"),
                         [](const auto& info) { return std::string(info.param); });
