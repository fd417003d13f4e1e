// Writes the fuzz targets' seeds from files this program makes itself: the
// demonstration territory in every track file structure (versions 30 to 37
// and the old format, and once carrying a train icon and a maintenance image),
// saved simulations of it at several moments of a run with their track file
// beside them, a recording of a run, the settings files (the option file in
// every layout it has had), command and indication files naming the
// territory's devices, with the folder that the External I/O LOAD and SIMLOAD
// lines name (a track file and a saved run of it), Hollin's files, the loop
// territories (fuzz/loop_territories.h) with the dispatcher's seeds that run
// their trains round (fuzz/dispatch_input.h), and the patch form's seeds for
// the targets that read whole files.
// Usage: make_fuzz_seeds <corpus folder>; one sub-folder per target. The LOAD
// and SIMLOAD lines name their folder relative to the folder the seeds are
// made from, as the scripts make and run them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fuzz/ctc_office_routes.h"
#include "fuzz/dispatch_input.h"
#include "fuzz/loop_territories.h"
#include "hollin/core/hollin_data.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/null_services.h"
#include "store/playback_file.h"
#include "store/settings_files.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "store/track_file_format.h"
#include "tests/support/file_bytes.h"
#include "tools/territory/demo_territory.h"

namespace {

namespace fs = std::filesystem;
using file_bytes::Bytes;
using file_bytes::MakeBitmap;
using file_bytes::Peek;
using file_bytes::Poke;
// A version 37 file rewritten in the layout of an older version: no change count copy before 35, the
// 370-byte start times before 36.
Bytes OlderVersion(const Bytes& v37, int version) {
  constexpr size_t kCounts = 28;
  const auto word = [&](int w) { return static_cast<size_t>(Peek<int32_t>(v37, kCounts + 4 * w)); };
  const size_t grids = kCounts + sizeof(CountData) + sizeof(TerritoryData) + 16;
  const size_t starts = grids + 3 * 2 * (word(kCountGridColumns) + 1) * (word(kCountGridRows) + 1) +
                        word(kCountTrains) * sizeof(TrainData) + word(kCountPermits) * sizeof(PermitData) +
                        word(kCountSlowOrders) * sizeof(SlowData) + word(kCountTrainTypes) * sizeof(TrainType) +
                        word(kCountPlatforms) * sizeof(PlatformData) + word(kCountBlocks) * sizeof(BlockData) +
                        word(kCountSwitches) * sizeof(SwitchData) + word(kCountSignals) * sizeof(SignalData) +
                        word(kCountDiamonds) * sizeof(CrossData) + word(kCountLocations) * sizeof(OrgData) +
                        word(kCountStations) * sizeof(StationData32) + word(kCountTexts) * sizeof(TextData);
  const size_t areas = starts + word(kCountStartTimes) * sizeof(StartTime);
  Bytes file(v37.begin(), v37.begin() + static_cast<long>(starts));
  for (size_t i = 0; i < word(kCountStartTimes); ++i) {
    const auto record = v37.begin() + static_cast<long>(starts + sizeof(StartTime) * i);
    if (version >= 36) {
      file.insert(file.end(), record, record + sizeof(StartTime));
    } else {
      file.insert(file.end(), record, record + 360);
      file.insert(file.end(), record + 460, record + 465);
      file.insert(file.end(), 5, 0);
    }
  }
  file.insert(file.end(), v37.begin() + static_cast<long>(areas), v37.end());
  Poke(file, 8, static_cast<int16_t>(version));
  if (version < 35) file.erase(file.begin() + 24, file.begin() + 28);
  return file;
}

// An old-format file: every section at its place, a block, a switch joining it to an old switch number,
// a signal, a train type and a train, the rest empty.
Bytes OldFormat(int version) {
  constexpr size_t kCells = kGridCells;
  size_t at = 10;
  const auto take = [&](size_t bytes) {
    const size_t start = at;
    at += bytes;
    return start;
  };
  if (version >= 10) take(10);
  const size_t header = take(624);
  take(16);
  const size_t grid = take(kCells * 2);
  const size_t devices = take(kCells * 2);
  take(kCells);
  const size_t trains = take(200 * 245);
  take(40 * 41 + 40 * 49);
  const size_t types = take(4 * 41);
  take(10 * 55);
  const size_t blocks = take(600 * 97);
  take(600 * 37);
  const size_t switches = take(250 * 58);
  const size_t signals = take(250 * 48);
  take(50 * 31 + 50 * 77 + 80 * 157 + 48);
  const size_t startValues = take(4);
  take(7 * 292 + 78 + 7550 + 80 * 51 + 40 * 102 + 40 * 2);
  Bytes file(at, 0);
  for (int i = 0; i < 4; ++i) Poke(file, 2 * i, kTrackMagic[i]);
  Poke(file, 8, static_cast<int16_t>(version));
  std::memcpy(&file[header], "Old Line", 8);
  for (int x = 3; x < 9; ++x) {
    Poke(file, grid + 2 * (x * kGridRows + 5), int16_t{1});
    Poke(file, devices + 2 * (x * kGridRows + 5), int16_t{0});
  }
  Poke(file, grid + 2 * (9 * kGridRows + 5), int16_t{10});
  Poke(file, devices + 2 * (9 * kGridRows + 5), int16_t{1000});
  file[blocks] = 1;
  std::memcpy(&file[blocks + 1], "AB", 2);
  Poke(file, blocks + 14, int16_t{-1});
  Poke(file, blocks + 16, int16_t{1000});
  Poke(file, blocks + 26, int16_t{5280});
  Poke(file, switches, int16_t{1});
  Poke(file, switches + 18, int16_t{0});
  Poke(file, switches + 20, int16_t{-1});
  Poke(file, switches + 34, int16_t{9});
  Poke(file, switches + 36, int16_t{5});
  Poke(file, switches + 40, int16_t{10});
  Poke(file, signals, int16_t{1});
  std::memcpy(&file[types + 1], "Coal", 4);
  Poke(file, trains, int16_t{1});
  file[trains + 7] = 1;
  Poke(file, trains + 13, int16_t{4});
  file[trains + 168 + 1] = 1;
  std::memcpy(&file[trains + 234], "T0", 2);
  Poke(file, startValues, int16_t{360});
  Poke(file, startValues + 2, int16_t{1080});
  return file;
}

// The shell's file dialog, answered with one path.
class SaveAs : public NullShellService {
 public:
  explicit SaveAs(std::string path) : path_(std::move(path)) {}
  std::string AskSaveFileName(const FileDialogRequest&) override { return path_; }

 private:
  std::string path_;
};

// The option file of the current layout rewritten in that of an older version: an 80-byte track path
// before 41, the ten-alert table in front of the alerts before 37, the 20-alert table before 40, 104
// option bytes before 45, no old file list before 34, no second reserved block before 35 and no
// playback path before 36.
Bytes OlderOptionFile(const Bytes& current, int version) {
  size_t at = 16 + 4;
  const auto take = [&](size_t bytes, size_t keep) {
    Bytes part(current.begin() + static_cast<long>(at), current.begin() + static_cast<long>(at + keep));
    at += bytes;
    return part;
  };
  Bytes file(current.begin(), current.begin() + 16);
  const auto add = [&](const Bytes& part) { file.insert(file.end(), part.begin(), part.end()); };
  Bytes word(4);
  std::memcpy(word.data(), &version, 4);
  add(word);
  add(take(20 + 10, 20 + 10));
  add(take(kPathChars, version < 41 ? 80 : kPathChars));
  add(take(sizeof(RandomData), sizeof(RandomData)));
  if (version < 37) add(Bytes(2580, 0));
  add(take(sizeof(AlertData), version < 40 ? 5160 : sizeof(AlertData)));
  add(take(1000, 1000));
  add(take(sizeof(OptionData), version < 45 ? 104 : sizeof(OptionData)));
  add(take(4002 * 4 + kMaxWindowSizes * sizeof(WindowSize), 4002 * 4 + kMaxWindowSizes * sizeof(WindowSize)));
  const Bytes oldFiles = take(kMaxOldFiles * kPathChars, kMaxOldFiles * kPathChars);
  const Bytes reserved = take(1000, 1000);
  const Bytes playback = take(kPathChars, kPathChars);
  if (version >= 34) add(oldFiles);
  if (version >= 35) add(reserved);
  if (version >= 36) add(playback);
  add(Bytes(current.end() - 16, current.end()));
  return file;
}

// How a dispatch seed gives the trains of a loop territory their routes.
enum class Means { Clicks, EntranceExit, Stack };

// The input of dispatch_fuzz that runs the trains of the loaded loop territory round their loops, giving each
// waiting train its route by `means`: the actions are carried out as they are written, so the seed holds what
// the run did. `complete` tells whether every train left the territory: a seed that runs a train part of the
// way only has lost what lies beyond.
std::vector<uint8_t> DispatchSeed(Corvane3Data& store, const fuzz::LoopTerritory& territory, Means means,
                                  int territoryByte, bool& complete) {
  std::vector<uint8_t> input{static_cast<uint8_t>(territoryByte)};
  Engine engine(store);
  fuzz::StartDispatchRun(store);
  int ticks = 0;
  const auto act = [&](fuzz::Action kind, int a, int b) {
    for (; ticks > 0; ticks -= 32) fuzz::PutAction(input, fuzz::Action::Tick, std::min(ticks, 32) - 1);
    ticks = 0;
    fuzz::PutAction(input, kind, a, b);
    fuzz::ApplyAction(store, engine, input.data() + input.size() - fuzz::kActionBytes, 0);
  };
  std::set<std::pair<int, int>> stacked, asked;  // (train slot, signal)
  for (int tick = 0; tick < fuzz::kMostTicks; ++tick) {
    for (int slot = store.NextLiveTrainSlot(-1); slot >= 0; slot = store.NextLiveTrainSlot(slot)) {
      const TrainStatus& train = store.TrainStatusRef(slot);
      const int signal = demo::SignalAtStopAhead(store, train);
      if (signal < 0) continue;
      // A refused request is asked again each minute while the train waits.
      if (tick % 6 != 0 && !asked.insert({slot, signal}).second) continue;
      for (const fuzz::LoopTrain& way : territory.Trains) {
        if (way.Id != FieldText(train.TrainId)) continue;
        for (const fuzz::LoopRoute& route : way.Routes) {
          if (route.Signal != signal) continue;
          if (means == Means::EntranceExit && route.Exit >= 0) {
            act(fuzz::Action::EntranceExit, signal, route.Exit);
          } else if (means == Means::Stack && route.Exit >= 0) {
            if (stacked.insert({slot, signal}).second) act(fuzz::Action::Stack, signal, route.Exit);
          } else {
            for (const auto& [index, position] : route.Switches)
              if (store.GetSwitchStatus(index).Position != position) act(fuzz::Action::ThrowSwitch, index, 2);
            act(fuzz::Action::ClickSignal, signal, 2);
          }
        }
      }
    }
    engine.Tick();
    ++ticks;
  }
  for (; ticks > 0; ticks -= 32) fuzz::PutAction(input, fuzz::Action::Tick, std::min(ticks, 32) - 1);
  complete = true;
  for (int slot = store.NextLiveTrainSlot(-1); slot >= 0; slot = store.NextLiveTrainSlot(slot)) {
    const TrainStatus& train = store.TrainStatusRef(slot);
    if (train.State == TrainState::Gone) continue;
    std::fprintf(stderr, "make_fuzz_seeds: loop territory %d: train %s is still on the territory (state %d)\n",
                 territoryByte, FieldText(train.TrainId).c_str(), +train.State);
    complete = false;
  }
  return input;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void StartRun(Corvane3Data& store) {
  store.InitSimulationStatus();
  store.SimStartTime = 6 * 3600;
  store.SimEndTime = -1;
  store.SimClock = 6 * 3600;
  store.Run.ClockSpeed = 20;
  store.Run.SimStopped = 0;
  store.Run.SimPaused = 0;
  store.Run.RunStarted = 0;
  store.Run.OutputHold = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const fs::path root = argv[1];
  for (const char* target :
       {"track_file", "engine", "simulation", "playback", "settings", "playback_run", "simulation_run", "external_io",
        "ctc_indications", "interface_log", "hollin", "hollin_send", "dispatch", "round_trip"})
    fs::create_directories(root / target);

  auto owned = std::make_unique<Corvane3Data>();  // far too large for the stack
  Corvane3Data& store = *owned;
  SetFieldText(store.ProgramFolder, kPathChars, (root / "settings").string());
  store.SetDefaultOptions();  // the options the program runs with: an option file holds nothing else
  territory::BuildDemonstrationTerritory(store);
  // The saved simulations name it; the fuzz target writes the same territory beside its input.
  const fs::path demo = root / "demo.trk";
  if (TrackFile(store).Write(demo.string(), 0) != 0) return 1;
  const Bytes v37 = file_bytes::ReadBytes(demo);
  file_bytes::WriteBytes(root / "track_file" / "demo37.trk", v37);
  file_bytes::WriteBytes(root / "engine" / "demo37.trk", v37);
  for (int version = 30; version < 37; ++version)
    file_bytes::WriteBytes(root / "track_file" / ("demo" + std::to_string(version) + ".trk"),
                           OlderVersion(v37, version));
  for (const int version : {9, 12})
    file_bytes::WriteBytes(root / "track_file" / ("old" + std::to_string(version) + ".trk"), OldFormat(version));
  // The territory carrying a locomotive picture of the icon size and a maintenance image, for the checks of
  // the images a track file holds.
  {
    auto imagedStore = std::make_unique<Corvane3Data>();
    Corvane3Data& imaged = *imagedStore;
    territory::BuildDemonstrationTerritory(imaged);
    const fs::path pictures = root / "pictures";
    fs::create_directories(pictures);
    file_bytes::WriteBytes(pictures / "loco.bmp", MakeBitmap(32, 14));
    TrainType type = imaged.GetTrainType(0);
    SetFieldText(type.BitmapFiles[0], (pictures / "loco.bmp").string());
    imaged.UpdateTrainType(0, type);
    // Maintenance images of each kind the check tells apart: bit depths, rows top-down, the old core header,
    // run-length compressed, and one whose rows run past its end.
    std::vector<Bytes> maints(7, MakeBitmap(8, 8));
    Poke(maints[1], 28, uint16_t{8});
    Poke(maints[2], 28, uint16_t{1});
    Poke(maints[3], 22, int32_t{-8});
    Poke(maints[4], 30, uint32_t{1});
    Poke(maints[5], 28, uint16_t{32});
    Poke(maints[5], 30, uint32_t{3});
    Poke(maints[6], 14, uint32_t{12});
    Poke(maints[6], 18, uint16_t{8});
    Poke(maints[6], 20, uint16_t{8});
    Poke(maints[6], 22, uint16_t{1});
    Poke(maints[6], 24, uint16_t{24});
    for (size_t i = 0; i < maints.size(); ++i) {
      BitmapMaint record{};
      SetFieldText(record.Name, "yard" + std::to_string(i) + ".bmp");
      imaged.UpdateBitmapMaint(static_cast<int>(i), record);
      std::memcpy(imaged.MaintImage(static_cast<int>(i)), maints[i].data(), maints[i].size());
      imaged.MaintImageSizes[i] = static_cast<int32_t>(maints[i].size());
    }
    const fs::path withImages = root / "track_file" / "images37.trk";
    if (TrackFile(imaged).Write(withImages.string(), 0) != 0 || TrackFile(imaged).Load(withImages.string(), -1) != 0 ||
        imaged.TrainIconImages[0].empty() || imaged.MaintBitmapUsable[0] != 1 || imaged.MaintBitmapUsable[6] != 1 ||
        imaged.MaintBitmapUsable[5] != 0) {
      std::fprintf(stderr, "make_fuzz_seeds: the track file with images does not carry them\n");
      return 1;
    }
    fs::remove_all(pictures);
  }

  // Saved simulations against demo.trk, before the run and after a few hours of it; a recording of the run.
  if (TrackFile(store).Load(demo.string(), -1) != 0) return 1;
  SetFieldText(store.TrackFilePath, demo.string());
  StartRun(store);
  if (SimulationFile(store).Save((root / "simulation" / "start.ssm").string()) != 0) return 1;
  SaveAs recording((root / "playback" / "run.ply").string());
  store.SetShellService(&recording);
  store.OperatingMode = 1;
  store.Run.OutputHold = 0;
  if (PlaybackFile(store).Create(store.SimClock) != 0) return 1;
  Engine engine(store);
  for (const int hours : {1, 3, 8}) {
    while (store.SimClock < store.SimStartTime + hours * 3600 && store.Run.SimStopped == 0) engine.Tick();
    if (SimulationFile(store).Save((root / "simulation" / ("after" + std::to_string(hours) + "h.ssm")).string()) != 0)
      return 1;
  }
  PlaybackFile(store).Close();
  store.SetShellService(nullptr);
  fs::copy_file(root / "playback" / "run.ply", root / "playback_run" / "run.ply");
  for (const auto& entry : fs::directory_iterator(root / "simulation"))
    fs::copy_file(entry.path(), root / "simulation_run" / entry.path().filename());

  // Command and indication files naming the territory's devices: every command and indication kind.
  std::string block, sw, signal;
  {
    for (int i = 0; i < kMaxBlocks && block.empty(); ++i) {
      const BlockData d = store.GetBlockData(i);
      if (d.InUse != 0 && d.Name[0] != 0) block = FieldText(d.Name);
    }
    for (int i = 0; i < kMaxSwitches && sw.empty(); ++i) {
      const SwitchData d = store.GetSwitchData(i);
      if (d.InUse != 0 && d.Name[0] != 0) sw = FieldText(d.Name);
    }
    for (int i = 0; i < kMaxSignals && signal.empty(); ++i) {
      const SignalData d = store.GetSignalData(i);
      if (d.InUse != 0 && d.Name[0] != 0) signal = FieldText(d.Name);
    }
  }
  WriteText(root / "external_io" / "commands.txt",
            "CONTROL,0001,TIME\nCONTROL,0002,ALLDATA\nSWITCH,0003," + sw + ",10:00:00,REVERSE\nSIGNAL,0004," + signal +
                ",10:00:00,CLEAR\nSIGNAL,0005," + signal + ",10:00:00,FLEET\nCONTROL,0007,STOP\nCONTROL,0008,START\n" +
                "SWITCH,0009," + sw + ",10:00:00,NORMAL\nSIGNAL,0010," + signal + ",10:00:00,STOP\nBLOCK,0011,x,y,z\n");
  // LOAD and SIMLOAD name a folder of their own, with the territory and a saved run of it, by a path from the
  // folder the fuzz targets run in; LOAD with a day and time that one of its start times has.
  {
    const fs::path folder = root / "external_io_folder";
    fs::create_directories(folder);
    fs::copy_file(demo, folder / "demo.trk");
    // Its comments beside it, as its load would write them: nothing is written there while the targets run.
    if (fs::exists(root / "demo.txt")) fs::copy_file(root / "demo.txt", folder / "demo.txt");
    fs::copy_file(root / "simulation" / "after1h.ssm", folder / "run.ssm");
    const std::string from = fs::relative(fs::absolute(folder)).generic_string();
    int minute = -1, day = -1;
    for (int i = 0; i < kMaxStartTimes && minute < 0; ++i) {
      const StartTime start = store.GetStartTime(i);
      for (int d = 0; d < 7 && start.InUse != 0 && minute < 0; ++d) {
        if (start.Days[d] != 1) continue;
        minute = start.Word1;
        day = d;
      }
    }
    if (minute < 0) {
      std::fprintf(stderr, "make_fuzz_seeds: the territory has no start time to load\n");
      return 1;
    }
    // A message field holds 99 characters, the quotes and "/demo.trk" among them.
    if (from.size() + 11 > 99)
      std::fprintf(stderr, "make_fuzz_seeds: warning: \"%s\" is too long a path for a LOAD line\n", from.c_str());
    constexpr const char* kDayCodes[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", minute / 60, minute % 60);
    // The refusals in the order a LOAD line is checked, then the load that starts the run; SIMLOAD of a file
    // that is not there, of one that is no saved run, and of the saved run.
    const std::string load = "LOAD,10:00:00,\"" + from + "/demo.trk\",";
    const std::string dayCode = kDayCodes[day];
    char later[8];
    std::snprintf(later, sizeof later, "%02d:%02d", (minute + 1) / 60 % 24, (minute + 1) % 60);
    WriteText(root / "external_io" / "load.txt",
              "CONTROL,0001,LOAD,10:00:00,\"" + from + "/none.trk\"," + dayCode + "," + time + "\nCONTROL,0002," +
                  load + "XX," + time + "\nCONTROL,0003," + load + dayCode + ",0500\nCONTROL,0004," + load + dayCode +
                  ",24:00\nCONTROL,0005," + load + dayCode + ",05:60\nCONTROL,0006," + load + dayCode + "," + later +
                  "\nCONTROL,0007," + load + dayCode + "," + time + "\nCONTROL,0008,TIME\n");
    WriteText(root / "external_io" / "simload.txt",
              "CONTROL,0001,SIMLOAD,10:00:00,\"" + from + "/none.ssm\"\nCONTROL,0002,SIMLOAD,10:00:00,\"" + from +
                  "/demo.trk\"\nCONTROL,0003,SIMLOAD,10:00:00,\"" + from + "/run.ssm\"\nCONTROL,0004,START\n");
  }
  WriteText(root / "ctc_indications" / "indications.txt",
            "BLOCK,0001," + block + ",10:00:00,OCCUPIEDRIGHT\nSWITCH,0002," + sw +
                ",10:00:00,REVERSE,OCCUPIED\nSIGNAL,0003," + signal +
                ",10:00:00,CLEARED\nCONTROL,0004,TIME\nBLOCK,0005," + block + ",10:00:00,UNOCCUPIED\nSWITCH,0006," +
                sw + ",10:00:00,NORMAL,UNOCCUPIED\nSIGNAL,0007," + signal + ",10:00:00,STOP\n");
  // Indications that meet the office's routes (fuzz/ctc_office_routes.h): a train reported on a route still
  // awaiting the field, entering a cleared route and leaving it, and entering a route in running time.
  {
    store.InitSimulationStatus();
    Engine office(store);
    const std::vector<fuzz::SignalRoute> routes = fuzz::SignalRoutes(office);
    const auto seed = [&](fuzz::OfficeRoutes arranged, const char* name, auto lines) {
      std::string text(fuzz::kOfficeMarker, sizeof fuzz::kOfficeMarker);
      text += static_cast<char>(arranged);
      int sequence = 0;
      for (size_t i = 0; i < routes.size() && i < fuzz::kOfficeRoutes; ++i) {
        for (const std::string& line : lines(routes[i])) {
          char number[8];
          std::snprintf(number, sizeof number, "%04d", ++sequence % 10000);
          const size_t comma = line.find(',');
          text += line.substr(0, comma + 1) + number + line.substr(comma) + "\n";
        }
      }
      WriteText(root / "ctc_indications" / name, text);
    };
    const auto occupied = [](const fuzz::SignalRoute& r) { return r.Right ? "OCCUPIEDRIGHT" : "OCCUPIEDLEFT"; };
    seed(fuzz::OfficeRoutes::Requested, "requested.txt", [&](const fuzz::SignalRoute& r) {
      return std::vector<std::string>{
          "SIGNAL," + r.SignalName + ",10:00:00,CLEARED", "BLOCK," + r.Approach + ",10:00:00," + occupied(r),
          "BLOCK," + r.First + ",10:00:00,OCCUPIED", "SIGNAL," + r.SignalName + ",10:00:00,STOP"};
    });
    seed(fuzz::OfficeRoutes::Cleared, "cleared.txt", [&](const fuzz::SignalRoute& r) {
      return std::vector<std::string>{
          "BLOCK," + r.Approach + ",10:00:00," + occupied(r), "BLOCK," + r.First + ",10:00:00,OCCUPIED",
          "BLOCK," + r.Approach + ",10:00:00,UNOCCUPIED", "BLOCK," + r.First + ",10:00:00,UNOCCUPIED"};
    });
    seed(fuzz::OfficeRoutes::RunningTime, "running_time.txt", [&](const fuzz::SignalRoute& r) {
      return std::vector<std::string>{
          "BLOCK," + r.First + ",10:00:00,OCCUPIED", "BLOCK," + r.Approach + ",10:00:00,UNOCCUPIED",
          "SIGNAL," + r.SignalName + ",10:00:00,STOP", "BLOCK," + r.First + ",10:00:00,UNOCCUPIED"};
    });
  }

  // The end of an interface log: whole lines as the channels log them, a line cut at the end, and lines with
  // carriage returns.
  WriteText(root / "interface_log" / "log.txt",
            "Input  01/05/2026 10:00:00 CONTROL,0001,TIME\nOutput 01/05/2026 10:00:00 TIME,0001,Mo 10:00:00\n"
            "Input  01/05/2026 10:00:10 SWITCH,0002," +
                sw + ",10:00:00,REVERSE\n");
  WriteText(root / "interface_log" / "cut.txt", "00:00 CONTROL,0001,TIME\r\nInput  01/05/2026 10:00:10 SIGNAL,0002,");

  // The fuzz target builds the territory afresh beside its input: the seeds must load against that one.
  {
    const fs::path check = root / "check";
    fs::create_directories(check);
    auto freshStore = std::make_unique<Corvane3Data>();
    Corvane3Data& fresh = *freshStore;
    territory::BuildDemonstrationTerritory(fresh);
    fs::copy_file(root / "simulation" / "after3h.ssm", check / "run.ssm");
    const bool loads = TrackFile(fresh).Write((check / "demo.trk").string(), 0) == 0 &&
                       SimulationFile(fresh).Load((check / "run.ssm").string(), 0) == 0;
    fs::remove_all(check);
    if (!loads) {
      std::fprintf(stderr, "make_fuzz_seeds: a saved simulation does not load against a fresh territory\n");
      return 1;
    }
  }

  if (SettingsFiles(store).SaveOptions() != 0 || SettingsFiles(store).SaveWindowColumns() != 0) return 1;
  // The option file in the layout of every older version, each checked to load.
  {
    const Bytes current = file_bytes::ReadBytes(root / "settings" / "CV3 option.tds");
    const fs::path check = root / "check";
    fs::create_directories(check);
    auto freshStore = std::make_unique<Corvane3Data>();
    Corvane3Data& fresh = *freshStore;
    SetFieldText(fresh.ProgramFolder, kPathChars, check.string());
    for (int version = 30; version < 46; ++version) {
      const Bytes older = OlderOptionFile(current, version);
      file_bytes::WriteBytes(root / "settings" / ("option" + std::to_string(version) + ".tds"), older);
      file_bytes::WriteBytes(check / "CV3 option.tds", older);
      if (SettingsFiles(fresh).LoadOptions() != 0) {
        std::fprintf(stderr, "make_fuzz_seeds: the version %d option file does not load\n", version);
        return 1;
      }
    }
    fs::remove_all(check);
  }
  SetFieldText(store.TrackFilePath, (root / "settings" / "line.trk").string());
  store.NoTerritorySettings = 0;
  if (SettingsFiles(store).SaveTerritory() != 0) return 1;

  // Hollin: control lines of every kind, and a whole options file behind its guard.
  WriteText(root / "hollin" / "controls.txt",
            "SWITCH,0001,SW1,10:00:00,REVERSE\nSIGNAL,0002,S1,10:00:00,CLEAR\nBLOCK,0003,B1,10:00:00,OCCUPIED\n"
            "SWITCH,0004,SW1,10:00:00,NORMAL\nSIGNAL,0005,S1,10:00:00,STOP\nSIGNAL,0005,S1,10:00:00,STOP\n");
  {
    const fs::path folder = root / "hollin" / "options";
    fs::create_directories(folder);
    THollinData hollin(folder.string());
    HollinOptions options = hollin.GetOptions();
    options.LastReceivedSequence = 17;
    options.OwnSequence = 42;
    std::memcpy(options.FileToSend, "events.txt", 10);
    hollin.SetOptions(options);
    fs::rename(folder / hollin::kOptionFileName, root / "hollin" / "options.tds");
    fs::remove_all(folder);
    if (fs::file_size(root / "hollin" / "options.tds") != 648) return 1;
  }
  WriteText(root / "hollin_send" / "events.txt",
            "SWITCH,SW1,REVERSE\nSIGNAL,S1,CLEAR,extra,part\nBLOCK,B1,OCCUPIED\r\nno commas\none,comma\n,,\n");

  // The loop territories, for the track file reader and the run over them; the dispatcher's seeds over each,
  // with every train run round its loop by clicks, by entrance-exit and by stack commands.
  for (size_t i = 0; i < std::size(fuzz::kLoopMarkings); ++i) {
    auto loopStore = std::make_unique<Corvane3Data>();
    Corvane3Data& loops = *loopStore;
    const fuzz::LoopTerritory territory = fuzz::BuildLoopTerritory(loops, fuzz::kLoopMarkings[i]);
    const fs::path file = root / "dispatch" / ("loops" + std::to_string(i) + ".trk");
    if (TrackFile(loops).Write(file.string(), 0) != 0) return 1;
    fs::copy_file(file, root / "track_file" / file.filename());
    fs::copy_file(file, root / "engine" / file.filename());
    const char* names[] = {"clicks", "entrance_exit", "stack"};
    for (const Means means : {Means::Clicks, Means::EntranceExit, Means::Stack}) {
      loops.InitTerritoryData();
      if (TrackFile(loops).Load(file.string(), -1) != 0) return 1;
      bool complete = false;
      const std::vector<uint8_t> seed = DispatchSeed(loops, territory, means, static_cast<int>(i) + 1, complete);
      if (!complete) return 1;
      file_bytes::WriteBytes(root / "dispatch" / ("loops" + std::to_string(i) + "_" + names[static_cast<int>(means)]),
                             seed);
      // The seed read back as dispatch_fuzz reads it must run the trains as far.
      auto againStore = std::make_unique<Corvane3Data>();
      Corvane3Data& again = *againStore;
      if (TrackFile(again).Load(file.string(), -1) != 0) return 1;
      Engine replay(again);
      fuzz::StartDispatchRun(again);
      fuzz::RunActions(again, replay, seed.data() + 1, seed.size() - 1);
      for (int slot = 0; slot < kMaxTrainStatus; ++slot) {
        const TrainStatus& made = loops.TrainStatusRef(slot);
        const TrainStatus& read = again.TrainStatusRef(slot);
        if (made.InUse != read.InUse || made.State != read.State || made.HeadBlock != read.HeadBlock) {
          std::fprintf(stderr, "make_fuzz_seeds: the dispatch seed of loop territory %zu runs otherwise when read\n",
                       i + 1);
          return 1;
        }
      }
    }
    // The stack filled by one route's command over and over, one more refused, then the trains run.
    {
      const fuzz::LoopRoute& route = territory.Trains[0].Routes[0];
      const int signals = loops.GetCountData().Words[kCountSignals];
      const int offset = ((route.Exit - route.Signal - 1) % signals + signals) % signals;
      std::vector<uint8_t> input{static_cast<uint8_t>(i + 1)};
      fuzz::PutAction(input, fuzz::Action::StackMany, route.Signal, offset << 8 | 199);
      fuzz::PutAction(input, fuzz::Action::StackMany, route.Signal, offset << 8);
      for (int k = 0; k < 20; ++k) fuzz::PutAction(input, fuzz::Action::ClearWaiting, 31);
      file_bytes::WriteBytes(root / "dispatch" / ("loops" + std::to_string(i) + "_full_stack"), input);
    }
    fs::remove(file);
  }
  // On the demonstration territory: the plain dispatcher, and entrance-exit and stack requests between signals
  // that follow one another in the table.
  {
    std::vector<uint8_t> input{0};
    for (int signal = 0; signal < 40; ++signal) {
      fuzz::PutAction(input, fuzz::Action::ClearWaiting, 5);
      fuzz::PutAction(input, fuzz::Action::EntranceExit, signal, signal + 1);
      fuzz::PutAction(input, fuzz::Action::Stack, signal + 2, signal + 3);
    }
    file_bytes::WriteBytes(root / "dispatch" / "demo", input);
  }
  // The outside program's commands, on the demonstration territory and on lines of a few shapes: switches
  // thrown and signals cleared between the plain dispatcher's minutes, the run stopped and started again.
  for (const uint8_t territoryByte : {0, 4, 77, 150, 255}) {
    std::vector<uint8_t> input{territoryByte};
    for (int k = 0; k < 60; ++k) {
      fuzz::PutAction(input, fuzz::Action::Command, k * 7, k % 2);
      fuzz::PutAction(input, fuzz::Action::Command, k * 3, 2);
      if (k == 20) fuzz::PutAction(input, fuzz::Action::Command, 0, 6);
      if (k == 23) fuzz::PutAction(input, fuzz::Action::Command, 0, 7);
      fuzz::PutAction(input, fuzz::Action::ClearWaiting, 5);
      fuzz::PutAction(input, fuzz::Action::Stack, k, k + 1);
    }
    file_bytes::WriteBytes(root / "dispatch" / ("commands" + std::to_string(territoryByte)), input);
  }
  // The round trip replays what the dispatcher's inputs do while recording.
  for (const auto& entry : fs::directory_iterator(root / "dispatch"))
    if (entry.is_regular_file() && entry.path().extension() != ".trk")
      fs::copy_file(entry.path(), root / "round_trip" / entry.path().filename());
  // The demonstration's dispatcher with its trains in slots handed out again (fuzz/round_trip_fuzz.cpp), and the
  // recording ended part way: by a file-size limit that a tick's write meets, and by the run replaced.
  {
    const std::vector<uint8_t> demo = file_bytes::ReadBytes(root / "dispatch" / "demo");
    const std::pair<const char*, std::vector<uint8_t>> endings[] = {{"demo_slots_reused", {1}},
                                                                    {"demo_limit", {1 | 1 << 1, 60, 10}},
                                                                    {"demo_limit_at_once", {1 | 1 << 1, 61}},
                                                                    {"demo_replaced", {1 | 2 << 1, 90}}};
    for (const auto& [name, extra] : endings) {
      std::vector<uint8_t> input = demo;
      input.insert(input.end(), extra.begin(), extra.end());
      file_bytes::WriteBytes(root / "round_trip" / name, input);
    }
  }

  // The patch form (fuzz/fuzz_patch.h) of the targets that read whole files: one patch without edits of
  // each seed, numbered in the name order the targets read the seeds in, in <corpus>_patch.
  for (const char* corpus : {"track_file", "engine", "simulation", "simulation_run", "playback", "playback_run"}) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(root / corpus))
      if (entry.is_regular_file()) names.push_back(entry.path());
    const fs::path patches = root / (std::string(corpus) + "_patch");
    fs::create_directories(patches);
    for (size_t i = 0; i < names.size(); ++i)
      file_bytes::WriteBytes(patches / ("seed" + std::to_string(i)),
                             Bytes{'C', 'V', 'P', '1', static_cast<uint8_t>(i)});
  }
  return 0;
}
