// A run kept in the repository holds what the program did and must go on doing. Its territory, its recording
// and the state it ended in were written by an earlier build (the disabled writer below, run with
// --gtest_also_run_disabled_tests). Today's engine, driven from that territory by the same dispatcher for the
// same ticks, must end in the kept state byte for byte: a change to the engine's movement, interlocking or
// timetable that alters the run fails the re-run. The kept recording, replayed tick by tick or with a jump,
// must end in that state too: a change to the store or the replay that alters what a saved recording shows
// fails there, whatever the code that records now writes. The kept recording was written while the recorder
// still wrote a held-back train or block record late (behind records of later moments, or at the minute's end
// under the minute's time): it stays, as the recording of an earlier build that must go on replaying as it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/support/kept_state.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

const std::filesystem::path kData = CORVANE_TEST_DATA;
constexpr int32_t kStart = 86400 + 5 * 3600;  // Monday 05:00
constexpr int kTicks = 4320;                  // twelve simulated hours at ten seconds a tick

using kept_state::ReadAll;
using kept_state::StateOf;

// The records of a recording stamped earlier than a record in front of them: written late.
int LateRecords(const std::vector<unsigned char>& file) {
  int late = 0;
  int32_t latest = INT32_MIN;
  for (size_t at = sizeof(PlaybackHeader); at + kPlaybackRecordHead <= file.size();) {
    int32_t time;
    std::memcpy(&time, &file[at], 4);
    late += time < latest;
    latest = std::max(latest, time);
    at += kPlaybackRecordHead + PlaybackImageBytes(static_cast<PlaybackKind>(file[at + 4]));
  }
  return late;
}

class RecordedRunTest : public StoreFixture {
 protected:
  // Loads the territory into a store and resets its run at the recording's start.
  static void PrepareRun(Corvane3Data& s, const std::filesystem::path& track) {
    ASSERT_EQ(TrackFile(s).Load(track.string(), -1), 0);
    demo::StartRunAt(s, kStart);
  }

  // Opens a recording (the kept one unless named) for a replay into the store, behind its header.
  static void OpenRecording(Corvane3Data& s, const std::filesystem::path& path = kData / "recorded_run.ply") {
    s.OperatingMode = operating_mode::kPlayback;
    s.PlaybackIn = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(s.PlaybackIn, nullptr);
    ASSERT_EQ(std::fseek(s.PlaybackIn, sizeof(PlaybackHeader), SEEK_SET), 0);
    s.NextPlaybackTime = -1;
  }

  // An edited copy of the kept recording in the test's folder.
  std::filesystem::path WriteRecording(const char* name, const std::vector<unsigned char>& file) const {
    const std::filesystem::path path = folder() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
  }

  // Runs the engine on the territory for the recorded ticks, recording into `recording`, with the dispatcher
  // that clears the signal in front of each waiting train.
  void RecordTheRun(Corvane3Data& s, const std::filesystem::path& track, const std::filesystem::path& recording) {
    ASSERT_NO_FATAL_FAILURE(PrepareRun(s, track));
    s.SetPlaybackSink(&s.Recorder());
    s.OperatingMode = 1;
    s.Run.OutputHold = 0;
    shell.SaveFileAnswers.push_back(recording.string());
    ASSERT_EQ(PlaybackFile(s).Create(kStart), 0);
    Engine engine(s);
    for (int i = 0; i < kTicks; ++i) {
      engine.Tick();
      demo::ClearSignalsForWaitingTrains(s, engine);
    }
    ASSERT_EQ(s.Run.SimStopped, 0);
    PlaybackFile(s).Close();
    for (const MessageCall& call : messages.Calls) ASSERT_NE(call.Caption, "Internal Error Trap") << call.Text;
  }

  // Compares the store's state with the kept one, naming the first record of each table that differs.
  static void ExpectKeptState(const Corvane3Data& s) {
    kept_state::ExpectKeptState(s, ReadAll(kData / "recorded_run.state"));
  }
};

// Writes the territory, the recording and the state the recorded run ended in into the folder named by
// CORVANE_WRITE_RECORDING.
TEST_F(RecordedRunTest, DISABLED_WriteTheRecording) {
  const char* out = std::getenv("CORVANE_WRITE_RECORDING");
  ASSERT_NE(out, nullptr) << "name the folder to write in CORVANE_WRITE_RECORDING";
  const std::filesystem::path folder = out;
  territory::BuildDemonstrationTerritory(store());
  ASSERT_EQ(TrackFile(store()).Write((folder / "recorded_run.trk").string(), 0), 0);
  Corvane3Data& rec = store();
  ASSERT_NO_FATAL_FAILURE(RecordTheRun(rec, folder / "recorded_run.trk", folder / "recorded_run.ply"));
  const std::vector<unsigned char> state = kept_state::Flatten(StateOf(rec));
  std::ofstream(folder / "recorded_run.state", std::ios::binary)
      .write(reinterpret_cast<const char*>(state.data()), static_cast<std::streamsize>(state.size()));
}

// Today's engine runs the kept territory as the recorded run did.
TEST_F(RecordedRunTest, RunAgainTheEngineEndsInTheRecordedState) {
  Corvane3Data& s = store();
  ASSERT_NO_FATAL_FAILURE(RecordTheRun(s, kData / "recorded_run.trk", folder() / "rerun.ply"));
  ExpectKeptState(s);
  ASSERT_GT(s.GetOSHitCount(), 0) << "the run passed OS points";
  EXPECT_EQ(LateRecords(ReadAll(folder() / "rerun.ply")), 0) << "today's recorder writes every record in time";
}

// Ten seconds of records a tick, as a playback runs.
TEST_F(RecordedRunTest, ReplayedTickByTickItEndsInTheRecordedState) {
  Corvane3Data& s = store();
  PrepareRun(s, kData / "recorded_run.trk");
  OpenRecording(s);
  int result = 8;
  int32_t clock = kStart;
  for (; result == 8 && clock <= kStart + kTicks * 10 + 10; clock += 10) result = PlaybackFile(s).Read(clock);
  EXPECT_EQ(result, 7) << "the recording must end by the recorded run's last tick";
  EXPECT_TRUE(messages.Calls.empty());
  ExpectKeptState(s);
  ASSERT_GT(s.GetOSHitCount(), 0) << "the run passed OS points";
  EXPECT_GT(LateRecords(ReadAll(kData / "recorded_run.ply")), 0) << "the kept recording is an earlier build's";
}

// A replay's performance line gives the rate per hour at the clock it shows, as the live run's does: the
// distance over the run's elapsed minutes, also while the record stands still between trains' moves.
TEST_F(RecordedRunTest, AReplaysPerformanceLineGivesTheRateAtTheClockShown) {
  Corvane3Data& s = store();
  PrepareRun(s, kData / "recorded_run.trk");
  OpenRecording(s);
  Engine engine(s);
  const int64_t unit = s.GetTerritoryOptions().Units == 1 ? 5280 : 1000;
  int checked = 0;
  for (int i = 0; i < kTicks / 4 && s.OperatingMode == operating_mode::kPlayback; ++i) {
    engine.Tick();
    const auto line = std::find_if(shell.StatusTexts.rbegin(), shell.StatusTexts.rend(),
                                   [](const auto& text) { return text.first == StatusPane::Performance; });
    if (line == shell.StatusTexts.rend()) continue;
    const int64_t distance = s.GetPerformStatus().Distance;
    const int64_t elapsed = (static_cast<int64_t>(s.SimClock) - s.SimStartTime) / 60;
    const int64_t perHour =
        elapsed > 0 ? (distance / unit * 10 + distance % unit / (unit / 10)) * 60 / elapsed / 10 : 0;
    ASSERT_NE(line->second.find("/Hr = " + std::to_string(perHour) + " "), std::string::npos)
        << line->second << " at " << s.SimClock;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  EXPECT_TRUE(messages.Calls.empty());
}

// The jump: every record up to the moment in one call, then on to the end.
TEST_F(RecordedRunTest, AJumpIntoTheRecordingThenOnEndsInTheRecordedState) {
  Corvane3Data& s = store();
  PrepareRun(s, kData / "recorded_run.trk");
  OpenRecording(s);
  const int32_t jump = kStart + kTicks * 10 - 3600;
  ASSERT_EQ(PlaybackFile(s).Read(jump), 8);
  EXPECT_GE(s.NextPlaybackTime, jump);
  int result = 8;
  for (int32_t clock = jump + 10; result == 8 && clock <= kStart + kTicks * 10 + 10; clock += 10)
    result = PlaybackFile(s).Read(clock);
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(messages.Calls.empty());
  ExpectKeptState(s);
}

// A real recording with a long stretch of zero bytes behind it, replayed in one jump past its end: every
// record the run wrote is applied, and the first zero record, stamped before the run began, ends the playback
// with the damaged recording's message. Nothing of the stretch is applied, and it is not read on to its end.
TEST_F(RecordedRunTest, AStretchOfZeroBytesEndsThePlaybackAtItsFirstRecord) {
  std::vector<unsigned char> file = ReadAll(kData / "recorded_run.ply");
  ASSERT_FALSE(file.empty());
  file.resize(file.size() + (8 << 20), 0);
  Corvane3Data& s = store();
  PrepareRun(s, kData / "recorded_run.trk");
  ASSERT_NO_FATAL_FAILURE(OpenRecording(s, WriteRecording("zero_tail.ply", file)));
  EXPECT_EQ(PlaybackFile(s).Read(kStart + kTicks * 10 + 3600), 7);
  EXPECT_EQ(s.PlaybackIn, nullptr);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Problem with playback file.");
  ExpectKeptState(s);
}

// More records under one time stamp than any moment of a run leaves (zero bytes behind a recording read as
// records of a run that began at the week's start, stamped 0) end the playback with the damaged recording's
// message once there are too many, though the file ends where a record does.
TEST_F(RecordedRunTest, MoreRecordsUnderOneTimeStampThanAMomentLeavesEndThePlayback) {
  std::vector<unsigned char> file = ReadAll(kData / "recorded_run.ply");
  ASSERT_FALSE(file.empty());
  const size_t record = kPlaybackRecordHead + PlaybackImageBytes(PlaybackKind::TrainStatus);
  file.resize(file.size() + 200000 * record, 0);
  Corvane3Data& s = store();
  PrepareRun(s, kData / "recorded_run.trk");
  s.SimStartTime = 0;
  ASSERT_NO_FATAL_FAILURE(OpenRecording(s, WriteRecording("zero_stamps.ply", file)));
  EXPECT_EQ(PlaybackFile(s).Read(kStart + kTicks * 10 + 3600), 7);
  EXPECT_EQ(s.PlaybackIn, nullptr);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Problem with playback file.");
}

// A status record holding a time no run reaches (a damaged standing time, crossing train due or running
// time) ends the playback at that record with the damaged recording's message; the device or train stays as
// the record before left it, and the run goes on from there as a simulation.
TEST_F(RecordedRunTest, AStatusRecordNoRunReachesEndsThePlaybackAtTheLastGoodState) {
  struct Case {
    PlaybackKind Kind;
    size_t Offset;
    int32_t Value;
  };
  const Case cases[] = {{PlaybackKind::TrainStatus, 83, -2147449928},
                        {PlaybackKind::SignalStatus, 8, 2147483464},
                        {PlaybackKind::SwitchStatus, 12, 2147483464},
                        {PlaybackKind::CrossStatus, 41, 2147483464}};
  const std::vector<unsigned char> recorded = ReadAll(kData / "recorded_run.ply");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    std::vector<unsigned char> file = recorded;
    // The first record of the kind in use after the first hour, of a slot recorded before it.
    std::map<int, size_t> lastImage;
    size_t damagedAt = 0;
    int slot = -1;
    for (size_t at = sizeof(PlaybackHeader); at + 5 <= file.size() && slot < 0;) {
      int32_t time;
      std::memcpy(&time, &file[at], 4);
      const auto kind = static_cast<PlaybackKind>(file[at + 4]);
      const size_t image = at + 5;
      if (kind == c.Kind) {
        int16_t index;
        std::memcpy(&index, &file[image], 2);
        const size_t record = image + 2;
        if (time > kStart + 3600 && file[record] == 1 && lastImage.count(index) != 0) {
          damagedAt = record;
          slot = index;
        } else {
          lastImage[index] = record;
        }
      }
      at = image + PlaybackImageBytes(kind);
    }
    if (slot < 0 && c.Kind == PlaybackKind::CrossStatus) continue;  // a recording without crossing traffic
    ASSERT_GE(slot, 0);
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(lastImage[slot]);
    const std::vector<unsigned char> lastGood(from, from + static_cast<std::ptrdiff_t>(PlaybackImageBytes(c.Kind) - 2));
    std::memcpy(&file[damagedAt + c.Offset], &c.Value, 4);

    Corvane3Data& s = store();
    messages.Calls.clear();
    PrepareRun(s, kData / "recorded_run.trk");
    ASSERT_NO_FATAL_FAILURE(OpenRecording(s, WriteRecording("damaged.ply", file)));
    s.Run.SimStopped = 0;
    s.Run.SimPaused = 0;
    Engine engine(s);
    for (int i = 0; i < kTicks && s.OperatingMode == operating_mode::kPlayback; ++i) engine.Tick();
    EXPECT_EQ(s.OperatingMode, operating_mode::kSimulation);
    EXPECT_EQ(s.PlaybackIn, nullptr);
    ASSERT_FALSE(messages.Calls.empty());
    EXPECT_EQ(messages.Calls[0].Text, "Problem with playback file.");
    if (c.Kind == PlaybackKind::TrainStatus) {
      const TrainStatus shown = s.GetTrainStatus(slot);
      EXPECT_EQ(std::memcmp(&shown, lastGood.data(), sizeof shown), 0) << "train slot " << slot;
    }

    s.Run.SimStopped = 0;
    for (int i = 0; i < 360; ++i) engine.Tick();
  }
}

}  // namespace
