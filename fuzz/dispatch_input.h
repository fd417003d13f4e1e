// The input of dispatch_fuzz: a territory and what the dispatcher does on it while the clock runs.
//
//   a byte choosing the territory (modulo kDispatchTerritories: 0 the demonstration territory, then the loop
//   territories of fuzz/loop_territories.h in kLoopMarkings order), then actions of five bytes until the
//   input ends: a kind (modulo kActionKinds) and two little-endian uint16 arguments. A signal or switch
//   argument is taken modulo the territory's count of them.
//
// The run starts at kLoopRunStart with no random failures; it stops after kMostTicks ticks in all.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "fuzz/loop_territories.h"
#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "tools/territory/demo_dispatcher.h"

namespace fuzz {

inline constexpr int kDispatchTerritories = 1 + static_cast<int>(std::size(kLoopMarkings));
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
  Count,
};
inline constexpr int kActionKinds = static_cast<int>(Action::Count);

inline void PutAction(std::vector<uint8_t>& input, Action kind, int a = 0, int b = 0) {
  const uint8_t bytes[kActionBytes] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(a),
                                       static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(b),
                                       static_cast<uint8_t>(b >> 8)};
  input.insert(input.end(), bytes, bytes + kActionBytes);
}

// The run of a loaded territory from kLoopRunStart, with no random failures.
inline void StartDispatchRun(Corvane3Data& store) {
  store.SetDefaultRandomData();
  demo::StartRunAt(store, kLoopRunStart);
}

// Carries out one action; returns the ticks it ran.
inline int ApplyAction(Corvane3Data& store, Engine& engine, const uint8_t* bytes, int ticksLeft) {
  const auto kind = static_cast<Action>(bytes[0] % kActionKinds);
  const int a = bytes[1] | bytes[2] << 8;
  const int b = bytes[3] | bytes[4] << 8;
  const CountData& counts = store.GetCountData();
  const int signals = std::clamp(+counts.Words[kCountSignals], 0, kMaxSignals);
  const int switches = std::clamp(+counts.Words[kCountSwitches], 0, kMaxSwitches);
  const int source = (b & 2) != 0 ? demo::kSource : kScreenRequest;
  const auto tick = [&](int ticks) {
    ticks = std::min(ticks, ticksLeft);
    for (int i = 0; i < ticks; ++i) engine.Tick();
    return ticks;
  };
  switch (kind) {
    case Action::Tick:
      return tick(1 + a % 32);
    case Action::ClearWaiting:
      demo::ClearSignalsForWaitingTrains(store, engine);
      return tick(1 + a % 32);
    case Action::ThrowSwitch:
      if (switches > 0) engine.ThrowSwitch(device::SwitchNumber(a % switches), 0, 0, source);
      return 0;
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
    default:
      break;
  }
  return 0;
}

// Runs the actions of an input (after its territory byte) on the loaded territory.
inline void RunActions(Corvane3Data& store, Engine& engine, const uint8_t* data, size_t size) {
  int ticks = 0;
  for (size_t at = 0; at + kActionBytes <= size && ticks < kMostTicks && store.Run.SimStopped == 0; at += kActionBytes)
    ticks += ApplyAction(store, engine, data + at, kMostTicks - ticks);
}

}  // namespace fuzz
