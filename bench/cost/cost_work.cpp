// The fixed pieces of work the cost test counts the instructions of, one per
// run: `corvane_cost <work>`. Each is set up and done once untouched (caches
// filled, fonts loaded), then done again with callgrind's collection switched
// on around it alone (run under `valgrind --tool=callgrind --collect-atstart=no`).
// Nothing in the measured work depends on the machine: the wall clock the
// random draws reseed from is pinned, and files are named relative to the
// current folder. Outside valgrind it simply runs.
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bench/territories.h"
#include "engine/engine.h"
#include "lists/train_graph.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/track_file.h"
#include "store/wall_clock.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

// The work between the two toggles is what callgrind counts.
template <class Work>
void Measured(Work work) {
  CALLGRIND_TOGGLE_COLLECT;
  work();
  CALLGRIND_TOGGLE_COLLECT;
}

bool Fails(const std::string& fault) {
  std::fprintf(stderr, "%s\n", fault.c_str());
  return false;
}

// Five ticks of 1,000 running trains and 100 OS points, each from the territory as built.
bool Tick() {
  auto territory = bench::FullTerritory();
  Corvane3Data& store = *territory->Store;
  Engine engine(store);
  bench::Reset(*territory);
  engine.Tick();
  for (int i = 0; i < 5; ++i) {
    bench::Reset(*territory);
    Measured([&] { engine.Tick(); });
  }
  const std::string fault = bench::CheckEveryTrainMoved(store);
  return fault.empty() || Fails(fault);
}

// A route over 48 devices cleared and taken back a hundred times.
bool Route() {
  auto store = bench::LongRouteTerritory();
  Engine engine(*store);
  DevicePath path;
  engine.TraceDevicePath(1, 0, path);
  const auto clearAndRelease = [&] {
    const int free = engine.CheckRoute(1, 0, 0, 0, kScreenRequest);
    engine.ReleaseRoute(path.Ids.data(), path.Dirs.data(), kPathEntries);
    return free;
  };
  if (clearAndRelease() != 47) return Fails("the route did not clear");
  Measured([&] {
    for (int i = 0; i < 100; ++i) clearAndRelease();
  });
  return true;
}

// The active train list of 1,000 running trains refilled.
bool ListRefill(int argc, char** argv) {
  QApplication application(argc, argv);
  auto territory = bench::FullTerritory();
  Corvane3Data& store = *territory->Store;
  store.SetDefaultOptions();
  bench::FillTrains(store);
  TTActive list(store, nullptr);
  list.show();
  list.ListBuild();
  Measured([&] { list.ListBuild(); });
  return list.List()->model()->rowCount() == bench::kTrains || Fails("the list does not show 1,000 rows");
}

// The train graph of a week of 40,000 OS hits painted once, its 1,200 x 800 view at the top: every hit is
// walked and every train ID placed clear of those before it.
bool TrainGraphWeek(int argc, char** argv) {
  QApplication application(argc, argv);
  auto store = bench::NewStore();
  bench::FillWeekOfOSHits(*store);
  const graph::Layout layout = graph::MakeLayout(*store, 60, 90);
  const graph::Fonts fonts = graph::Fonts::Make();
  QImage image(1200, 800, QImage::Format_RGB32);
  const auto paint = [&] {
    QPainter painter(&image);
    graph::PaintTrainGraph(painter, *store, layout, QRect(0, 0, 1200, 800), fonts);
  };
  paint();
  Measured(paint);
  return layout.LastDay - layout.FirstDay + 1 == 7 || Fails("the week does not have seven bands");
}

// A simulated day on the demonstration territory, a dispatcher clearing the way of every waiting train.
bool DemonstrationDay() {
  auto store = bench::NewStore();
  territory::BuildDemonstrationTerritory(*store);
  demo::StartRunAt(*store, 0);
  store->Run.OutputHold = 1;
  Engine engine(*store);
  demo::DemoDispatcher dispatcher(*store, engine);
  Measured([&] {
    for (int i = 0; i < 86400 / Engine::kTickSeconds; ++i) {
      engine.Tick();
      dispatcher.ClearForWaitingTrains();
    }
  });
  if (store->Run.SimStopped != 0) return Fails("the run stopped");
  return store->GetPerformStatus().Distance > 0 || Fails("no train ran");
}

// A track file of a territory with every table at its capacity loaded.
bool TrackLoad() {
  auto store = bench::NewStore();
  bench::FillToCapacity(*store);
  const std::string path = "cost-full-territory.trk";
  if (TrackFile(*store).Write(path, 0) != 0) return Fails("the track file was not written");
  if (TrackFile(*store).Load(path, -1) != 0) return Fails("the track file did not load");
  int result = -1;
  Measured([&] { result = TrackFile(*store).Load(path, -1); });
  std::remove(path.c_str());
  return result == 0 || Fails("the track file did not load");
}

std::time_t PinnedClock() { return 1000000; }

}  // namespace

int main(int argc, char** argv) {
  SetWallClockSource(PinnedClock);
  const std::map<std::string, std::function<bool()>> works = {
      {"tick_1000_trains", Tick},
      {"route_check_48_devices", Route},
      {"list_refill_1000_rows", [&] { return ListRefill(argc, argv); }},
      {"demonstration_day", DemonstrationDay},
      {"track_file_load", TrackLoad},
      {"train_graph_week", [&] { return TrainGraphWeek(argc, argv); }},
  };
  const auto work = argc == 2 ? works.find(argv[1]) : works.end();
  if (work == works.end()) {
    std::fprintf(stderr, "usage: corvane_cost <work>; the works:");
    for (const auto& [name, run] : works) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const bool done = work->second();
  if (!bench::InternalErrors().empty()) {
    std::fprintf(stderr, "the store reported an internal error: %s\n", bench::InternalErrors().front().c_str());
    return 1;
  }
  return done ? 0 : 1;
}
