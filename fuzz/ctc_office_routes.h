// The routes the CTC office has set before the field's indications file arrives, for the indications target
// and its seeds. An input may start with "CVR1" and a byte whose two low bits pick what the office has done:
//   0  nothing: the run as entering CTC control mode leaves it;
//   1  every signal it could clear asked for, the requests outstanding (routes cleared and pending);
//   2  those requests answered by the field (routes cleared);
//   3  and each of those signals cancelled in front of a train the field reported on its approach block
//      (routes in running time).
// The rest of the input is the indications file. An input without the marker is the file whole, as before.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "interface/ctc_reader.h"
#include "store/device_numbers.h"
#include "store/fixed_text.h"
#include "store/track_codes.h"

namespace fuzz {

inline constexpr char kOfficeMarker[4] = {'C', 'V', 'R', '1'};

enum class OfficeRoutes : uint8_t { None, Requested, Cleared, RunningTime };

// The office's routes an input asks for, and where its indications file starts.
struct OfficeInput {
  OfficeRoutes Routes = OfficeRoutes::None;
  size_t Skip = 0;
};

inline OfficeInput ReadOfficeInput(const uint8_t* data, size_t size) {
  if (size < sizeof kOfficeMarker + 1 || std::memcmp(data, kOfficeMarker, sizeof kOfficeMarker) != 0) return {};
  return {static_cast<OfficeRoutes>(data[sizeof kOfficeMarker] & 3), sizeof kOfficeMarker + 1};
}

// A signal of the territory with its names: the block it stands at (where a train approaches it) and the
// first block of its route.
struct SignalRoute {
  int Signal;
  std::string SignalName, Approach, First;
  bool Right;
};

// How many routes the office sets: the first of the territory's, in signal order. A few are enough for the
// lines of an input to meet them, and keep each input as quick as one without.
inline constexpr size_t kOfficeRoutes = 6;

// The named signals whose route begins with a named block, in signal order.
inline std::vector<SignalRoute> SignalRoutes(Engine& engine) {
  Corvane3Data& store = engine.Store();
  std::vector<SignalRoute> routes;
  const int signals = std::clamp(store.CountDataRef().Words[kCountSignals], 0, kMaxSignals);
  for (int s = 0; s < signals; ++s) {
    const SignalData data = store.GetSignalData(s);
    if (data.InUse == 0 || data.Name[0] == 0 || data.Block < 0 || data.Block >= kMaxBlocks) continue;
    const int direction = track::SignalDirection(data.TrackCode);
    DevicePath path;
    engine.TraceDevicePath(direction, data.Block, path);
    int first = -1;
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1 && first == -1; ++i)
      if (device::IsBlock(path.Ids[i])) first = path.Ids[i];
    if (first == -1 || store.GetBlockData(first).Name[0] == 0 || store.GetBlockData(data.Block).Name[0] == 0) continue;
    routes.push_back({s, FieldText(data.Name), FieldText(store.GetBlockData(data.Block).Name),
                      FieldText(store.GetBlockData(first).Name), direction == 1});
  }
  return routes;
}

// The office's routes as `routes` says, in CTC control mode with the run standing. The field's answers come
// through the reader's own line handling; the sequence number they leave is given back after.
inline void ArrangeOfficeRoutes(Engine& engine, OfficeRoutes routes) {
  if (routes == OfficeRoutes::None) return;
  Corvane3Data& store = engine.Store();
  constexpr int kInterfaceSource = 0;
  // Each answer is taken as the first the office hears, whatever its number.
  const auto field = [&](const std::string& line) {
    OptionData options = store.GetOptionData();
    options.CTCLastReceived = -1;
    store.UpdateOptionData(options);
    xfer::CTCProcessXferInMsg(engine, line);
  };
  // The territory is the demonstration's throughout a run, its switches as a reset run leaves them: its
  // routes are traced once.
  static const std::vector<SignalRoute> signals = [&] {
    std::vector<SignalRoute> all = SignalRoutes(engine);
    if (all.size() > kOfficeRoutes) all.resize(kOfficeRoutes);
    return all;
  }();
  // Only a signal whose own block is free, so that a train can be reported approaching it: not one standing
  // on a route already set the other way.
  for (const SignalRoute& route : signals)
    if (store.GetBlockStatus(store.GetSignalData(route.Signal).Block).Occupancy == 0)
      engine.ClearSignal(device::kSignalBase + route.Signal, 0, kInterfaceSource);
  if (routes != OfficeRoutes::Requested) {
    for (const SignalRoute& route : signals) {
      if (store.GetSignalStatus(route.Signal).CTCClearRequest != 1) continue;
      field("SIGNAL,0001," + route.SignalName + ",10:00:00,CLEARED");
      if (routes != OfficeRoutes::RunningTime) continue;
      field("BLOCK,0001," + route.Approach + ",10:00:00," + (route.Right ? "OCCUPIEDRIGHT" : "OCCUPIEDLEFT"));
      engine.ClearSignal(device::kSignalBase + route.Signal, 0, kInterfaceSource);
    }
  }
  OptionData options = store.GetOptionData();
  options.CTCLastReceived = -1;
  store.UpdateOptionData(options);
}

}  // namespace fuzz
