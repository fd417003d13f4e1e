// The territories the benchmarks and the cost test run on, built in the store
// directly: a full-size territory of 1,000 running trains, a straight line of
// 48 blocks, every table at its capacity and a full train table.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/watched_store.h"
#include "engine/engine.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/track_codes.h"
#include "store/train_codes.h"

namespace bench {

constexpr int kLines = 20;
constexpr int kBlocksPerLine = 100;
constexpr int kTrains = 1000;
// A tick's clock: not on a whole minute, so that the minute work stays out of the figure.
constexpr int32_t kClock = 86400 + 8 * 3600 + 20;

// A full-size territory: 2,000 blocks of a mile in 20 lines of 100, feet and
// miles, 60 mph everywhere. 1,000 trains of 500 ft, one every second block,
// each with its head at the end of its block a second into the tick, the block
// ahead cleared for it and the next train's block beyond: in one tick every
// head steps into the next block and every rear follows it (500 ft at 60 mph
// take under 6 s), so each train makes a head event and a rear event.
// Every block has a name and names a wayside detector (one of ten, none of
// which finds anything); the 100 OS points are five blocks of each line that
// trains enter in the tick, so 100 trains pass an OS point; ten slow orders are
// in force over blocks the trains enter (at the line speed, so no train slows)
// and ten block permits hold track out of service on the blocks the last
// line's last ten trains leave in the tick (every block of the territory
// carries a train or is cleared for one), each active until an hour on.
struct Territory {
  std::unique_ptr<Corvane3Data> Owned;
  Corvane3Data* Store = nullptr;
  std::vector<TrainStatus> Trains;
  std::vector<TrainStop> Stops;
  std::vector<BlockStatus> Blocks;
};

constexpr int kOSPointsPerLine = kOSPoints / kLines;
constexpr int kSlowOrders = 10;
constexpr int kPermits = 10;
inline bool IsOSBlock(int block) { return block % kBlocksPerLine % 20 == 1; }
inline std::string BlockName(int block) {
  return "L" + std::to_string(block / kBlocksPerLine) + "B" + std::to_string(block % kBlocksPerLine);
}

inline int HeadBlockOf(int train) { return (train / 50) * kBlocksPerLine + 2 * (train % 50); }

// How the territory's blocks lie on the layout. OneCellBlocks: each block one cell, a line on every fourth
// row, no track drawn in the grids (a repaint covers one cell). Drawn: the track drawn in the grids as the
// territory-building program draws it, blocks of eight cells end to end, a line's 100 blocks over four rows
// two apart, so that a block's repaint walks its cells along the track.
enum class Track { OneCellBlocks, Drawn };
constexpr int kDrawnBlockCells = 8;
constexpr int kDrawnBlocksPerRow = kGridColumns / kDrawnBlockCells;
static_assert(kLines * (kBlocksPerLine / kDrawnBlocksPerRow) * 2 <= kGridRows, "the drawn lines fit the grid");

inline void PlaceBlock(Corvane3Data& store, BlockData& block, int b, Track track) {
  const int j = b % kBlocksPerLine;
  const int line = b / kBlocksPerLine;
  if (track == Track::OneCellBlocks) {
    block.LeftCellX = block.RightCellX = static_cast<int16_t>(2 * j);
    block.LeftCellY = block.RightCellY = static_cast<int16_t>(2 + 4 * line);
    return;
  }
  const int x = (j % kDrawnBlocksPerRow) * kDrawnBlockCells;
  const int y = 1 + 2 * (line * (kBlocksPerLine / kDrawnBlocksPerRow) + j / kDrawnBlocksPerRow);
  block.LeftCellX = static_cast<int16_t>(x);
  block.RightCellX = static_cast<int16_t>(x + kDrawnBlockCells - 1);
  block.LeftCellY = block.RightCellY = static_cast<int16_t>(y);
  for (int cell = x; cell < x + kDrawnBlockCells; ++cell) {
    store.GridTrack[cell * kGridRows + y] = 1;  // horizontal track
    store.GridDevice[cell * kGridRows + y] = static_cast<int16_t>(b);
  }
}

// With `trains`, the first trains only (a whole number of lines of 50); built in `into` when given (a
// running program's store), else in a store of its own.
inline std::unique_ptr<Territory> FullTerritory(Track track = Track::OneCellBlocks, int trains = kTrains,
                                                Corvane3Data* into = nullptr) {
  auto territory = std::make_unique<Territory>();
  if (!into) territory->Owned = NewStore();
  territory->Store = into ? into : territory->Owned.get();
  Corvane3Data& store = *territory->Store;
  store.InitTerritoryData();
  TerritoryOptions units = store.GetTerritoryOptions();
  units.Units = 1;
  store.UpdateTerritoryOptions(units);
  TrainType type = store.GetTrainType(0);
  type.InUse = 1;
  store.UpdateTrainType(0, type);
  for (int d = 0; d < kMaxDetectors; ++d) {
    DetectorData detector = store.GetDetectorData(d);
    detector.InUse = 1;
    SetFieldText(detector.Description, "Detector " + std::to_string(d));
    store.UpdateDetectorData(d, detector);
  }
  for (int b = 0; b < kLines * kBlocksPerLine; ++b) {
    const int j = b % kBlocksPerLine;
    BlockData block = store.GetBlockData(b);
    block.InUse = 1;
    block.LeftNeighbour = static_cast<int16_t>(j == 0 ? -1 : b - 1);
    block.RightNeighbour = static_cast<int16_t>(j == kBlocksPerLine - 1 ? -1 : b + 1);
    PlaceBlock(store, block, b, track);
    block.SignalledLeft = block.SignalledRight = 1;
    block.Length = 5280;
    for (int d = 0; d < 2; ++d)
      for (int t = 0; t < kMaxTrainTypes; ++t)
        block.SpeedOneClear[d][t] = block.SpeedTwoClear[d][t] = block.SpeedMax[d][t] = 60;
    SetFieldText(block.Name, BlockName(b));
    SetFieldText(block.DetectorNames[0], "Detector " + std::to_string(b % kMaxDetectors));
    store.UpdateBlockData(b, block);
  }
  int os = 0;
  for (int b = 0; b < kLines * kBlocksPerLine; ++b) {
    if (!IsOSBlock(b)) continue;
    OSData point = store.GetOSData(os);
    point.InUse = 1;
    SetFieldText(point.Name, BlockName(b));
    store.UpdateOSData(os++, point);
  }
  CountData counts = store.GetCountData();
  counts.Words[kCountBlocks] = kLines * kBlocksPerLine;
  counts.Words[kCountRunningTrains] = trains;
  store.UpdateCountData(counts);
  store.InitSimulationStatus();
  store.SimStartTime = kClock - 3600;
  store.SimEndTime = -1;

  for (int k = 0; k < trains; ++k) {
    const int head = HeadBlockOf(k);
    TrainStatus train = store.GetTrainStatus(k);
    train.InUse = 1;
    train.TrainIndex = 0;
    SetFieldText(train.TrainId, "T" + std::to_string(k));
    train.Length = 500;
    train.State = TrainState::Moving;
    train.Reason = HeadEvent::Running;
    train.HeadDirection = train.RearDirection = 1;
    train.HeadBlock = train.RearBlock = static_cast<int16_t>(head);
    train.HeadPosition = train.PreviousHeadPosition = 5280;
    train.Speed = 60;
    train.HeadEventTime = kClock - 9;
    train.PerformancePercent = 100;
    store.UpdateTrainStatus(k, train, 1);
    BlockStatus status = store.GetBlockStatus(head);
    status.Trains[0] = static_cast<uint16_t>(k);
    status.Occupancy = 3;
    store.UpdateBlockStatus(head, status);
    status = store.GetBlockStatus(head + 1);
    status.Occupancy = 1;
    store.UpdateBlockStatus(head + 1, status);
  }
  // Slow orders in force at the line speed over the first blocks each of the first ten trains enters.
  for (int k = 0; k < kSlowOrders; ++k) {
    SlowStatus slow = store.GetSlowStatus(k);
    slow.InUse = 1;
    slow.InForce = 1;
    slow.SlowIndex = k;
    slow.StartTime = kClock - 3600;
    slow.EndTime = -1;
    std::fill(std::begin(slow.Devices), std::end(slow.Devices), int16_t{-1});
    slow.Devices[0] = static_cast<int16_t>(HeadBlockOf(k) + 1);
    store.UpdateSlowStatus(k, slow);
    BlockStatus status = store.GetBlockStatus(slow.Devices[0]);
    for (auto& direction : status.SlowSpeeds)
      for (auto& speed : direction) speed = 60;
    store.UpdateBlockStatus(slow.Devices[0], status);
  }
  for (int k = 0; k < kPermits; ++k) {
    const int block = HeadBlockOf(kTrains - 1 - k);
    PermitStatus permit = store.GetPermitStatus(k);
    permit.InUse = 1;
    permit.PermitIndex = static_cast<int16_t>(k);
    permit.StartTime = kClock - 3600;
    permit.EndTime = kClock + 3600;
    permit.NextActionTime = permit.EndTime;  // as activating it leaves it
    permit.State = PermitState::kPermitActive;
    store.UpdatePermitStatus(k, permit);
    BlockStatus status = store.GetBlockStatus(block);
    status.PermitActive = 1;
    status.PermitActiveUntil = kClock + 3600;
    store.UpdateBlockStatus(block, status);
  }
  for (int k = 0; k < trains; ++k) territory->Trains.push_back(store.GetTrainStatus(k));
  for (int k = 0; k < trains; ++k) territory->Stops.push_back(store.GetTrainStop(k));
  for (int b = 0; b < kLines * kBlocksPerLine; ++b) territory->Blocks.push_back(store.GetBlockStatus(b));
  return territory;
}

// Puts every train and block back as the territory was built, the clock a tick before.
inline void Reset(Territory& territory) {
  Corvane3Data& store = *territory.Store;
  store.SetSimClock(kClock - Engine::kTickSeconds);
  for (int k = 0; k < std::ssize(territory.Trains); ++k) store.UpdateTrainStatus(k, territory.Trains[k], 1);
  for (int k = 0; k < std::ssize(territory.Stops); ++k) store.UpdateTrainStop(k, territory.Stops[k]);
  for (int b = 0; b < kLines * kBlocksPerLine; ++b) store.UpdateBlockStatus(b, territory.Blocks[b]);
  RunState& run = store.Run;
  run.SimStopped = 0;
  run.SimPaused = 0;
  run.RunStarted = 1;
}

// Every train has its head and its rear in the block ahead, and nothing stopped the run.
inline std::string CheckEveryTrainMoved(const Corvane3Data& store, int trains = kTrains) {
  if (store.Run.SimStopped != 0) return "the run stopped";
  for (int k = 0; k < trains; ++k) {
    const TrainStatus train = store.GetTrainStatus(k);
    const int ahead = HeadBlockOf(k) + 1;
    if (train.HeadBlock != ahead || train.RearBlock != ahead || train.State != TrainState::Moving)
      return "train " + std::to_string(k) + " did not move its head and rear into block " + std::to_string(ahead);
    if (store.GetBlockStatus(ahead - 1).Occupancy != 0)
      return "block " + std::to_string(ahead - 1) + " was not released behind train " + std::to_string(k);
  }
  return "";
}

// A straight line of 48 blocks, a signal at the right end of the first and of
// the last: the longest route a walk lists.
inline std::unique_ptr<Corvane3Data> LongRouteTerritory() {
  auto store = NewStore();
  store->InitTerritoryData();
  constexpr int kBlocks = 48;
  for (int b = 0; b < kBlocks; ++b) {
    BlockData block = store->GetBlockData(b);
    block.InUse = 1;
    block.LeftNeighbour = static_cast<int16_t>(b - 1);
    block.RightNeighbour = static_cast<int16_t>(b + 1 < kBlocks ? b + 1 : -1);
    block.LeftCellX = block.RightCellX = static_cast<int16_t>(2 * b + 1);
    block.LeftCellY = block.RightCellY = 4;
    block.SignalledLeft = block.SignalledRight = 1;
    store->UpdateBlockData(b, block);
  }
  for (int s = 0; s < 2; ++s) {
    const int b = s == 0 ? 0 : kBlocks - 1;
    SignalData signal = store->GetSignalData(s);
    signal.InUse = 1;
    signal.Block = static_cast<int16_t>(b);
    signal.TrackCode = 22;
    store->UpdateSignalData(s, signal);
    BlockData block = store->GetBlockData(b);
    block.RightSignal = static_cast<int16_t>(s);
    store->UpdateBlockData(b, block);
  }
  CountData counts = store->GetCountData();
  counts.Words[kCountBlocks] = kBlocks;
  counts.Words[kCountSignals] = 2;
  store->UpdateCountData(counts);
  store->InitSimulationStatus();
  return store;
}

// A territory with every table at its capacity, a full grid and 100 maintenance images of 50,000 bytes.
inline void FillToCapacity(Corvane3Data& store) {
  store.InitTerritoryData();
  for (int x = 0; x < kGridColumns; ++x) {
    for (int y = 0; y < kGridRows; ++y) {
      store.GridTrack[x * kGridRows + y] = 1;
      store.GridDevice[x * kGridRows + y] = static_cast<int16_t>((x * kGridRows + y) % kMaxBlocks);
    }
  }
  for (int i = 0; i < kMaxBlocks; ++i) {
    BlockData r = store.GetBlockData(i);
    r.InUse = 1;
    SetFieldText(r.Name, "B" + std::to_string(i));
    store.UpdateBlockData(i, r);
  }
  for (int i = 0; i < kMaxSwitches; ++i) {
    SwitchData r = store.GetSwitchData(i);
    r.InUse = 1;
    store.UpdateSwitchData(i, r);
    SignalData s = store.GetSignalData(i);
    s.InUse = 1;
    store.UpdateSignalData(i, s);
    CrossData c = store.GetCrossData(i);
    c.InUse = 1;
    store.UpdateCrossData(i, c);
  }
  for (int i = 0; i < kMaxTrains; ++i) {
    store.FindFreeTrainData();
    TrainData t = store.GetTrainData(i);
    SetFieldText(t.TrainId, std::to_string(i));
    store.UpdateTrainData(i, t);
  }
  for (int i = 0; i < kMaxPermitData; ++i) store.FindFreePermitData(1);
  for (int i = 0; i < kMaxSlowData; ++i) store.FindFreeSlowData(1);
  for (int i = 0; i < kMaxLocations; ++i) {
    OrgData r = store.GetOrgData(i);
    r.InUse = 1;
    r.Block = static_cast<int16_t>(i);
    store.UpdateOrgData(i, r);
  }
  for (int i = 0; i < kMaxPlatforms; ++i) {
    PlatformData r = store.GetPlatformData(i);
    r.InUse = 1;
    store.UpdatePlatformData(i, r);
    OSData o = store.GetOSData(i);
    o.InUse = 1;
    store.UpdateOSData(i, o);
  }
  for (int i = 0; i < kMaxStations; ++i) {
    StationData r = store.GetStationData(i);
    r.InUse = 1;
    store.UpdateStationData(i, r);
  }
  for (int i = 0; i < kMaxTexts; ++i) {
    TextData r = store.GetTextData(i);
    SetFieldText(r.Text, "label");
    store.UpdateTextData(i, r);
  }
  for (int i = 0; i < kMaxStartTimes; ++i) {
    StartTime r = store.GetStartTime(i);
    r.InUse = 1;
    store.UpdateStartTime(i, r);
  }
  for (int i = 0; i < kMaxTrainTypes; ++i) {
    TrainType r = store.GetTrainType(i);
    r.InUse = 1;
    SetFieldText(r.Name, "Type " + std::to_string(i));
    for (auto& name : r.BitmapFiles) SetFieldText(name, "diesel (internal bitmap)");
    store.UpdateTrainType(i, r);
  }
  for (int i = 0; i < kMaxMaintBitmaps; ++i) {
    BitmapMaint r{};
    SetFieldText(r.Name, "m" + std::to_string(i) + ".bmp");
    store.UpdateBitmapMaint(i, r);
    std::memset(store.MaintImage(i), i, 50000);
    store.MaintImageSizes[i] = 50000;
  }
}

// A run on the territory FillToCapacity made with every table of a saved simulation full: every train slot
// running, every permit and slow order slot in force, the ring of OS hits full, every alert line written and
// the clock in the last of the archive's 2,184 hours.
inline void FillRunToCapacity(Corvane3Data& store) {
  store.InitSimulationStatus();
  store.SimStartTime = 0;
  store.SimStartDay = 0;
  store.SimEndTime = -1;
  store.SetSimClock(kMaxArchivePerform * 3600 - 60);
  for (int k = 0; k < kMaxTrainStatus; ++k) {
    TrainStatus train = store.GetTrainStatus(k);
    train.InUse = 1;
    train.TrainIndex = static_cast<int16_t>(k % kMaxTrains);
    SetFieldText(train.TrainId, std::to_string(k));
    train.State = TrainState::Moving;
    train.HeadBlock = train.RearBlock = static_cast<int16_t>(k % kMaxBlocks);
    train.PerformancePercent = 100;
    store.UpdateTrainStatus(k, train, 1);
  }
  for (int k = 0; k < kMaxPermitStatus; ++k) {
    PermitStatus permit = store.GetPermitStatus(k);
    permit.InUse = 1;
    permit.PermitIndex = static_cast<int16_t>(k);
    store.UpdatePermitStatus(k, permit);
  }
  for (int k = 0; k < kMaxSlowStatus; ++k) {
    SlowStatus slow = store.GetSlowStatus(k);
    slow.InUse = 1;
    slow.SlowIndex = k;
    std::fill(std::begin(slow.Devices), std::end(slow.Devices), int16_t{-1});
    slow.Devices[0] = static_cast<int16_t>(k);
    store.UpdateSlowStatus(k, slow);
  }
  store.ClearOSHits();
  // A saved run keeps the hits up to the ring's next place: all but one.
  for (int k = 0; k < kMaxOSHits - 1; ++k) store.AddNewOSHit(k % kMaxPlatforms, k % kMaxTrainStatus, k * 60);
  for (int k = 0; k < kAlertLines; ++k) {
    const std::string text = "Alert " + std::to_string(k);
    std::copy(text.begin(), text.end(), store.Run.AlertLines[k].begin());
  }
  store.Run.AlertLinesUsed = kAlertLines;
}

// 1,000 trains, half of them becoming another (a second line in the table), each leaving from 35
// platforms (five groups of station schedules) with four multiple entries and four pieces of local work.
inline void FillTrains(Corvane3Data& store) {
  TrainType type = store.GetTrainType(0);
  type.InUse = 1;
  SetFieldText(type.Name, "Through Freight");
  store.UpdateTrainType(0, type);
  constexpr int kPlatforms = 35;
  for (int p = 0; p < kPlatforms; ++p) {
    PlatformData platform = store.GetPlatformData(p);
    platform.InUse = 1;
    SetFieldText(platform.Name, "Platform " + std::to_string(p));
    store.UpdatePlatformData(p, platform);
  }
  for (int slot = 0; slot < kMaxTrains; ++slot) {
    TrainData train = store.GetTrainData(slot);
    train.InUse = 1;
    SetFieldText(train.TrainId, "T" + std::to_string(slot));
    train.Type = 0;
    train.EntryDirection = static_cast<uint8_t>(slot % 2);
    train.Length = 800 + slot;
    train.CrewMinutesWorked = 30;
    SetFieldText(train.Entrance, "E1");
    SetFieldText(train.Exit, "X1");
    train.EntranceMinutes = static_cast<uint16_t>((6 * 60 + slot) % (24 * 60));
    for (uint8_t& day : train.Days) day = 1;
    train.LinkedTrain = train.SplitTrain = -1;
    train.BecomesTrain = slot % 2 == 0 && slot + 1 < kMaxTrains ? static_cast<int16_t>(slot + 1) : -1;
    train.BecomeMinutes = 10;
    train.ChangePlaceKind = 'P';
    SetFieldText(train.ChangePlaceName, "Platform 3");
    for (int i = 0; i < kTrainStations; ++i) {
      train.Stations[i].Minutes = i < kPlatforms ? static_cast<uint16_t>(7 * 60 + i) : 0xFFFF;
      train.Stations[i].DwellSeconds = 45;
    }
    for (int i = 0; i < kTrainMultipleEntries; ++i) {
      TrainMultipleEntry& leg = train.Multiple[i];
      SetFieldText(leg.NextEntrance, i < 4 ? "E2" : "");
      SetFieldText(leg.LegExit, "X2");
      SetFieldText(leg.Text8, "T" + std::to_string(slot) + "-" + std::to_string(i));
      leg.ReentryMinutes = 12;
      leg.Word19 = 0;
      leg.CrewMinutes = -1;
    }
    for (int i = 0; i < kTrainLocalWork; ++i) {
      TrainLocalWork& work = train.LocalWork[i];
      SetFieldText(work.AreaName, i < 4 ? "Mill Spur " + std::to_string(i) : "");
      work.Minutes = 20;
      work.DirectionAfter = static_cast<uint8_t>(i % 2);
    }
    store.UpdateTrainData(slot, train);
  }
}

// The train graph's week: a full ring of 40,000 OS hits, 100 OS points and 400 trains each passing all of
// them a minute apart, the trains starting evenly through the week; the clock on the week's last day.
constexpr int kGraphOSPoints = 100;
inline void FillWeekOfOSHits(Corvane3Data& store) {
  constexpr int kGraphTrains = kMaxOSHits / kGraphOSPoints;
  constexpr int kWeekMinutes = 7 * 1440;
  for (int k = 0; k < kGraphOSPoints; ++k) {
    BlockData block = store.GetBlockData(k);
    block.InUse = 1;
    SetFieldText(block.Name, "OS" + std::to_string(k));
    store.UpdateBlockData(k, block);
    OSData os = store.GetOSData(k);
    os.InUse = 1;
    SetFieldText(os.Name, "OS" + std::to_string(k));
    store.UpdateOSData(k, os);
  }
  store.ClearOSHits();
  store.SetSimStartDay(0);
  store.SetSimStartTime(0);
  store.SetSimClock(7 * 86400 - 3 * 3600);  // the last of seven bands is the week's last day
  store.Run.RunStarted = 1;
  for (int t = 0; t < kGraphTrains; ++t) {
    TrainStatus train = store.GetTrainStatus(t);
    train.InUse = 1;
    SetFieldText(train.TrainId, std::to_string(1000 + t));
    store.UpdateTrainStatus(t, train, 1);
    const int start = t * (kWeekMinutes - kGraphOSPoints - 60) / kGraphTrains;
    for (int k = 0; k < kGraphOSPoints; ++k) store.AddNewOSHit(k, t, (start + k) * 60);
  }
}

}  // namespace bench
