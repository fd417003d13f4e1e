// The input of dispatch_fuzz and round_trip_fuzz: a territory and what the dispatcher and an outside program do
// on it while the clock runs.
//
//   a byte choosing the territory (0 the demonstration territory, 1 to 3 the loop territories of
//   fuzz/loop_territories.h in kLoopMarkings order, any other a line of fuzz/line_territories.h shaped by the
//   byte), then actions of five bytes until the input ends: a kind (modulo kActionKinds) and two little-endian
//   uint16 arguments. A signal or switch argument is taken modulo the territory's count of them.
//
// The run starts at kLoopRunStart with no random failures and External I/O on; it ends after kMostTicks ticks in
// all, or when the run ends.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fuzz/fuzz_run.h"
#include "fuzz/line_territories.h"
#include "fuzz/loop_territories.h"
#include "interface/xfer_msg.h"
#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "store/track_file.h"
#include "tools/territory/demo_dispatcher.h"

namespace fuzz {

inline constexpr int kFixedTerritories = 1 + static_cast<int>(std::size(kLoopMarkings));
inline constexpr int kMostTicks = 720;  // two hours
inline constexpr size_t kActionBytes = 5;

enum class Action : uint8_t {
  Tick,          // 1 + a % 32 ticks
  EntranceExit,  // CreateRoute(signal a, signal b)
  Stack,         // AddStackCommand(signal a, signal b)
  ClickSignal,   // ClearSignal(signal a): clears or cancels; b bit 0 forced, bit 1 as an interface asks
  ThrowSwitch,   // ThrowSwitch(switch a); b bit 1 as an interface asks
  Fleet,         // FleetSignal(signal a); b bit 1 as an interface asks
  DeleteStack,   // DeleteStackCommand(b % 5) from the pop-up of signal a
  ClearWaiting,  // the signal before every waiting train cleared, then 1 + a % 32 ticks
  Command,       // a line of the External I/O command file, read by the next tick: by b % 8 switch a NORMAL,
                 // REVERSE; signal a CLEAR, CANCEL, FLEET, FLEETCANCEL; the run's stop, start
  StackMany,     // 1 + b % 256 stack commands from signal a to signal a + 1 + b / 256: a few fill the stack
  Count,
};
inline constexpr int kActionKinds = static_cast<int>(Action::Count);

inline void PutAction(std::vector<uint8_t>& input, Action kind, int a = 0, int b = 0) {
  const uint8_t bytes[kActionBytes] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(a),
                                       static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(b),
                                       static_cast<uint8_t>(b >> 8)};
  input.insert(input.end(), bytes, bytes + kActionBytes);
}

// The sequence number of the last command line written for the run.
inline int& CommandSequence() {
  static int sequence = 0;
  return sequence;
}

// The External I/O folder of the runs, removed when the run ends: a folder of its own, so that the look for
// the command file in another letter case, which lists the folder on a tick the file is missing after the folder
// changed, does not list the track files; and on a disk's file system, which remembers that a name is missing,
// where a memory file system looks the missing command file up afresh on every tick.
inline const std::string& EIOFolder() {
  static const std::string* folder = new std::string(MakeFolder(std::filesystem::temp_directory_path()));
  return *folder;
}

// Removes what a run left in the External I/O folder.
inline void RemoveEIOFiles() {
  std::error_code ignored;
  for (const char* name : {xfer::kEIOIndicationFile, xfer::kEIOCommandFile, xfer::kEIOCommandTaken})
    std::filesystem::remove(EIOFolder() + name, ignored);
}

// The run of a loaded territory from kLoopRunStart, with no random failures, External I/O reading its own
// folder.
inline void StartDispatchRun(Corvane3Data& store) {
  store.SetDefaultRandomData();
  demo::StartRunAt(store, kLoopRunStart);
  OptionData options = store.GetOptionData();
  options.ExternalIOOn = 1;
  options.CTCControlOn = 0;
  SetFieldText(options.EIOFolder, EIOFolder());
  options.EIOLogOn = 0;
  options.EIOLastReceived = -1;
  options.EIONextOutgoing = 0;
  store.UpdateOptionData(options);
  CommandSequence() = 0;
  std::remove((EIOFolder() + xfer::kEIOCommandFile).c_str());
}

// Loads the territory a territory byte names, its track file written on first use, unless it is loaded already.
inline void LoadDispatchTerritory(Corvane3Data& store, uint8_t byte) {
  static std::array<bool, 256> written{};
  static int loaded = -1;
  static TerritoryMark mark{};
  if (byte == 0) {
    LoadDemoTerritory(store);
    loaded = 0;
    return;
  }
  const int index = byte < kFixedTerritories
                        ? byte
                        : kFixedTerritories + LineShape::Of(byte).Blocks * 4 + LineShape::Of(byte).SpurEvery;
  const std::string path = Folder() + "territory" + std::to_string(index) + ".trk";
  if (!written[static_cast<size_t>(index)]) {
    // Built in a store of its own: the run's store holds only what a load leaves, as a replay's store does.
    auto built = std::make_unique<Corvane3Data>();
    if (byte < kFixedTerritories)
      BuildLoopTerritory(*built, kLoopMarkings[byte - 1]);
    else
      BuildLineTerritory(*built, LineShape::Of(byte));
    if (TrackFile(*built).Write(path, 0) != 0) std::abort();
    written[static_cast<size_t>(index)] = true;
    loaded = -1;
  }
  if (loaded == index && TerritoryMark::Of(store) == mark) return;
  store.InitTerritoryData();
  if (TrackFile(store).Load(path, -1) != 0) std::abort();
  SetFieldText(store.TrackFilePath, path);
  mark = TerritoryMark::Of(store);
  loaded = index;
}

// Carries out one action; returns the ticks it ran.
// `afterTick`, when given, sees the run after each tick and after the dispatcher's part of an action with ticks.
inline int ApplyAction(Corvane3Data& store, Engine& engine, const uint8_t* bytes, int ticksLeft,
                       const std::function<void()>& afterTick = {}) {
  const auto kind = static_cast<Action>(bytes[0] % kActionKinds);
  const int a = bytes[1] | bytes[2] << 8;
  const int b = bytes[3] | bytes[4] << 8;
  const CountData& counts = store.GetCountData();
  const int signals = std::clamp(+counts.Words[kCountSignals], 0, kMaxSignals);
  const int switches = std::clamp(+counts.Words[kCountSwitches], 0, kMaxSwitches);
  const int source = (b & 2) != 0 ? demo::kSource : kScreenRequest;
  const auto tick = [&](int ticks) {
    ticks = std::min(ticks, ticksLeft);
    for (int i = 0; i < ticks; ++i) {
      engine.Tick();
      if (afterTick) afterTick();
    }
    return ticks;
  };
  switch (kind) {
    case Action::Tick:
      return tick(1 + a % 32);
    case Action::ClearWaiting:
      demo::ClearSignalsForWaitingTrains(store, engine);
      if (afterTick) afterTick();  // the run shows the signals cleared before the ticks
      return tick(1 + a % 32);
    case Action::ThrowSwitch:
      if (switches > 0) engine.ThrowSwitch(device::SwitchNumber(a % switches), 0, 0, source);
      return 0;
    case Action::Command: {
      static constexpr const char* kCommands[] = {"NORMAL", "REVERSE", "CLEAR", "CANCEL", "FLEET", "FLEETCANCEL"};
      const int what = b % 8;
      char number[8];
      std::snprintf(number, sizeof number, "%04d", CommandSequence() = (CommandSequence() + 1) % 10000);
      std::string line;
      if (what >= 6) {
        line = std::string("control,") + number + (what == 6 ? ",stop,x" : ",start,x");
      } else if (what < 2) {
        if (switches == 0) return 0;
        line = std::string("SWITCH,") + number + "," + FieldText(store.SwitchDataRef(a % switches).Name) +
               ",08:00:00," + kCommands[what];
      } else {
        if (signals == 0) return 0;
        line = std::string("SIGNAL,") + number + "," + FieldText(store.GetSignalData(a % signals).Name) + ",08:00:00," +
               kCommands[what];
      }
      std::ofstream(EIOFolder() + xfer::kEIOCommandFile, std::ios::binary | std::ios::app) << line << "\r\n";
      return 0;
    }
    default:
      break;
  }
  if (signals == 0) return 0;
  const int from = a % signals, to = b % signals;
  switch (kind) {
    case Action::EntranceExit:
      engine.CreateRoute(from, to);
      break;
    case Action::Stack:
      engine.AddStackCommand(from, to);
      break;
    case Action::ClickSignal:
      engine.ClearSignal(device::SignalNumber(from), static_cast<uint8_t>(b & 1), source);
      break;
    case Action::Fleet:
      engine.FleetSignal(device::SignalNumber(from), source);
      break;
    case Action::DeleteStack:
      store.Run.PopupSignal = device::SignalNumber(from);
      engine.DeleteStackCommand(b % 5);
      break;
    case Action::StackMany:
      for (int k = 0; k <= b % 256; ++k) engine.AddStackCommand(from, (from + 1 + b / 256) % signals);
      break;
    default:
      break;
  }
  return 0;
}

// Runs the actions of an input (after its territory byte) on the loaded territory; `afterEach`, when given, sees
// the run after every tick and every other action. A stopped run goes on: its ticks still carry out the stack and
// the command file, whose start lets the clock run again.
inline void RunActions(Corvane3Data& store, Engine& engine, const uint8_t* data, size_t size,
                       const std::function<void()>& afterEach = {}) {
  int ticks = 0;
  for (size_t at = 0; at + kActionBytes <= size && ticks < kMostTicks && store.Run.RunEnded == 0; at += kActionBytes) {
    ticks += ApplyAction(store, engine, data + at, kMostTicks - ticks, afterEach);
    if (afterEach) afterEach();
  }
}

}  // namespace fuzz
