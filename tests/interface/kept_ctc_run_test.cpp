// A kept run in CTC control mode: the dispatcher works the kept copy of the demonstration territory (the
// engine tests' kept_runs.trk) from the office while the field-side test program's core plays the field in
// the same folder, answering every switch and signal request as carried out and reporting, from a script,
// the blocks a train occupies and leaves as it runs east on track 2 and another comes west on track 1 over the
// diamond and the junction, past three OS points. The dispatcher throws switches by a click, clears, cancels and
// fleets signals, sets an entrance-exit route, reverses a train, cancels a route short of the route beyond it and
// issues a block permit that is announced, put in force and released. The wall clock (the CTC times, the
// permit's minutes, the OS times) and the field side's clock advance ten seconds a poll from a fixed moment. The
// run's state every ten polls must be the kept one byte for byte, naming the first checkpoint and record that
// differ.
//
// The run includes refusals (a signal that will not clear, a route refused), and the marks they leave on the
// devices are part of the kept states: a deliberate change to how a refusal marks a device means regenerating
// them as below.
//
// No signal is cancelled in front of an approaching train. To regenerate the kept state after a deliberate
// change of behaviour (say why in the commit):
//   CORVANE_WRITE_RECORDING=$PWD/tests/engine/data build/tests/interface/interface_tests
//     --gtest_filter='KeptCTCRunTest.DISABLED_WriteTheKeptRun' --gtest_also_run_disabled_tests
// which writes ctc_run.states (the territory is the engine tests' kept one and is not rewritten).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ctc_permits.h"
#include "engine/engine.h"
#include "engine/run_control.h"
#include "engine/train_commands.h"
#include "hollin/core/control_reader.h"
#include "hollin/core/hollin_data.h"
#include "interface/interface_service.h"
#include "interface/outgoing.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"
#include "store/stop_status.h"
#include "store/track_file.h"
#include "tests/interface/field_send.h"
#include "tests/support/device_names.h"
#include "tests/support/kept_state.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/store_fixture.h"

namespace {

const std::filesystem::path kData = CORVANE_TEST_DATA;
constexpr std::time_t kWallClockStart = 1773057600;  // Monday 9 March 2026, 12:00 UTC
constexpr int kPolls = 200;                          // 33 minutes of the wall clock

class KeptCTCRunTest : public StoreFixture {
 protected:
  KeptCTCRunTest() : io_(folder() / "io") {
    // Time stamps are local time: pin the zone so that they read the same everywhere.
    setenv("TZ", "UTC", 1);
    tzset();
    std::filesystem::create_directory(io_);
    store().SetInterfaceService(&service);
  }
  ~KeptCTCRunTest() override { store().SetInterfaceService(nullptr); }

  void Open() {
    // A copy: a track file writes its comments file beside itself when it is read.
    std::filesystem::copy_file(kData / "kept_runs.trk", folder() / "kept_runs.trk");
    ASSERT_EQ(TrackFile(store()).Load((folder() / "kept_runs.trk").string(), -1), 0);
    OptionData options = store().GetOptionData();
    SetFieldText(options.CTCFolder, io_.string() + "/");
    options.CTCLogOn = 0;
    options.CTCNextOutgoing = 0;
    options.CTCLastReceived = -1;
    options.HelpMessagesOn = 1;
    store().UpdateOptionData(options);

    hollin_ = FieldSide(folder() / "hollin", io_.string(), [this] {
      std::tm now{};
      const std::time_t wall = wallClock_.Now();
      gmtime_r(&wall, &now);
      return now;
    });

    // Mode > CTC Control, which asks the field for every device's state.
    RunControl control(engine);
    control.SetCTCAllDataRequest([this] { xfer::BuildCTCAllDataMsg(store()); });
    control.CmCTCControl();
    ASSERT_EQ(+store().GetOptionData().CTCControlOn, 1);
  }

  int Block(const std::string& name) { return device_names::Block(store(), name); }
  int Signal(const std::string& name) { return device_names::Signal(store(), name); }
  int Switch(const std::string& name) { return device_names::Switch(store(), name); }
  // The train in a block, -1 when none.
  int TrainIn(const std::string& block) {
    const uint16_t train = store().GetBlockStatus(Block(block)).Trains[0];
    return train < kMaxTrainStatus ? train : -1;
  }

  // The field reports lines through the test program's Send File.
  void Field(const std::vector<std::string>& lines) { SendFieldLines(*hollin_, folder(), lines); }
  // One poll of each program, ten seconds of the wall clock apart.
  void Exchange() {
    engine.Tick();
    hollin::ReadControls(*hollin_);
    hollin_->FlushIndications();
    wallClock_.Set(wallClock_.Now() + 10);
  }

  // The dispatcher's script, by poll.
  std::map<int, std::function<void()>> Script() {
    std::map<int, std::function<void()>> at;
    const auto click = [this](const std::string& signal) {
      engine.ClearSignal(3000 + Signal(signal), 0, kScreenRequest);
    };
    // An eastbound train comes in on track 2: its signals are cleared ahead of it, the field answers, and the
    // train's blocks are reported one after the other.
    at[1] = [this] { Field({"BLOCK,2T01,OCCUPIEDRIGHT"}); };
    at[3] = [click] { click("2T01R"); };
    at[5] = [this] { EXPECT_NE(store().GetSignalStatus(Signal("2T01R")).Aspect, aspect::kStop); };
    at[8] = [this] { Field({"BLOCK,2T02,OCCUPIEDRIGHT", "BLOCK,2T01,UNOCCUPIED"}); };
    // Entrance-exit: the route from 2T02R to 2T03R set in one go.
    at[10] = [this] { engine.CreateRoute(Signal("2T02R"), Signal("2T03R")); };
    at[14] = [this] { Field({"BLOCK,2T03,OCCUPIEDRIGHT", "BLOCK,2T02,UNOCCUPIED"}); };
    // A fleeted signal: it stays clear for each train until the fleet is taken off.
    at[16] = [this] { engine.FleetSignal(3000 + Signal("2T03R"), kScreenRequest); };
    at[22] = [this] { Field({"BLOCK,2T04,OCCUPIEDRIGHT", "BLOCK,2T03,UNOCCUPIED"}); };
    at[26] = [this] { engine.FleetSignal(3000 + Signal("2T03R"), kScreenRequest); };
    // The passing siding: S1 thrown by a click, the train stopped and turned back by the dispatcher's
    // Reverse, then sent on its way again.
    at[28] = [this] { engine.ThrowSwitch(2000 + Switch("S1"), 0, 0, kScreenRequest); };
    at[32] = [this] { engine.ThrowSwitch(2000 + Switch("S1"), 0, 0, kScreenRequest); };
    const auto reverse = [this] {
      const int train = TrainIn("2T04");
      ASSERT_GE(train, 0);
      store().Run.PopupTrains[0] = train;
      StopStatusGuard hold(store());  // as the pop-up menu holds the clock
      engine.TrainCommand(train_menu::kReverse);
    };
    at[34] = reverse;
    at[36] = reverse;
    at[38] = [click] { click("2T04R"); };
    at[42] = [this] { Field({"BLOCK,2T05,OCCUPIEDRIGHT", "BLOCK,2T04,UNOCCUPIED"}); };
    at[50] = [this] { Field({"BLOCK,2T05,UNOCCUPIED"}); };
    // A westbound train on track 1, and a signal cleared and cancelled with no train approaching it.
    at[52] = [this] { Field({"BLOCK,1T15,OCCUPIEDLEFT"}); };
    at[54] = [click] { click("1T09L"); };
    at[60] = [click] { click("1T09L"); };
    at[62] = [click] { click("1T15L"); };
    at[66] = [this] { Field({"BLOCK,1T14,OCCUPIEDLEFT", "BLOCK,1T15,UNOCCUPIED"}); };
    // A crossover thrown and thrown back, the second click while the first still waits for the field.
    at[70] = [this] {
      engine.ThrowSwitch(2000 + Switch("X2a"), 0, 0, kScreenRequest);
      engine.ThrowSwitch(2000 + Switch("X2a"), 0, 0, kScreenRequest);
    };
    // A block permit on the siding from two minutes on for ten minutes, as the permit list's New does.
    at[72] = [this] {
      const int32_t now = ctc::PermitClockMinute(store());
      permit_ = ctc::StorePermit(
          store(), -1,
          {.Track = "AF-BX Siding", .From = now + 2, .To = now + 12, .Requestor = "Gang 4", .Reason = "Ties"}, now);
      EXPECT_GE(permit_, 0);
    };
    at[80] = [this] { Field({"BLOCK,1T13,OCCUPIEDLEFT", "BLOCK,1T14,UNOCCUPIED"}); };
    at[100] = [this] { EXPECT_EQ(store().GetPermitStatus(permit_).InUse, 1); };
    at[120] = [this] { Field({"BLOCK,1T12,OCCUPIEDLEFT", "BLOCK,1T13,UNOCCUPIED"}); };
    // The westbound train runs on block by block, each signal cleared ahead of it, over the diamond and
    // the junction's switches (an OS point) to 1T05.
    for (int n = 12, poll = 124; n > 5; --n, poll += 6) {
      const auto name = [](int block) { return std::string(block < 10 ? "1T0" : "1T") + std::to_string(block); };
      at[poll] = [click, signal = name(n) + "L"] { click(signal); };
      at[poll + 4] = [this, entered = name(n - 1), left = name(n)] {
        Field({"BLOCK," + entered + ",OCCUPIEDLEFT", "BLOCK," + left + ",UNOCCUPIED"});
      };
    }
    // Track 1's signals for eastward moves, where no train comes: the farther route cleared first, then the
    // nearer one; cancelling the nearer gives back its own route and no more.
    at[170] = [click] { click("1T03R"); };
    at[174] = [click] { click("1T02R"); };
    at[178] = [click] { click("1T02R"); };
    at[184] = [this] {
      EXPECT_NE(+store().GetSignalStatus(Signal("1T03R")).Aspect, aspect::kStop);
      EXPECT_EQ(+store().GetBlockStatus(Block("1T04")).Occupancy, occupancy::kClearedRight);
      EXPECT_EQ(+store().GetBlockStatus(Block("1T03")).Occupancy, occupancy::kFree);
    };
    at[186] = [click] { click("1T03R"); };
    return at;
  }

  void Run(kept_state::Checkpoints& checkpoints) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::map<int, std::function<void()>> script = Script();
    for (int poll = 0; poll < kPolls; ++poll) {
      const auto step = script.find(poll);
      if (step != script.end()) {
        ASSERT_NO_FATAL_FAILURE(step->second());
      }
      Exchange();
      if (poll % 10 == 9) checkpoints.Check(store(), "poll " + std::to_string(poll));
    }
    checkpoints.Finish();
    for (const MessageCall& call : messages.Calls) ASSERT_NE(call.Caption, "Internal Error Trap") << call.Text;
  }

  PinnedWallClock wallClock_{kWallClockStart};
  Engine engine{store()};
  MessageInterfaceService service{engine};
  std::filesystem::path io_;
  std::unique_ptr<THollinData> hollin_;
  int permit_ = -1;
};

// Writes the run's states into the folder named by CORVANE_WRITE_RECORDING.
TEST_F(KeptCTCRunTest, DISABLED_WriteTheKeptRun) {
  const char* out = std::getenv("CORVANE_WRITE_RECORDING");
  ASSERT_NE(out, nullptr) << "name the folder to write in CORVANE_WRITE_RECORDING";
  kept_state::Checkpoints checkpoints(std::filesystem::path(out) / "ctc_run.states", true);
  ASSERT_NO_FATAL_FAILURE(Run(checkpoints));
}

TEST_F(KeptCTCRunTest, TheOfficeAndTheFieldPassTheKeptStates) {
  kept_state::Checkpoints checkpoints(kData / "ctc_run.states", false);
  ASSERT_NO_FATAL_FAILURE(Run(checkpoints));
}

}  // namespace
