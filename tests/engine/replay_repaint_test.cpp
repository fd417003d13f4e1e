// A playback redraws what each replayed record changes: the status updaters repaint a block only for a change of
// its trains, so a route cleared or released in a playback is repainted by the replay itself, or it stays drawn
// in its old colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/track_codes.h"
#include "tests/engine/signal_line_fixture.h"

namespace {

constexpr int kCell = 16;  // pixels of a layout cell at zoom 1

class ReplayRepaintTest : public SignalLineTest {
 protected:
  ReplayRepaintTest() { Ready(); }
  ~ReplayRepaintTest() override {
    if (store().PlaybackIn) std::fclose(store().PlaybackIn);
    store().PlaybackIn = nullptr;
  }

  // Whether a rectangle the store asked the layout window to repaint takes in the centre of cell (x, y).
  bool Repainted(int x, int y) const {
    const int cx = x * kCell + kCell / 2, cy = y * kCell + kCell / 2;
    for (const FakeShellService::Rect& r : shell.Invalidated) {
      const int left = r.X * kCell, top = r.Y * kCell;
      if (cx >= left && cx < left + r.Width && cy >= top && cy < top + r.Height) return true;
    }
    return false;
  }
  // Whether the cell beside a signal, where its head is drawn, was painted over.
  bool SideCellPainted(int signal) {
    const SignalData data = store().GetSignalData(signal);
    const int left = data.CellX * kCell + (data.TrackCode == track::kSignalLeft ? -kCell : kCell);
    const int top = data.CellY * kCell;
    for (const FakeDisplayService::Rect& r : display.Filled)
      if (r.Left <= left && r.Top <= top && r.Right >= left + kCell && r.Bottom >= top + 15) return true;
    return false;
  }
  // Every cell of the route behind S0: SW0's cell and B1's track, x 11 to 18 on row 4.
  void ExpectRouteRepainted(const char* when) {
    EXPECT_TRUE(Repainted(10, 4)) << when << ": SW0";
    for (int x = 11; x <= 18; ++x) EXPECT_TRUE(Repainted(x, 4)) << when << ": B1's cell at x " << x;
    EXPECT_TRUE(SideCellPainted(s0)) << when << ": S0's head";
  }
  void ForgetRepaints() {
    shell.Invalidated.clear();
    display.Filled.clear();
  }
};

TEST_F(ReplayRepaintTest, ARouteClearedAndReleasedInPlaybackRepaintsItsCells) {
  // Recorded: S0 cleared at 08:00, cancelled a minute later with no train near, so the route is released at once;
  // the recording is written out after each, as the tick writes it once a minute.
  const int32_t start = store().SimClock;
  const std::string path = (folder() / "route.ply").string();
  store().SetPlaybackSink(&store().Recorder());
  store().OperatingMode = 1;
  run().OutputHold = 0;
  shell.SaveFileAnswers.push_back(path);
  ASSERT_EQ(PlaybackFile(store()).Create(start), 0);
  const int stop = Aspect(s0);
  ASSERT_EQ(engine.ClearSignal(SignalDevice(s0), 0, kScreenRequest), 1);
  ASSERT_NE(BlockCode(b1), 0);
  PlaybackFile(store()).Close();  // the held-back block written, as the minute's work does
  store().AdvanceSimClock(60);
  engine.ClearSignal(SignalDevice(s0), 0, kScreenRequest);
  ASSERT_EQ(BlockCode(b1), 0);
  ASSERT_EQ(Aspect(s0), stop);
  PlaybackFile(store()).Close();

  // Replayed by the tick from the recording's start, on a fresh run.
  store().SetPlaybackSink(&playback);
  store().InitSimulationStatus();
  store().OperatingMode = 2;
  store().SetSimClock(start);
  run().SimStopped = 0;
  run().SimPaused = 0;
  store().PlaybackIn = std::fopen(path.c_str(), "rb");
  ASSERT_NE(store().PlaybackIn, nullptr);
  ASSERT_EQ(std::fseek(store().PlaybackIn, sizeof(PlaybackHeader), SEEK_SET), 0);
  store().NextPlaybackTime = -1;

  messages.Calls.clear();
  ForgetRepaints();
  engine.Tick();
  ASSERT_NE(BlockCode(b1), 0) << "the clear replayed";
  ASSERT_NE(Aspect(s0), stop);
  ExpectRouteRepainted("cleared");

  // The minute between repaints nothing; the tick that shows the cancel's clock replays it and repaints the route
  // again.
  while (store().SimClock + Engine::kTickSeconds < start + 60) {
    ForgetRepaints();
    engine.Tick();
    ASSERT_NE(BlockCode(b1), 0);
  }
  ForgetRepaints();
  engine.Tick();
  EXPECT_EQ(store().SimClock, start + 60);
  ASSERT_EQ(BlockCode(b1), 0) << "the release replayed";
  ASSERT_EQ(Aspect(s0), stop);
  ExpectRouteRepainted("released");
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Playback is over.")
      << "the recording's last record replayed, and no other message";
}

}  // namespace
