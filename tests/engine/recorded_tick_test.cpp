// A recorded tick writes its records with one write at its end. The recording must hold the bytes that
// writing each record at once gives: the same records, in the same order, whatever the tick, the minute's
// close or the dispatcher between ticks recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "store/playback_file.h"
#include "store/playback_format.h"
#include "store/playback_recorder.h"
#include "store/track_file.h"
#include "tests/support/kept_state.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

constexpr int32_t kStart = 86400 + 5 * 3600;  // Monday 05:00
constexpr int kTicks = 1080;                  // three simulated hours

// Hands each change to the store's recorder, then writes whatever is waiting at once: the file that one
// write per record makes.
class RecordByRecord : public PlaybackSink {
 public:
  explicit RecordByRecord(Corvane3Data& store) : store_(store) {}
  void RecordChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size) override {
    store_.Recorder().RecordChange(kind, index, record, size);
    PlaybackFile(store_).WritePending();
  }

 private:
  Corvane3Data& store_;
};

class RecordedTickTest : public StoreFixture {
 protected:
  // Records the demonstration territory's run from `kStart`, a dispatcher lining up and clearing routes after
  // every tick, into `name`, its records written a tick at a time or, `oneByOne`, each at once. The file's
  // bytes.
  std::vector<unsigned char> Record(const char* name, bool oneByOne) {
    auto owned = std::make_unique<Corvane3Data>();
    Corvane3Data& s = *owned;
    TheStore = &s;
    s.SetMessageService(&messages);
    s.SetShellService(&shell);
    s.SetInterfaceService(&interface);
    s.SetDialogService(&dialogs);
    s.SetListService(&lists);
    s.SetDisplayService(&display);
    // Random draws reseed from the wall clock: both runs read the same times.
    const PinnedWallClock wall(1000000, PinnedWallClock::Reading::Ticking);
    EXPECT_EQ(TrackFile(s).Load(CORVANE_DEFAULT_TRK, -1), 0);
    demo::StartRunAt(s, kStart);
    RecordByRecord byRecord(s);
    s.SetPlaybackSink(oneByOne ? static_cast<PlaybackSink*>(&byRecord) : &s.Recorder());
    s.OperatingMode = 1;
    s.Run.OutputHold = 0;
    const std::filesystem::path path = folder() / name;
    shell.SaveFileAnswers.push_back(path.string());
    EXPECT_EQ(PlaybackFile(s).Create(kStart), 0);
    Engine engine(s);
    demo::DemoDispatcher dispatcher(s, engine);
    for (int i = 0; i < kTicks; ++i) {
      engine.Tick();
      dispatcher.ClearForWaitingTrains();
    }
    EXPECT_EQ(s.Run.SimStopped, 0);
    PlaybackFile(s).Close();
    EXPECT_EQ(+s.PlaybackWriteFailed, 0);
    for (const MessageCall& call : messages.Calls) EXPECT_NE(call.Caption, "Internal Error Trap") << call.Text;
    TheStore = &store();
    return kept_state::ReadAll(path);
  }
};

TEST_F(RecordedTickTest, ATicksOneWriteHoldsTheBytesOfOneWritePerRecord) {
  const std::vector<unsigned char> batched = Record("batched.ply", false);
  ASSERT_GT(batched.size(), sizeof(PlaybackHeader) + 100000) << "the run must have been recorded";
  const std::vector<unsigned char> oneByOne = Record("one_by_one.ply", true);
  ASSERT_EQ(batched.size(), oneByOne.size());
  EXPECT_TRUE(batched == oneByOne) << "the same records, in the same order";
}

}  // namespace
