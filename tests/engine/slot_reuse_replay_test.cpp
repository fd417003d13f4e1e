// Train status slots handed out again, recorded and replayed. A territory that runs more trains than the 1,000
// slots hold gives a new train the slot of the train that left longest ago; the replay must show the slot as the
// run showed it at every minute and after every jump, the former train's stops and OS marks gone.
//
// Each line of the territory runs to the right over two rows of blocks, a signal at the right end of every second
// block:
//
//   W00 =L00B00= =L00B01= ... =L00B(n-1)=          (row a; the line goes on at the start of row b)
//       =L00Bn=  ...          =L00B(2n-1)= E00
//
// with four platforms and four OS points on each line, and its trains entering at W every day.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "store/null_services.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/train_codes.h"
#include "tests/support/kept_state.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/territory_builder.h"

namespace {

using territory::End;
using territory::Side;

constexpr int32_t kMonday = 86400;
constexpr int32_t kMorning = kMonday + 6 * 3600;

struct Lines {
  int Count = 1;
  int BlocksPerRow = 6;
  int TrainsPerLine = 4;
};

std::string Name(const char* format, int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

void BuildLines(Corvane3Data& store, const Lines& lines) {
  territory::TerritoryBuilder t(store);
  const int type = t.TrainType("Freight");
  const int blocks = 2 * lines.BlocksPerRow;
  for (int l = 0; l < lines.Count; ++l) {
    std::vector<int> line;
    for (int k = 0; k < blocks; ++k) {
      const int row = 1 + 3 * (2 * l + k / lines.BlocksPerRow);
      const int x = 2 + 4 * (k % lines.BlocksPerRow);
      // Every second block has no signals of its own: the signal behind it governs the route through it.
      const bool signalled = k % 2 == 1;
      line.push_back(
          t.Block({.Name = Name("L%02dB%02d", l, k), .From = {x, row}, .To = {x + 2, row}, .PassThrough = !signalled}));
      if (k > 0) t.Link(line[k - 1], line[k]);
      if (signalled) t.Signal(line[k], End::Right, Name("S%02d%02d", l, k), Side::Below);
    }
    t.Location(Name("W%02d", l, 0), line.front(), End::Left);
    t.Location(Name("E%02d", l, 0), line.back(), End::Right);
    std::vector<int> platforms, at;
    for (int p = 1; p <= 4; ++p) {
      at.push_back(blocks * p / 5 | 1);
      platforms.push_back(t.Platform(Name("P%02d%d", l, p), line[at.back()]));
      t.OSPoint(Name("L%02dB%02d", l, blocks * (2 * p - 1) / 10));
    }
    for (int k = 0; k < lines.TrainsPerLine; ++k) {
      const int entrance = (k * 1440 / lines.TrainsPerLine + l) % 1440;
      std::vector<std::pair<int, int>> stops;
      for (size_t p = 0; p < platforms.size(); ++p) stops.emplace_back(platforms[p], (entrance + at[p] + 2) % 1440);
      t.Train({.Id = Name("T%02d%02d", l, k),
               .Type = type,
               .Entrance = Name("W%02d", l, 0),
               .Exit = Name("E%02d", l, 0),
               .EntranceMinutes = entrance,
               .Stops = stops});
    }
  }
  t.Finish();
  TerritoryOptions units = store.GetTerritoryOptions();
  units.Units = 1;
  store.UpdateTerritoryOptions(units);
  store.UpdateRandomData(RandomData{});
}

// What a moment of a run shows: each run-time table the replay restores, hashed.
std::vector<size_t> MomentOf(const Corvane3Data& s) {
  std::vector<size_t> moment;
  for (const kept_state::Table& table : kept_state::StateOf(s))
    moment.push_back(
        std::hash<std::string_view>{}({reinterpret_cast<const char*>(table.Bytes.data()), table.Bytes.size()}));
  return moment;
}

std::string DifferingTables(const Corvane3Data& s, const std::vector<size_t>& live) {
  const std::vector<kept_state::Table> tables = kept_state::StateOf(s);
  const std::vector<size_t> shown = MomentOf(s);
  std::string names;
  for (size_t t = 0; t < tables.size(); ++t)
    if (shown[t] != live[t]) names += std::string(names.empty() ? "" : ", ") + tables[t].Name;
  return names;
}

class SlotReuseReplayTest : public StoreFixture {
 protected:
  // Services that keep nothing: a run of days repaints and reports far too much to keep.
  void Quiet(Corvane3Data& s) {
    s.SetShellService(&quietShell_);
    s.SetDisplayService(&quietDisplay_);
    s.SetInterfaceService(&quietInterface_);
    s.SetListService(&quietLists_);
    s.SetDialogService(&quietDialogs_);
  }

  // Minutes and jumps of the replay that show other tables than the run did then.
  struct Differing {
    int Minutes = 0, MinutesCompared = 0, Jumps = 0, JumpsMade = 0;
    std::string First;
  };

  // Records `ticks` ticks from `start` with a dispatcher that clears every signal a train waits at; `before`
  // runs once the recording is open, before the first tick. The run's moment at every minute is kept.
  void Record(const Lines& lines, int32_t start, int ticks, const std::function<void(Corvane3Data&)>& before = {}) {
    Corvane3Data& rec = store();
    BuildLines(rec, lines);
    demo::StartRunAt(rec, start);
    rec.SetPlaybackSink(&rec.Recorder());
    rec.OperatingMode = operating_mode::kRecording;
    rec.Run.OutputHold = 0;
    shell.SaveFileAnswers.push_back(recording_);
    ASSERT_EQ(PlaybackFile(rec).Create(start), 0);
    Quiet(rec);
    if (before) before(rec);
    live_.clear();
    live_.emplace(rec.SimClock, MomentOf(rec));
    Engine engine(rec);
    demo::DemoDispatcher dispatcher(rec, engine);
    for (int i = 0; i < ticks; ++i) {
      engine.Tick();
      dispatcher.ClearForWaitingTrains();
      if (rec.SimClock % 60 == 0) live_.insert_or_assign(rec.SimClock, MomentOf(rec));
    }
    PlaybackFile(rec).Close();
    ASSERT_EQ(rec.PlaybackWriteFailed, 0);
    for (const MessageCall& call : messages.Calls) ASSERT_NE(call.Caption, "Internal Error Trap") << call.Text;
  }

  // A store of its own over the same territory, reset to the run's start, the recording opened behind its
  // header.
  std::unique_ptr<Corvane3Data> OpenReplay(const Lines& lines, int32_t start) {
    auto s = std::make_unique<Corvane3Data>();
    s->SetMessageService(&replayMessages_);
    Quiet(*s);
    s->SetPlaybackSink(&replaySink_);
    BuildLines(*s, lines);
    demo::StartRunAt(*s, start);
    s->OperatingMode = operating_mode::kPlayback;
    s->PlaybackIn = std::fopen(recording_.c_str(), "rb");
    EXPECT_NE(s->PlaybackIn, nullptr);
    if (s->PlaybackIn) {
      EXPECT_EQ(std::fseek(s->PlaybackIn, sizeof(PlaybackHeader), SEEK_SET), 0);
    }
    s->NextPlaybackTime = -1;
    return s;
  }
  static void CloseReplay(Corvane3Data& s) {
    if (s.PlaybackIn) std::fclose(s.PlaybackIn);
    s.PlaybackIn = nullptr;
  }

  // Replays minute by minute, then jumps every `jumpSeconds` from the start, each from the recording's start.
  Differing Compare(const Lines& lines, int32_t start, int32_t jumpSeconds) {
    Differing found;
    const int32_t last = live_.rbegin()->first;
    const auto compare = [&](const Corvane3Data& s, int32_t clock, int& count) {
      const std::string names = DifferingTables(s, live_.at(clock));
      if (names.empty()) return;
      ++count;
      if (found.First.empty()) found.First = std::to_string(clock) + ": " + names;
    };
    {
      const std::unique_ptr<Corvane3Data> s = OpenReplay(lines, start);
      for (int32_t clock = start; clock <= last; clock += Engine::kTickSeconds) {
        PlaybackFile(*s).Read(clock);
        if (live_.count(clock) == 0) continue;
        ++found.MinutesCompared;
        compare(*s, clock, found.Minutes);
      }
      CloseReplay(*s);
    }
    for (int32_t target = start + jumpSeconds; target < last; target += jumpSeconds) {
      const std::unique_ptr<Corvane3Data> s = OpenReplay(lines, start);
      s->SetSimClock(target);
      PlaybackFile(*s).Read(target);
      ++found.JumpsMade;
      compare(*s, target, found.Jumps);
      CloseReplay(*s);
    }
    EXPECT_TRUE(replayMessages_.Calls.empty()) << replayMessages_.Calls.front().Text;
    return found;
  }

  // The slots that hold a train that entered in the run (each slot held a train before it began).
  static int EnteredTrains(const Corvane3Data& s) {
    int entered = 0;
    for (int slot = 0; slot < kMaxTrainStatus; ++slot) entered += s.TrainStatusRef(slot).TrainId[0] != '\0';
    return entered;
  }

  PinnedWallClock wall_{1000000, PinnedWallClock::Reading::Ticking};
  std::string recording_ = (folder() / "run.ply").string();
  NullShellService quietShell_;
  NullDisplayService quietDisplay_;
  NullInterfaceService quietInterface_;
  NullListService quietLists_;
  NullDialogService quietDialogs_;
  std::map<int32_t, std::vector<size_t>> live_;
  FakeMessageService replayMessages_;
  NullPlaybackSink replaySink_;
};

// A small line whose 1,000 slots are taken, when the recording begins, by trains that have left (their stops
// made and their OS points reported): every train that enters takes a slot of one of them.
TEST_F(SlotReuseReplayTest, ASlotHandedOutAgainReplaysWithoutItsFormerTrainsStops) {
  const Lines small{.Count = 1, .BlocksPerRow = 6, .TrainsPerLine = 24};
  ASSERT_NO_FATAL_FAILURE(
      Record(small, kMorning, 3 * 360, [](Corvane3Data& s) { demo::FillSlotsWithDepartedTrains(s, kMorning); }));
  ASSERT_GE(EnteredTrains(store()), 3) << "trains must have entered in slots handed out again";
  const Differing found = Compare(small, kMorning, 1800);
  EXPECT_EQ(found.Minutes, 0) << "of " << found.MinutesCompared << " minutes, the first at " << found.First;
  EXPECT_EQ(found.Jumps, 0) << "of " << found.JumpsMade << " jumps, the first at " << found.First;
}

// Three days at full capacity: 2,000 blocks in 25 lines, 1,000 trains a day, so that from the second day every
// train that enters takes the slot of one that left. Reports the minutes and jumps (every 36 minutes) of the
// replay that differ from the run. Slow: run by hand with --gtest_also_run_disabled_tests.
TEST_F(SlotReuseReplayTest, DISABLED_ThreeDaysAtFullCapacity) {
  constexpr int32_t kStart = kMonday;
  const Lines full{.Count = 25, .BlocksPerRow = 40, .TrainsPerLine = 40};
  ASSERT_NO_FATAL_FAILURE(Record(full, kStart, 3 * 8640));
  std::printf("recorded: %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(recording_)));
  const Differing found = Compare(full, kStart, 2160);
  std::printf("differing: %d of %d minutes, %d of %d jumps; the first at %s\n", found.Minutes, found.MinutesCompared,
              found.Jumps, found.JumpsMade, found.First.c_str());
  EXPECT_EQ(found.Minutes, 0);
  EXPECT_EQ(found.Jumps, 0);
}

}  // namespace
