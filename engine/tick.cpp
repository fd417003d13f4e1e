// The heart beat: timer 0 moves the simulation clock and runs every engine
// step in a fixed order, timer 1 blinks, timer 2 sounds the pending alert beeps.
#include <string>

#include "engine/ctc_permits.h"
#include "engine/device_walks.h"
#include "engine/diamond_traffic.h"
#include "engine/engine.h"
#include "store/file_commands.h"
#include "store/file_results.h"
#include "store/operating_mode.h"
#include "store/playback_file.h"
#include "store/playback_recorder.h"

namespace {

constexpr int kCTCPollInterval = 500;
constexpr int kBlinkInterval = 500;
constexpr int kBeepInterval = 1100;

constexpr const char* kRunOverText =
    "The simulation is over.  You may start a new simulation by selecting Restart Simulation in the File menu";
constexpr const char* kPlaybackOverText = "Playback is over.";
constexpr const char* kSwitchHint =
    "To change the position of switches, place the mouse pointer on a switch and click the left button.";
constexpr const char* kSignalHint =
    "Trains must have a green signal to move.  To make a signal green (clear), place the mouse pointer on a "
    "signal and click the left button.";

// The Active Train List again, when a train's change has marked it.
void RebuildActiveTrainList(Corvane3Data& store) {
  if (!store.ActiveListDirty || !store.Lists().IsListOpen(ListWindow::ActiveTrains)) return;
  store.Lists().RefreshList(ListWindow::ActiveTrains);
  store.ActiveListDirty = 0;
}

}  // namespace

int Engine::TickInterval() const {
  const int32_t speed = store_.Run.ClockSpeed;
  // A speed of 0 (never set by the speed commands) must not divide by zero.
  return speed > 0 ? 10000 / speed : 500;
}

int Engine::Tick() {
  Corvane3Data& store = store_;
  // The tick's records written with one write at its end, after the performance line that ends it.
  const PlaybackBatch recorded(store);
  // One performance line per tick however many train steps change it; every way out shows it.
  const Corvane3Data::PerformanceLineHold performanceLine(store);
  // Each device changed in the tick repainted once, at its end.
  const Corvane3Data::RepaintBatch repaints(store);
  // Whatever the tick changes is first seen when it ends, at the clock it ends on: until the clock has moved (or
  // the tick has ended without moving it) the recorder holds the records, then stamps them with that clock. The
  // stack, the External I/O inbox and the first tick's trains all come under it, and a stopped, paused, ended or
  // CTC-controlled tick stamps them with the clock that stood still.
  struct MomentHold {
    PlaybackRecorder& Recorder;
    bool Held = true;
    ~MomentHold() { Release(); }
    void Release() {
      if (Held) Recorder.ReleaseMoment();
      Held = false;
    }
  } moment{store.Recorder()};
  moment.Recorder.HoldMoment();
  RunState& run = Run();
  InterfaceService& io = store.Interface();
  const auto step = [this](std::string_view name) {
    if (stepTrace_) stepTrace_(name);
  };

  if (run.SavedClockSpeed != run.ClockSpeed) run.SavedClockSpeed = run.ClockSpeed;

  // CTC control mode: the clock stands still; the tick polls the interface files, and running times
  // count by the computer's monotonic clock.
  if (store.OptionDataRef().CTCControlOn == 1) {
    step("FormatClockText");
    store.FormatClockText();
    store.ShowPerformanceLine();
    step("CheckPermitTimes");
    ctc::CheckPermitTimes(*this);
    if (!store.Shell().DialogLoopRunning()) {
      step("CTCReadXferInFile");
      io.CTCReadXferInFile();
    }
    // After the indications: a train the field reports in a route running time takes the route over.
    step("ExpireRunningTimes");
    ExpireRunningTimes();
    step("UpdateBlocksClearedAhead");
    walks::UpdateBlocksClearedAhead(*this);
    if (store.CTCQueue.Count > 0) {
      step("FlushCTCControls");
      io.FlushCTCControls();
    }
    return kCTCPollInterval;
  }

  if (store.OperatingMode == operating_mode::kPlayback) {
    if (run.SimStopped || run.SimPaused) {
      store.ShowPerformanceLine();
      return TickInterval();
    }
    // The clock shown is that of the picture shown: it moves on before the records of its moment are applied.
    // The first tick (nothing read yet) applies everything up to the moment chosen to begin at.
    if (store.NextPlaybackTime != -1) {
      step("AdvanceSimClock");
      store.AdvanceSimClock(kTickSeconds);
    }
    step("ReadPlayback");
    const int replayed = PlaybackFile(store).Read(store.SimClock);
    // At its end the clock stands at the recording's last moment, the one the picture shows, also after a
    // jump past it: a run taken over goes on from there. (The last time stamp read is the last one applied.)
    const bool ended = replayed == file_result::kPlaybackEnded;
    if (ended && store.NextPlaybackTime >= 0 && store.NextPlaybackTime < store.SimClock)
      store.SetSimClock(store.NextPlaybackTime);
    store.ShowPerformanceLine();  // at the clock of the records just applied
    // The live run rebuilds the Active Train List on the minute: the replay shows it as it was then.
    if ((store.SimClock / 10) % 6 == 0) RebuildActiveTrainList(store);
    if (ended) {
      // Back to the mode the playback was opened from, as the user chose it: its menu item and option too.
      FileCommands(store).RestorePreviousMode();
      step("StopSimulation");
      store.StopSimulation();
      store.FormatClockText();
      store.ShowNotice(kPlaybackOverText, MessageIcon::Information);
      return TickInterval();
    }
    step("FormatClockText");
    store.FormatClockText();
    return TickInterval();
  }

  // Simulation. The stack and the External I/O inbox run even while stopped or paused.
  step("ProcessSignalStack");
  const auto over = [&] {
    return (store.SimEndTime != -1 && store.SimClock >= store.SimEndTime) || store.SimClock >= RunLimit;
  };
  ProcessSignalStack();
  // Held while a dialog waits: read in order, and answered, once the last one is done.
  if (!store.Shell().DialogLoopRunning()) {
    step("EIOReadXferInFile");
    io.EIOReadXferInFile();
  }

  const bool ended = over();
  if (ended) {
    run.RunEnded = 1;
    run.SimStopped = 1;
    if (!run.RunOverShown) {
      // Told, not asked: the tick goes on under it, and an unattended peer is answered.
      store.ShowNotice(kRunOverText, MessageIcon::Warning);
      run.RunOverShown = 1;
    }
    run.RunStarted = 0;
    return TickInterval();
  }
  // Cleared only while neither limit is reached, so an ended run shows its message once.
  run.RunOverShown = 0;

  if (!run.SimStopped && !run.SimPaused) {
    if (!run.RunStarted) {
      store.PendingBeeps = 0;
      store.BeepIdle = 1;
      run.RunStarted = 1;
      step("ScheduleTrains");
      ScheduleTrains();
    }
    if (store.FirstRunHints && !store.FirstRunHintsShown) {
      store.FirstRunHintsShown = 1;
      store.ShowHint(kSwitchHint, MessageIcon::Information);
      store.ShowHint(kSignalHint, MessageIcon::Information);
    }
  }
  // The clock waits until the first-run hints are read (the user cannot reach Stop past them); the peer is
  // answered meanwhile.
  if (!run.SimStopped && !run.SimPaused && !store.Messages().HintShowing()) {
    step("AdvanceSimClock");
    store.AdvanceSimClock(kTickSeconds);
    moment.Release();
    step("StepTrains");
    StepTrains();
    step("AdvanceMovingTrains");
    AdvanceMovingTrains();
    step("ReclearSignals");
    ReclearSignals();
    if ((store.SimClock / 10) % 6 == 0) MinuteWork();
  }

  if (store.EIOQueue.Count > 0 && !run.OutputHold) {
    step("FlushEIOIndications");
    io.FlushEIOIndications();
  }
  step("FormatClockText");
  store.FormatClockText();
  store.ShowPerformanceLine();
  return TickInterval();
}

void Engine::MinuteWork() {
  Corvane3Data& store = store_;
  const auto run = [this](std::string_view name, auto&& work) {
    if (stepTrace_) stepTrace_(name);
    work();
  };

  run("ScheduleBlockPermits", [&] { ScheduleBlockPermits(); });
  run("ProcessPermitRequests", [&] { ProcessPermitRequests(); });
  run("ProcessDiamondTraffic", [&] { crossing::ProcessDiamondTraffic(*this); });
  run("ActivateSlowOrders", [&] { ActivateSlowOrders(); });
  run("UpdateTimedSlowOrders", [&] { UpdateTimedSlowOrders(); });
  run("ActivateTimedSlowOrders", [&] { ActivateTimedSlowOrders(); });
  run("ExpireSlowOrders", [&] { ExpireSlowOrders(); });
  run("RepairSwitches", [&] { RepairSwitches(); });
  run("ProcessCrewSwitchThrows", [&] { ProcessCrewSwitchThrows(); });
  run("RepairSignals", [&] { RepairSignals(); });
  run("ScheduleTrains", [&] { ScheduleTrains(); });
  run("CheckCrewTimes", [&] { CheckCrewTimes(); });
  run("ExpireRunningTimes", [&] { ExpireRunningTimes(); });
  run("UpdateBlocksClearedAhead", [&] { walks::UpdateBlocksClearedAhead(*this); });
  if (store.ActiveListDirty && store.Lists().IsListOpen(ListWindow::ActiveTrains))
    run("ListBuild", [&] { RebuildActiveTrainList(store); });
  // The slot of the current hour is rewritten every minute: it keeps the hour's last state.
  run("UpdateArchivePerformStatus", [&] { store.ArchivePerformStatus(); });
  run("ClosePlaybackFile", [&] { PlaybackFile(store).Close(); });
}

int Engine::BlinkStep() {
  InterfaceService& io = store_.Interface();
  ++Run().BlinkCounter;
  BlinkRunningTimeSignals();
  FlashSelectedDevice();
  io.CTCBlinkPendingSwitches();
  walks::CTCRedrawPendingDevices(*this);
  return kBlinkInterval;
}

int Engine::BeepStep() {
  if (!Run().RunStarted) store_.PendingBeeps = 0;
  store_.BeepIdle = 1;
  if (store_.PendingBeeps > 0) {
    store_.Shell().Beep();
    --store_.PendingBeeps;
    store_.BeepIdle = 0;
  }
  return kBeepInterval;
}
