// The fixed pieces of work the cost test counts the instructions of, one per
// run: `corvane_cost <work>`. Each is set up and done once untouched (caches
// filled, fonts loaded), then done again with callgrind's collection switched
// on around it alone (run under `valgrind --tool=callgrind --collect-atstart=no`).
// Nothing in the measured work depends on the machine: the wall clock the
// random draws reseed from is pinned, no timer is let run, files are named
// relative to the current folder, and the cost test fixes Qt's hash seed
// (QT_HASH_SEED=0, read before main). Outside valgrind it simply runs.
// `corvane_cost --count <callgrind file>` prints the instructions the file
// holds in this program's own code and in all, as the cost test compares them.
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTableView>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bench/cost/callgrind_count.h"
#include "bench/gui/layout_scene.h"
#include "bench/recorded_week.h"
#include "bench/territories.h"
#include "engine/engine.h"
#include "lists/train_graph.h"
#include "lists/train_report.h"
#include "lists/train_window.h"
#include "platform/printer.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/null_services.h"
#include "store/simulation_file.h"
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

// Five ticks of 1,000 running trains and 100 OS points, each from the territory as built: its blocks one
// cell each, or drawn as track of eight cells a block, whose repaints walk the cells.
bool Tick(bench::Track track) {
  auto territory = bench::FullTerritory(track);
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

// A list window of 1,000 rows opened as a user opens it: made, shown (its first fill, and the widths of
// its columns worked out from that fill) and painted. One window is opened and closed untouched first.
template <class Window>
bool OpenList(Corvane3Data& store) {
  const auto open = [&] {
    auto window = std::make_unique<Window>(store, nullptr);
    window->show();
    window->repaint();
    return window;
  };
  open().reset();
  std::unique_ptr<Window> window;
  Measured([&] { window = open(); });
  return window->List()->model()->rowCount() == bench::kTrains || Fails("the list does not show 1,000 rows");
}

// The active train list over 1,000 running trains.
bool OpenActiveList(int argc, char** argv) {
  QApplication application(argc, argv);
  auto territory = bench::FullTerritory();
  territory->Store->SetDefaultOptions();  // every state shown
  bench::FillTrains(*territory->Store);
  return OpenList<TTActive>(*territory->Store);
}

// The train data window over a full train table.
bool OpenTrainDataWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  auto store = bench::NewStore();
  bench::FillTrains(*store);
  return OpenList<TTTrainWindow>(*store);
}

// The train data report of a full train table (1,000 trains over every section of the report) printed as
// a user's print job is, to a PDF file of Letter paper: its pages laid out and each put down.
bool TrainReport(int argc, char** argv) {
  QApplication application(argc, argv);
  auto store = bench::NewStore();
  bench::FillTrains(*store);
  std::vector<int16_t> order;
  for (int slot = 0; slot < kMaxTrains; ++slot) order.push_back(static_cast<int16_t>(slot));
  order.push_back(-1);
  TTrainPrinter printer;
  printer.SetErrorReporter([](const std::string& text, const std::string&) { Fails(text); });
  printer.Device().setOutputFormat(QPrinter::PdfFormat);
  printer.Device().setOutputFileName("cost-train-report.pdf");
  printer.Device().setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                             QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
  const auto print = [&] {
    TTPrintTrain printout(*store, order);
    return printer.Print(nullptr, printout) ? printout.PageCount : 0;
  };
  if (print() == 0) return Fails("the report was not printed");
  int pages = 0;
  Measured([&] { pages = print(); });
  std::filesystem::remove("cost-train-report.pdf");
  return pages > 100 || Fails("the report of 1,000 trains printed " + std::to_string(pages) + " pages");
}

// The whole 200 x 160 layout painted as after a territory is loaded: a new painter and kept image (made
// before, as with the window), so nothing is kept from an earlier paint; the kept image painted whole and
// the window painted from it.
bool LayoutPaint(int argc, char** argv) {
  QApplication application(argc, argv);
  bench::Scene scene;
  QImage window(200 * 16, 160 * 16, QImage::Format_RGB32);
  const auto paint = [&](LayoutImage& image) {
    QPainter p(&window);
    p.drawImage(window.rect(), image.Update(scene.State, 0xFFFFFFFF, scene.Store->ZoomDivisor), window.rect());
  };
  paint(*scene.Image);
  window.fill(0xFFFFFFFF);
  LayoutPainter painter(*scene.Store, scene.Pictures);
  LayoutImage image(painter);
  Measured([&] { paint(image); });
  // A train's block, in the middle of the layout, is not left white.
  return window.pixel(100 * 16 + 8, 80 * 16 + 8) != 0xFFFFFFFF || window.pixel(105 * 16, 81 * 16 + 8) != 0xFFFFFFFF ||
         Fails("the layout was not painted");
}

// Message boxes of the started program, answered as a user would at once; an internal error is kept.
class StartUpMessages : public NullMessageService {
 public:
  MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                            MessageButtons buttons) override {
    if (caption.find("Internal Error") != std::string::npos) bench::InternalErrors().push_back(text);
    return NullMessageService::ShowMessage(text, caption, icon, buttons);
  }
};

// The program started on the demonstration territory, from making its windows to the first paint of the
// layout: the frame shown, the posted start-up (the track file loaded), the paint skipped while the view
// settles and the paint that draws the layout. Its settings files are those of a first run (none); no
// timer is let run.
bool StartUp(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = QDir::current().absoluteFilePath("cost-start-up");
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  {
    auto store = bench::NewStore();
    territory::BuildDemonstrationTerritory(*store);
    if (TrackFile(*store).Write((folder + "/demo.trk").toStdString(), 0) != 0)
      return Fails("the track file was not written");
  }
  StartUpMessages messages;
  bool painted = false;
  const auto start = [&] {
    // Each start a first run: nothing a start before left in the folder.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
      if (name != "demo.trk") QFile::remove(folder + "/" + name);
    auto app = std::make_unique<TCorvane3App>(QStringList{folder + "/corvane3", folder + "/demo.trk"}, &messages);
    app->InitMainWindow();
    app->ShowFrame();
    Corvane3Data& store = app->Store();
    TCorvane3Window& window = *app->LayoutWindow();
    for (int i = 0; i < 100 && store.Run.Loading; ++i) QCoreApplication::sendPostedEvents();
    // Painted as the screen would show them, with no event loop to wait on for the window to be exposed.
    for (int i = 0; i < 10 && window.PaintsToSkip > 0; ++i) window.viewport()->grab();
    window.PaintedOnce = 0;
    app->MainFrame()->grab();
    painted = store.Run.Loading == 0 && window.PaintedOnce != 0 && window.PaintsToSkip == 0 &&
              store.GetCountData().Words[kCountBlocks] > 0;
    return app;
  };
  start().reset();
  std::unique_ptr<TCorvane3App> app;
  Measured([&] { app = start(); });
  app.reset();
  QDir(folder).removeRecursively();
  return painted || Fails("the layout of the demonstration territory was not painted");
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

// A track file of a territory with every table at its capacity written.
bool TrackSave() {
  auto store = bench::NewStore();
  bench::FillToCapacity(*store);
  const std::string path = "cost-full-territory.trk";
  if (TrackFile(*store).Write(path, 0) != 0) return Fails("the track file was not written");
  int result = -1;
  Measured([&] { result = TrackFile(*store).Write(path, 0); });
  std::filesystem::remove(path);
  return result == 0 || Fails("the track file was not written");
}

// A saved simulation with every table full (bench::FillRunToCapacity), on a track file at capacity, saved
// or loaded (its track file with it).
bool SavedRun(bool save) {
  auto store = bench::NewStore();
  bench::FillToCapacity(*store);
  const std::string track = "cost-full-run.trk", run = "cost-full-run.ssm";
  if (TrackFile(*store).Write(track, 0) != 0) return Fails("the track file was not written");
  if (TrackFile(*store).Load(track, -1) != 0) return Fails("the track file did not load");
  bench::FillRunToCapacity(*store);
  if (SimulationFile(*store).Save(run) != 0) return Fails("the run was not saved");
  if (const int r = SimulationFile(*store).Load(run, -1); r != 0)
    return Fails("the saved run did not load: " + std::to_string(r));
  int result = -1;
  Measured([&] { result = save ? SimulationFile(*store).Save(run) : SimulationFile(*store).Load(run, -1); });
  const bool full = store->GetTrainStatus(kMaxTrainStatus - 1).InUse == 1 && store->OSHitCount >= kMaxOSHits - 1;
  std::filesystem::remove(track);
  std::filesystem::remove(run);
  if (result != 0) return Fails(save ? "the run was not saved" : "the saved run did not load");
  return full || Fails("the run is not full");
}

// A recorded week replayed into a fresh store up to its last moment in one call (the recording made first,
// uncounted).
bool PlaybackJump() {
  const std::string path = "cost-week.ply";
  if (!bench::RecordWeek(path)) return Fails("the week was not recorded");
  int result = 0;
  int trains = 0;
  for (const bool measured : {false, true}) {
    auto store = bench::NewStore();
    if (!bench::OpenWeekPlayback(*store, path)) return Fails("the recording could not be opened");
    if (measured) {
      Measured([&] { result = PlaybackFile(*store).Read(bench::kWeekEnd); });
    } else {
      result = PlaybackFile(*store).Read(bench::kWeekEnd);
    }
    trains = 0;
    for (int slot = 0; slot < kMaxTrainStatus; ++slot) trains += store->GetTrainStatus(slot).InUse == 1;
    bench::CloseWeekPlayback(*store);
  }
  std::filesystem::remove(path);
  if (result != 8 && result != 7) return Fails("the replay failed (" + std::to_string(result) + ")");
  return trains > 0 || Fails("no train was replayed");
}

// Prints "<own> <total>": the instructions a callgrind file holds in this program's code and in all.
int Count(const std::string& path) {
  std::error_code error;
  const std::string self = std::filesystem::canonical("/proc/self/exe", error).string();
  const auto counted = cost::CountByObject(path, self);
  if (error || !counted) {
    std::fprintf(stderr, "%s: not a callgrind output file of instructions, or damaged\n", path.c_str());
    return 1;
  }
  // A file of another program, or one whose objects are named otherwise, would count nothing and pass.
  if (counted->Own == 0) {
    std::fprintf(stderr, "%s: no instruction ran in %s\n", path.c_str(), self.c_str());
    return 1;
  }
  std::printf("%lld %lld\n", static_cast<long long>(counted->Own), static_cast<long long>(counted->Total));
  return 0;
}

std::time_t PinnedClock() { return 1000000; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--count") return Count(argv[2]);
  SetWallClockSource(PinnedClock);
  const std::map<std::string, std::function<bool()>> works = {
      {"tick_1000_trains", [] { return Tick(bench::Track::OneCellBlocks); }},
      {"tick_1000_trains_drawn_track", [] { return Tick(bench::Track::Drawn); }},
      {"list_open_active_trains_1000_rows", [&] { return OpenActiveList(argc, argv); }},
      {"list_open_train_data_1000_rows", [&] { return OpenTrainDataWindow(argc, argv); }},
      {"train_report_1000_trains", [&] { return TrainReport(argc, argv); }},
      {"layout_paint_full", [&] { return LayoutPaint(argc, argv); }},
      {"start_up_to_first_paint", [&] { return StartUp(argc, argv); }},
      {"track_file_save", TrackSave},
      {"saved_run_save", [] { return SavedRun(true); }},
      {"saved_run_load", [] { return SavedRun(false); }},
      {"playback_jump_to_week_end", PlaybackJump},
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
