// Every moment a user can save a run is one the program opens again. A desk (the store, the engine and the
// interface, with recording fakes for the windows) works the demonstration territory through the File
// menu's own commands and saves at each of these moments: never started; after Start, before the first tick;
// during a day's run, whenever it first shows a train at local work, a crew change ordered, a train waiting
// for permission to enter, a stacked route, a fleeted signal, a block permit in force, a slow order or a
// random failure, and every two hours; after opening a saved run; after Restart (of an opened saved run and
// of a territory's run); after Change Territory to the same file and to another; after CTC control mode;
// at the 90-day stop. A second desk opens each file through Open Previous Saved Simulation: it must open with
// no message, hold what the saving desk held (its own save is the same file byte for byte), and run on as
// the saving desk runs on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/permit_request.h"
#include "engine/run_control.h"
#include "engine/train_commands.h"
#include "interface/interface_service.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/settings_files.h"
#include "store/simulation_file_format.h"
#include "store/status_codes.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pinned_wall_clock.h"
#include "tests/support/short_folder.h"
#include "tests/support/test_store.h"
#include "tests/support/wired_desk.h"
#include "tools/territory/demo_dispatcher.h"

namespace {

namespace fs = std::filesystem;

// The wall clock the random draws reseed from: it moves on with every look while the saving desk works
// alone, and stands still while both desks run on side by side, so that both draw alike.

// The store with its services, as the program puts them together, minus the windows.
struct Desk : WiredDesk {
  explicit Desk(const fs::path& programFolder) : WiredDesk(programFolder) {
    OptionData options = store.GetOptionData();
    demo::AllFunctionsOn(options);
    options.CTCLastReceived = -1;
    options.CTCLogOn = options.EIOLogOn = 0;
    SetFieldText(options.CTCFolder, (programFolder / "ctc").string() + "/");
    store.UpdateOptionData(options);
  }
  // Save Simulation As, answered with `path`: the one message is the notice that it was written.
  void Save(const fs::path& path) {
    messages.Calls.clear();
    shell.SaveFileAnswers = {path.string()};
    FileCommands(store).CmSaveSimulationAs();
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, "Created new simulation file called \"" + path.string() + "\".");
    messages.Calls.clear();
  }
  // Open Previous Saved Simulation, answered with `path`: a refused file would bring the dialog back.
  bool Open(const fs::path& path) {
    messages.Calls.clear();
    shell.OpenFileRequests.clear();
    shell.OpenFileAnswers = {path.string()};
    FileCommands(store).CmOpenSavedSimulation();
    EXPECT_EQ(shell.OpenFileRequests.size(), 1u) << "the file was refused";
    for (const MessageCall& call : messages.Calls) ADD_FAILURE() << "message on opening: " << call.Text;
    return shell.OpenFileRequests.size() == 1 && messages.Calls.empty();
  }
  // Start as the user presses it: a run not yet prepared is prepared at `start` first.
  void Start(int day, int minute, int record) {
    RunControl control(engine);
    if (store.Run.AwaitingStart == 1) {
      ASSERT_TRUE(control.StartSimulation(day, minute, record));
    }
    control.CmStart();
    ASSERT_EQ(+store.Run.SimStopped, 0);
  }

  demo::DemoDispatcher dispatcher{store, engine};
};

// A saved run's bytes, less the one run-state word an opened run does not take back (the layout window's
// highlighted device, set to -1 on opening): behind the run state lie the running performance record, the
// archive hours (their count is counts word 11) and the closing magic.
file_bytes::Bytes SavedRun(const fs::path& path) {
  file_bytes::Bytes bytes = file_bytes::ReadBytes(path);
  if (bytes.size() < 68) return bytes;
  int32_t hours = 0;
  std::memcpy(&hours, bytes.data() + 20 + 4 * 11, sizeof hours);
  const size_t tail = sizeof(SimulationRunState) + sizeof(PerformStatus) * (size_t(hours) + 1) + 16;
  if (hours < 0 || bytes.size() < tail) return bytes;
  const size_t word = bytes.size() - tail + offsetof(SimulationRunState, HighlightedDevice);
  bytes[word] = bytes[word + 1] = 0xFF;
  return bytes;
}

// The offset of the first byte where two saved runs differ, -1 when they are the same.
long FirstDifference(const fs::path& a, const fs::path& b) {
  const file_bytes::Bytes x = SavedRun(a), y = SavedRun(b);
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != y[i]) return static_cast<long>(i);
  return x.size() == y.size() ? -1 : static_cast<long>(std::min(x.size(), y.size()));
}

// What a saved run holds of the things the demonstration day is there to show.
struct Seen {
  bool LocalWork = false, CrewChangeOrdered = false, WaitingEntry = false, Stacked = false, Fleeted = false,
       Permit = false, SlowOrder = false, Failure = false;
};

class SavedMomentsTest : public ::testing::Test {
 protected:
  SavedMomentsTest() {
    fs::create_directory(folder_ / "ctc");
    fs::create_directory(folder_ / "other");
    // The territory beside the saved runs, with random failures on in its settings file.
    for (const fs::path& track : {folder_ / "default.trk", folder_ / "other" / "branch.trk"}) {
      fs::copy_file(CORVANE_DEFAULT_TRK, track);
      Desk writer(folder_);
      EXPECT_EQ(TrackFile(writer.store).Load(track.string(), -1), 0);
      SetFieldText(writer.store.TrackFilePath, track.string());
      RandomData random = writer.store.GetRandomData();
      random.SwitchFailuresPer1000 = 40;
      random.SignalFailuresPer1000 = 40;
      random.MaintainerRepairMinutes = 45;
      random.MaintainerVariationPercent = 20;
      for (int type = 0; type < 10; ++type) {
        random.LocoProblemPercent[type] = 15;
        random.TrainProblemPercent[type] = 15;
        random.PerformanceSpread[type] = 10;
      }
      writer.store.UpdateRandomData(random);
      writer.store.NoTerritorySettings = 0;
      EXPECT_EQ(SettingsFiles(writer.store).SaveTerritory(), 0);
    }
    user_ = std::make_unique<Desk>(folder_);
    TheStore = &user_->store;
  }
  ~SavedMomentsTest() override { TheStore = nullptr; }

  Corvane3Data& store() { return user_->store; }
  fs::path Track() const { return folder_ / "default.trk"; }

  // File > Change Territory, answered with `track`.
  void ChangeTerritory(const fs::path& track) {
    user_->shell.OpenFileAnswers = {track.string()};
    FileCommands(store()).CmChangeTerritory();
    ASSERT_EQ(FieldText(store().TrackFilePath), track.string());
  }
  // File > Restart Simulation, answered Yes.
  void Restart() {
    user_->messages.ScriptAnswers({MessageResult::Yes});
    FileCommands(store()).CmRestartSimulation();
    ASSERT_EQ(user_->messages.Calls.size(), 1u);
    user_->messages.Calls.clear();
  }
  // The first start time of the territory on its first day from Monday on.
  void FirstStart(int& day, int& minute, int& record) {
    for (int i = 0; i < kMaxStartTimes; ++i) {
      const StartTime start = store().GetStartTime(i);
      if (start.InUse == 0) continue;
      for (int d = 1; d < 8; ++d) {
        if (start.Days[d % 7] != 1) continue;
        day = d % 7, minute = start.Word1, record = i;
        return;
      }
    }
    FAIL() << "the territory has no start time";
  }

  // The saving desk's ticks, answered as the demonstration day's dispatcher answers: routes cleared,
  // trains let out of the yard an hour after they asked, a relief crew for a crew out of time.
  void Work(int ticks) {
    Desk& desk = *user_;
    for (int tick = 0; tick < ticks && desk.store.Run.SimStopped == 0; ++tick) {
      desk.engine.Tick();
      desk.dispatcher.Dispatch();
      if (desk.store.SimClock % 60 != 0) continue;
      for (const auto& [slot, location] : desk.dialogs.EntryDialogs) {
        TrainStatus train = desk.store.GetTrainStatus(slot);
        if (train.InUse != 1 || train.State != TrainState::Scheduled || train.EntryGranted != 0 ||
            askedAt_.emplace(slot, desk.store.SimClock).first->second + 3600 > desk.store.SimClock)
          continue;
        train.EntryGranted = 1;
        train.HeadEventTime = desk.store.SimClock;
        desk.store.UpdateTrainStatus(slot, train);
        askedAt_.erase(slot);
      }
      // Block permits: granted as asked.
      for (; permitRequests_ < desk.dialogs.PermitRequests.size(); ++permitRequests_) {
        PermitRequestForm form(desk.store, desk.dialogs.PermitRequests[permitRequests_], 1);
        const PermitRequestForm::Fields fields = form.SetupWindow();
        form.Authorize(fields.GrantedFrom, fields.GrantedTo);
        form.Destroy();
      }
      const int slots = std::min(+desk.store.GetCountData().Words[kCountRunningTrains], kMaxTrainStatus);
      for (int slot = 0; slot < slots; ++slot) {
        const TrainStatus train = desk.store.GetTrainStatus(slot);
        if (!demo::OnTerritory(train) || train.State != TrainState::Stopped ||
            train.Reason != StopReason::CrewTimeExpired)
          continue;
        desk.dialogs.CrewDialogAction = [&desk](int s) {
          TrainStatus t = desk.store.GetTrainStatus(s);
          t.CrewChangeLocation = t.HeadBlock;
          t.CrewReadyTime = desk.store.SimClock + 1800;
          desk.store.UpdateTrainStatus(s, t);
        };
        desk.dialogs.CrewCallResults.push_back(1);
        desk.store.Run.PopupTrains[0] = slot;
        desk.engine.SetStopStatus();  // as the pop-up menu does
        desk.engine.CmTrainChangeCrew(train_menu::kChangeCrew);
        desk.dialogs.CrewDialogAction = nullptr;
      }
    }
  }

  // A fleeted signal and a stacked route, as the dispatcher sets them from the signals' pop-up menu.
  void FleetAndStack() {
    Desk& desk = *user_;
    const int signals = std::min(+store().GetCountData().Words[kCountSignals], kMaxSignals);
    for (int s = 0; s < signals; ++s) {
      if (store().GetSignalStatus(s).InUse != 1 || store().GetSignalStatus(s).Fleet == 1) continue;
      desk.engine.FleetSignal(3000 + s, demo::kSource);
      if (store().GetSignalStatus(s).Fleet == 1) break;
    }
    for (int from = 0; from < signals; ++from) {
      const SignalStatus entrance = store().GetSignalStatus(from);
      if (entrance.InUse != 1 || entrance.Aspect != 5) continue;
      for (int to = 0; to < signals; ++to)
        if (to != from && store().GetSignalStatus(to).InUse == 1 && desk.engine.AddStackCommand(from, to) == 1) return;
    }
  }

  Seen Look() const {
    Seen seen;
    const Corvane3Data& s = user_->store;
    const int slots = std::min(+s.GetCountData().Words[kCountRunningTrains], kMaxTrainStatus);
    for (int slot = 0; slot < slots; ++slot) {
      const TrainStatus train = s.GetTrainStatus(slot);
      if (train.InUse != 1) continue;
      // At its local work, or on the territory with some of it done.
      seen.LocalWork |= (train.State == TrainState::Stopped && train.Reason == StopReason::LocalWork) ||
                        train.State == TrainState::InWorkArea || (demo::OnTerritory(train) && train.LocalWorkIndex > 0);
      seen.CrewChangeOrdered |= demo::OnTerritory(train) && train.CrewChangeLocation != -1 && train.CrewReadyTime > 0;
      seen.WaitingEntry |= askedAt_.count(slot) != 0 && train.EntryGranted == 0;
    }
    for (int i = 0; i < kMaxStack; ++i) seen.Stacked |= s.GetStackData(i).InUse == 1;
    for (int i = 0; i < kMaxSignals; ++i) {
      const SignalStatus signal = s.GetSignalStatus(i);
      seen.Fleeted |= signal.InUse == 1 && signal.Fleet == 1;
      seen.Failure |= signal.InUse == 1 && signal.FailureCount != 0xFF;
    }
    for (int i = 0; i < kMaxSwitches; ++i)
      seen.Failure |= s.GetSwitchStatus(i).InUse == 1 && s.GetSwitchStatus(i).FailureCount != -1;
    for (int i = 0; i < kMaxPermitStatus; ++i)
      seen.Permit |= s.GetPermitStatus(i).InUse == 1 && s.GetPermitStatus(i).State == kPermitActive;
    for (int i = 0; i < kMaxSlowStatus; ++i) seen.SlowOrder |= s.GetSlowStatus(i).InUse == 1;
    return seen;
  }

  // Saves the moment, opens it on a second desk and runs both on for `ticks` side by side.
  void SaveAndOpen(const std::string& moment, int ticks = 60) {
    SCOPED_TRACE(moment);
    ++moments_;
    const Seen seen = Look();
    all_.LocalWork |= seen.LocalWork, all_.CrewChangeOrdered |= seen.CrewChangeOrdered;
    all_.WaitingEntry |= seen.WaitingEntry, all_.Stacked |= seen.Stacked, all_.Fleeted |= seen.Fleeted;
    all_.Permit |= seen.Permit, all_.SlowOrder |= seen.SlowOrder, all_.Failure |= seen.Failure;

    // Beside its track file, where a saved run looks for it.
    const fs::path saved =
        fs::path(FieldText(store().TrackFilePath)).parent_path() / ("moment" + std::to_string(moments_) + ".ssm");
    user_->Save(saved);
    lastSaved_ = saved;
    Desk other(folder_);
    if (!other.Open(saved)) return;
    EXPECT_EQ(other.store.SimClock, store().SimClock);
    EXPECT_EQ(FieldText(other.store.TrackFilePath), FieldText(store().TrackFilePath));
    // What the opened run holds is what was saved, byte for byte.
    const fs::path again = folder_ / ("again" + std::to_string(moments_) + ".ssm");
    other.Save(again);
    EXPECT_EQ(FirstDifference(again, saved), -1) << "the opened run is not the one saved";

    // Both run on from here with the same draws: a run not started starts at the same start time.
    wallClock_.SetReading(PinnedWallClock::Reading::Fixed);
    int day = 0, minute = 0, record = 0;
    FirstStart(day, minute, record);
    const bool ended = store().Run.RunEnded == 1;
    if (!ended) {
      user_->Start(day, minute, record);
      other.Start(day, minute, record);
    }
    other.engine.Random() = user_->engine.Random();
    // An opened run schedules its trains again on its first tick, as every run does that starts: the run
    // saved does it too, so that both draw alike from there on.
    store().Run.RunStarted = 0;
    for (int tick = 0; tick < ticks; ++tick) {
      user_->engine.Tick();
      user_->dispatcher.Dispatch();
      other.engine.Tick();
      other.dispatcher.Dispatch();
    }
    wallClock_.SetReading(PinnedWallClock::Reading::Ticking);
    const fs::path uninterrupted = folder_ / ("uninterrupted" + std::to_string(moments_) + ".ssm"),
                   continued = folder_ / ("continued" + std::to_string(moments_) + ".ssm");
    user_->Save(uninterrupted);
    other.Save(continued);
    EXPECT_EQ(FirstDifference(continued, uninterrupted), -1) << "the opened run went on otherwise than the run saved";
    // The saving desk goes on with its run.
    if (!ended) user_->Start(day, minute, record);
  }

  PinnedWallClock wallClock_{1000000, PinnedWallClock::Reading::Ticking};
  const ShortFolder own_;
  const fs::path folder_ = own_.Path();
  std::unique_ptr<Desk> user_;
  std::map<int, int32_t> askedAt_;  // train slot -> when it first asked to come out of the yard
  size_t permitRequests_ = 0;
  int moments_ = 0;
  fs::path lastSaved_;
  Seen all_;
};

TEST_F(SavedMomentsTest, EveryMomentAUserCanSaveOpensAgainAndRunsOnAlike) {
  ChangeTerritory(Track());
  SaveAndOpen("never started");

  int day = 0, minute = 0, record = 0;
  FirstStart(day, minute, record);
  ASSERT_TRUE(RunControl(user_->engine).StartSimulation(day, minute, record));
  SaveAndOpen("after Start, before the first tick");

  // The day, with a fleeted signal and a stacked route set now and then.
  user_->Start(day, minute, record);
  const int32_t dayEnd = store().SimClock + 20 * 3600;
  for (int ticks = 1; store().SimClock < dayEnd; ++ticks) {
    Work(1);
    ASSERT_EQ(+store().Run.SimStopped, 0) << (user_->messages.Calls.empty() ? "" : user_->messages.Calls.back().Text);
    if (ticks % 900 == 0) FleetAndStack();
    const Seen now = Look();
    const bool news = (now.LocalWork && !all_.LocalWork) || (now.CrewChangeOrdered && !all_.CrewChangeOrdered) ||
                      (now.WaitingEntry && !all_.WaitingEntry) || (now.Stacked && !all_.Stacked) ||
                      (now.Fleeted && !all_.Fleeted) || (now.Permit && !all_.Permit) ||
                      (now.SlowOrder && !all_.SlowOrder) || (now.Failure && !all_.Failure);
    if (news || ticks % 720 == 0) SaveAndOpen("during the run, tick " + std::to_string(ticks));
  }
  const Seen seen = all_;
  EXPECT_TRUE(seen.LocalWork) << "a train with local work";
  EXPECT_TRUE(seen.CrewChangeOrdered) << "a crew change ordered";
  EXPECT_TRUE(seen.WaitingEntry) << "a train waiting for permission to enter";
  EXPECT_TRUE(seen.Stacked) << "a stacked route";
  EXPECT_TRUE(seen.Fleeted) << "a fleeted signal";
  EXPECT_TRUE(seen.Permit) << "a block permit in force";
  EXPECT_TRUE(seen.SlowOrder) << "a slow order";
  EXPECT_TRUE(seen.Failure) << "a failed switch or signal";

  // A saved run opened, run on and saved again.
  ASSERT_TRUE(user_->Open(lastSaved_));
  user_->Start(day, minute, record);
  Work(120);
  SaveAndOpen("after opening a saved run");

  // Restart opens the most recent file again: here the saved run just opened.
  Restart();
  SaveAndOpen("after Restart of an opened saved run");

  user_->Start(day, minute, record);
  Work(60);
  ChangeTerritory(Track());
  SaveAndOpen("after Change Territory to the same file");

  user_->Start(day, minute, record);
  Work(60);
  Restart();
  SaveAndOpen("after Restart");

  user_->Start(day, minute, record);
  Work(60);
  ChangeTerritory(folder_ / "other" / "branch.trk");
  SaveAndOpen("after Change Territory to another file");

  // CTC control mode: the field side's indications set the layout; the run is saved once the mode is left.
  user_->Start(day, minute, record);
  Work(60);
  RunControl(user_->engine).CmCTCControl();
  {
    std::ofstream indications(folder_ / "ctc" / "CV3CTCindications.txt", std::ios::binary);
    const int blocks = std::min(+store().GetCountData().Words[kCountBlocks], kMaxBlocks);
    int sent = 0;
    for (int b = 0; b < blocks && sent < 3; ++b) {
      const BlockData block = store().GetBlockData(b);
      if (block.InUse == 0 || block.PassThrough == 1 || block.Name[0] == 0) continue;
      char line[120];
      std::snprintf(line, sizeof line, "BLOCK,%04d,%s,12:00:00,OCCUPIEDRIGHT\r\n", ++sent,
                    FieldText(block.Name).c_str());
      indications << line;
    }
  }
  user_->engine.Tick();
  ASSERT_FALSE(fs::exists(folder_ / "ctc" / "CV3CTCindications.txt")) << "the indications were read";
  int occupied = 0;
  for (int b = 0; b < kMaxBlocks; ++b) occupied += store().GetBlockStatus(b).Occupancy == 3 ? 1 : 0;
  ASSERT_EQ(occupied, 3);
  RunControl(user_->engine).CmCTCControl();
  SaveAndOpen("after CTC control mode");

  // The 90-day stop: the clock set a minute short of it, then run into it.
  Restart();
  user_->Start(day, minute, record);
  store().SimClock = Engine::RunLimit - 60;
  Work(12);
  ASSERT_EQ(+store().Run.RunEnded, 1);
  SaveAndOpen("at the 90-day stop", 6);
}

}  // namespace
