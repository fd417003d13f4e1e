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
// `corvane_cost <work> <file>` also writes into the file what the kernel did in
// the measured work: the bytes read, the bytes written and the read and write
// calls ("<read> <written> <calls>").
#include <fcntl.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTableView>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bench/cost/answered_shell.h"
#include "bench/cost/callgrind_count.h"
#include "bench/gui/layout_scene.h"
#include "bench/recorded_week.h"
#include "bench/territories.h"
#include "engine/engine.h"
#include "lists/train_graph.h"
#include "lists/train_report.h"
#include "lists/train_window.h"
#include "platform/help.h"
#include "platform/help_window.h"
#include "platform/printer.h"
#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "shell/layout_printout.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/null_services.h"
#include "store/playback_file.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "store/wall_clock.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

// What the kernel did for the process so far, as /proc/self/io tells it: the bytes its read and write calls
// (of files, pipes and sockets alike) passed, and how many such calls it made.
struct KernelCounts {
  long long Read = 0, Written = 0, Calls = 0;
  bool Known = false;
};

// Read with one read call; the read itself shows in the next reading, by the bytes it returned and one call.
KernelCounts ReadKernelCounts(long long& returned) {
  KernelCounts counts;
  returned = 0;
  const int file = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (file < 0) return counts;
  char text[512];
  const ssize_t n = ::read(file, text, sizeof text - 1);
  ::close(file);
  if (n <= 0) return counts;
  returned = n;
  text[n] = 0;
  long long reads = 0, writes = 0;
  int found = 0;
  for (char* line = std::strtok(text, "\n"); line; line = std::strtok(nullptr, "\n")) {
    found += (std::sscanf(line, "rchar: %lld", &counts.Read) == 1) +
             (std::sscanf(line, "wchar: %lld", &counts.Written) == 1) +
             (std::sscanf(line, "syscr: %lld", &reads) == 1) + (std::sscanf(line, "syscw: %lld", &writes) == 1);
  }
  counts.Calls = reads + writes;
  counts.Known = found == 4;
  return counts;
}

// The kernel's work inside the measured work, summed over its measured parts.
KernelCounts& MeasuredKernelCounts() {
  static KernelCounts counts{.Known = true};
  return counts;
}

// The work between the two toggles is what callgrind counts, and what the kernel does in it is counted too.
template <class Work>
void Measured(Work work) {
  long long returned = 0, unused = 0;
  const KernelCounts before = ReadKernelCounts(returned);
  CALLGRIND_TOGGLE_COLLECT;
  work();
  CALLGRIND_TOGGLE_COLLECT;
  const KernelCounts after = ReadKernelCounts(unused);
  KernelCounts& sum = MeasuredKernelCounts();
  sum.Known = sum.Known && before.Known && after.Known;
  sum.Read += after.Read - before.Read - returned;
  sum.Written += after.Written - before.Written;
  sum.Calls += after.Calls - before.Calls - 1;
}

bool Fails(const std::string& fault) {
  std::fprintf(stderr, "%s\n", fault.c_str());
  return false;
}

// A print job's clock that moves 2 ms at each reading (the job reads it once a page): its progress box shows
// and its events are served at the same pages however busy the machine is.
TTrainPrinter::Clock PacedClock() {
  return [now = qint64{0}]() mutable { return now += 2; };
}

// Five ticks of 1,000 running trains and 100 OS points, each from the territory as built: its blocks one
// cell each, or drawn as track of eight cells a block. On drawn track each tick is the first on the track
// as loaded: the cells each block covers are not known yet, and its repaints walk them along the track.
bool Tick(bench::Track track) {
  auto territory = bench::FullTerritory(track);
  Corvane3Data& store = *territory->Store;
  Engine engine(store);
  bench::Reset(*territory);
  engine.Tick();
  for (int i = 0; i < 5; ++i) {
    bench::Reset(*territory);
    if (track == bench::Track::Drawn) store.ForgetDeviceCells();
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
  printer.SetClock(PacedClock());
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
  // The help beside the program, as the build and an install put it.
  const QStringList kept = {"demo.trk", res::kHelpFile, res::kHelpPages};
  for (const char* name : {res::kHelpFile, res::kHelpPages})
    if (!QFile::copy(QString(CORVANE_HELP_FOLDER "/") + name, folder + "/" + name))
      return Fails(std::string("the help file ") + name + " was not found beside the built program");
  StartUpMessages messages;
  bool painted = false;
  const auto start = [&] {
    // Each start a first run: nothing a start before left in the folder.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
      if (!kept.contains(name)) QFile::remove(folder + "/" + name);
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

// The demonstration territory's track file written into `folder` under `name`.
bool WriteDemonstrationTrack(const QString& folder, const QString& name) {
  auto store = bench::NewStore();
  territory::BuildDemonstrationTerritory(*store);
  return TrackFile(*store).Write((folder + "/" + name).toStdString(), 0) == 0;
}

// A folder of the current one, emptied.
QString FreshFolder(const QString& name) {
  const QString folder = QDir::current().absoluteFilePath(name);
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return folder;
}

// The layout painted as the screen would show it, with no event loop to wait on for the window to be
// exposed: the paints skipped while the view settles, then the frame; true when the layout was painted.
bool PaintAsShown(TCorvane3App& app) {
  TCorvane3Window& window = *app.LayoutWindow();
  for (int i = 0; i < 10 && window.PaintsToSkip > 0; ++i) window.viewport()->grab();
  window.PaintedOnce = 0;
  app.MainFrame()->grab();
  return window.PaintedOnce != 0 && window.PaintsToSkip == 0;
}

// The program started in `folder` (a first run: no settings files) on its track file `track`, shown, its
// posted start-up done and its layout painted; no timer is let run.
std::unique_ptr<TCorvane3App> StartProgram(const QString& folder, const QString& track, MessageService& messages) {
  auto app = std::make_unique<TCorvane3App>(QStringList{folder + "/corvane3", folder + "/" + track}, &messages);
  app->InitMainWindow();
  app->ShowFrame();
  for (int i = 0; i < 100 && app->Store().Run.Loading; ++i) QCoreApplication::sendPostedEvents();
  PaintAsShown(*app);
  return app;
}

// A File menu command run as the menu runs it, its file dialog answered with `answer`, and the layout
// painted after it: done once untouched, then counted.
bool FileCommandAnswered(TCorvane3App& app, int command, const std::string& answer) {
  Corvane3Data& store = app.Store();
  ShellService& shell = store.Shell();
  cost::AnsweredShell answered(shell, answer);
  store.SetShellService(&answered);
  bool painted = false;
  const auto run = [&] {
    const bool dispatched = app.MainFrame()->Commands().Dispatch(command);
    painted = PaintAsShown(app) && dispatched;
  };
  run();
  Measured(run);
  store.SetShellService(&shell);
  if (answered.Asked != 2) return Fails("the file dialog was not asked for");
  return painted || Fails("the layout was not painted after the command");
}

// File > Change Territory on the running program, the dialog answered with another track file (the
// demonstration territory again): the load, the reset of the display and the run, and the first paint.
bool ChangeTerritory(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = FreshFolder("cost-change-territory");
  if (!WriteDemonstrationTrack(folder, "demo.trk") || !WriteDemonstrationTrack(folder, "other.trk"))
    return Fails("the track files were not written");
  StartUpMessages messages;
  auto app = StartProgram(folder, "demo.trk", messages);
  const std::string other = (folder + "/other.trk").toStdString();
  if (!FileCommandAnswered(*app, res::CM_CHANGE_TERRITORY, other)) return false;
  Corvane3Data& store = app->Store();
  const bool loaded = FieldText(store.TrackFilePath) == other && store.GetCountData().Words[kCountBlocks] > 0;
  app.reset();
  QDir(folder).removeRecursively();
  return loaded || Fails("the other territory was not loaded");
}

// File > Open Saved Simulation on the running program, the dialog answered with a run of the
// demonstration territory saved three hours into the day: the load, the display set to it and the paint.
bool OpenSavedRun(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = FreshFolder("cost-open-saved-run");
  if (!WriteDemonstrationTrack(folder, "demo.trk")) return Fails("the track file was not written");
  StartUpMessages messages;
  auto app = StartProgram(folder, "demo.trk", messages);
  Corvane3Data& store = app->Store();
  const std::string saved = (folder + "/run.ssm").toStdString();
  {
    demo::StartRunAt(store, 0);
    Engine engine(store);
    demo::DemoDispatcher dispatcher(store, engine);
    for (int i = 0; i < 3 * 3600 / Engine::kTickSeconds; ++i) {
      engine.Tick();
      dispatcher.ClearForWaitingTrains();
    }
    if (SimulationFile(store).Save(saved) != 0) return Fails("the run was not saved");
    store.StopSimulation();
  }
  const int32_t clock = store.SimClock;
  store.SetSimClock(0);
  if (!FileCommandAnswered(*app, res::CM_OPEN_SAVED_SIMULATION, saved)) return false;
  const bool loaded = store.SimClock == clock;
  app.reset();
  QDir(folder).removeRecursively();
  return loaded || Fails("the saved run was not loaded");
}

// The track layout diagram of the full 200 x 160 layout printed as a user's print job is, to a PDF file of
// Letter paper: its pages laid out and each drawn by the layout painter.
bool LayoutPrintout(int argc, char** argv) {
  QApplication application(argc, argv);
  bench::Scene scene;
  TTrainPrinter printer;
  printer.SetErrorReporter([](const std::string& text, const std::string&) { Fails(text); });
  printer.SetClock(PacedClock());
  printer.Device().setOutputFormat(QPrinter::PdfFormat);
  printer.Device().setOutputFileName("cost-layout.pdf");
  printer.Device().setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                             QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
  const auto print = [&] {
    TTPrintLayout printout(*scene.Store, *scene.Painter, scene.State);
    return printer.Print(nullptr, printout) ? printout.PageCount : 0;
  };
  if (print() == 0) return Fails("the layout was not printed");
  int pages = 0;
  Measured([&] { pages = print(); });
  std::filesystem::remove("cost-layout.pdf");
  return pages > 1 || Fails("the layout printed " + std::to_string(pages) + " pages");
}

// A playback tick that replays a recorded tick of 1,000 running trains (every train's head and rear
// moved, the blocks behind released) and reaches the recording's end: recorded once, then replayed twice
// into the territory as it was before the tick, the second replay counted.
bool PlaybackTick() {
  const std::string path = "cost-tick.ply";
  {
    auto territory = bench::FullTerritory();
    Corvane3Data& store = *territory->Store;
    bench::RecordingShell shell(path);
    store.SetShellService(&shell);
    bench::Reset(*territory);
    store.SetPlaybackSink(&store.Recorder());
    store.OperatingMode = 1;
    if (PlaybackFile(store).Create(store.SimClock) != 0) return Fails("the recording was not made");
    store.Run.OutputHold = 0;
    Engine engine(store);
    engine.Tick();
    PlaybackFile(store).Close();
    store.SetShellService(nullptr);
    if (const std::string fault = bench::CheckEveryTrainMoved(store); !fault.empty()) return Fails(fault);
  }
  std::string fault;
  for (const bool measured : {false, true}) {
    auto territory = bench::FullTerritory();
    Corvane3Data& store = *territory->Store;
    bench::Reset(*territory);
    const int32_t start = store.SimClock;
    if (!bench::OpenPlayback(store, path)) return Fails("the recording could not be opened");
    Engine engine(store);
    // The records stamped with the tick's start, then those of its end.
    store.SetSimClock(start);
    engine.Tick();
    if (measured) {
      Measured([&] { engine.Tick(); });
    } else {
      engine.Tick();
    }
    bench::CloseWeekPlayback(store);
    // The recording's end, reached in the tick, stops the run and leaves playback.
    if (store.OperatingMode == 2 || store.Run.SimStopped == 0) return Fails("the recording did not end in the tick");
    store.Run.SimStopped = 0;
    fault = bench::CheckEveryTrainMoved(store);
  }
  std::filesystem::remove(path);
  return fault.empty() || Fails("the replayed tick: " + fault);
}

// A tick of 1,000 running trains while the run is recorded, five times: every train and block it changes
// written to the recording as a run in recording mode writes them, and what the kernel did for it (the
// writes' calls and bytes). The trains and blocks are put back unrecorded before each.
bool RecordedTick() {
  const std::string path = "cost-recorded-tick.ply";
  auto territory = bench::FullTerritory();
  Corvane3Data& store = *territory->Store;
  bench::RecordingShell shell(path);
  store.SetShellService(&shell);
  store.SetPlaybackSink(&store.Recorder());
  store.OperatingMode = 1;
  bench::Reset(*territory);
  if (PlaybackFile(store).Create(store.SimClock) != 0) return Fails("the recording was not made");
  store.Run.OutputHold = 0;
  Engine engine(store);
  const auto reset = [&] {
    store.RecordingSuppressed = 1;
    bench::Reset(*territory);
    store.RecordingSuppressed = 0;
  };
  reset();
  engine.Tick();  // the file opened, and records held as a tick before leaves them
  for (int i = 0; i < 5; ++i) {
    reset();
    Measured([&] { engine.Tick(); });
  }
  const std::string fault = bench::CheckEveryTrainMoved(store);
  PlaybackFile(store).Close();
  const bool failed = store.PlaybackWriteFailed != 0;
  store.SetShellService(nullptr);
  std::filesystem::remove(path);
  if (failed) return Fails("the recording failed");
  return fault.empty() || Fails(fault);
}

// The Train Graph window opened over a week of 40,000 OS hits as the List menu opens it, up to its first paint
// (train_graph_week counts that paint): made (the week laid out, its fields and canvas) and shown, ten times,
// each closed again. Its own code is little beside the paint, so it is counted alone, and ten times over to
// stand clear of what moves from run to run. One is opened and closed untouched first.
bool TrainGraphOpen(int argc, char** argv) {
  QApplication application(argc, argv);
  auto store = bench::NewStore();
  bench::FillWeekOfOSHits(*store);
  const auto open = [&] {
    auto window = std::make_unique<TTrainGraph>(*store, nullptr);
    window->resize(1240, 860);
    window->show();
    return window;
  };
  open().reset();
  int weeks = 0;
  Measured([&] {
    for (int i = 0; i < 10; ++i) {
      const auto window = open();
      const graph::Layout& layout = window->GraphLayout();
      weeks += layout.LastDay - layout.FirstDay + 1 == 7;
    }
  });
  return weeks == 10 || Fails("the week does not have seven bands");
}

// The Train Graph window over a week of 40,000 OS hits (bench::FillWeekOfOSHits) laid out again with
// other spacings as "Resize" does (the graph's size, its scroll range, the spacings kept in the options)
// and its 1,200 x 800 view at the top painted through the window's canvas.
bool TrainGraphResize(int argc, char** argv) {
  QApplication application(argc, argv);
  auto store = bench::NewStore();
  bench::FillWeekOfOSHits(*store);
  TTrainGraph window(*store, nullptr);
  window.resize(1240, 860);
  window.show();
  window.Canvas()->viewport()->resize(1200, 800);
  const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
  if (fields.size() != 2) return Fails("the graph does not have its two spacing fields");
  QImage image(window.Canvas()->viewport()->size(), QImage::Format_RGB32);
  const auto resize = [&](int os, int hour) {
    fields[0]->setText(QString::number(os));
    fields[1]->setText(QString::number(hour));
    return [&window, &image] {
      window.CmResize();
      window.Canvas()->viewport()->render(&image);
    };
  };
  resize(40, 60)();
  resize(60, 90)();
  Measured(resize(40, 60));
  const graph::Layout& layout = window.GraphLayout();
  if (layout.OSSpacing != 40 || layout.HourSpacing != 60) return Fails("the graph was not laid out again");
  return layout.LastDay - layout.FirstDay + 1 == 7 || Fails("the week does not have seven bands");
}

// The running program with the full territory in its store (drawn track) and its first `trains` running
// (all 1,000 unless fewer are asked for), its layout taken again and painted.
struct FullRun {
  StartUpMessages Messages;
  QString Folder = FreshFolder("cost-full-run");
  std::unique_ptr<TCorvane3App> App;
  std::unique_ptr<bench::Territory> Territory;
  bool Ready = false;

  // frame: the main window's size, when it is to be other than the program's first-run size.
  explicit FullRun(int trains = bench::kTrains, QSize frame = {}) {
    if (!WriteDemonstrationTrack(Folder, "demo.trk")) return;
    App = StartProgram(Folder, "demo.trk", Messages);
    if (frame.isValid()) {
      App->MainFrame()->showNormal();  // it starts maximized on the screen
      App->MainFrame()->resize(frame);
    }
    Corvane3Data& store = App->Store();
    Territory = bench::FullTerritory(bench::Track::Drawn, trains, &store);
    bench::FillTrains(store);
    App->LayoutWindow()->ComputeLayoutExtent();
    store.Shell().InvalidateLayout(true);
    bench::Reset(*Territory);
    // Shown as the event loop shows it: exposed and painted. No timer may fire on the way (the display's
    // blink would change what the counted paint draws by how long the start took).
    for (const int timer : {res::TIMER_TICK, res::TIMER_DISPLAY, res::TIMER_BEEPS}) store.Shell().KillTimer(timer);
    QCoreApplication::processEvents();
    Ready = PaintAsShown(*App);
  }
  ~FullRun() {
    App.reset();
    QDir(Folder).removeRecursively();
  }
  Corvane3Data& Store() { return App->Store(); }
  // The paints the window asked for, as the event loop sends them (timers left out).
  bool Repaint() {
    TCorvane3Window& window = *App->LayoutWindow();
    window.PaintedOnce = 0;
    QCoreApplication::sendPostedEvents();
    return window.PaintedOnce != 0;
  }
};

// A tick of running trains on drawn track through the program's layout window: the timer's tick and the
// repaints it asked for, painted through the window as the event loop paints them. With 1,000 trains their
// repaints cover the view; with a few on the large territory, the window as large as a large screen, the
// tick repaints a few blocks, and a repaint of the whole window would cost more than half the tick again.
bool TickThroughWindow(int argc, char** argv, int trains) {
  QApplication application(argc, argv);
  FullRun run(trains, trains < bench::kTrains ? QSize(2560, 1440) : QSize());
  const QSize view = run.App->LayoutWindow()->viewport()->size();
  if (trains < bench::kTrains && (view.width() < 2000 || view.height() < 1000))
    return Fails("the layout window was not made large");
  if (!run.Ready) return Fails("the program was not started on the full territory");
  TCorvane3Window& window = *run.App->LayoutWindow();
  bool painted = false;
  for (const bool measured : {false, true}) {
    bench::Reset(*run.Territory);
    run.Repaint();
    const auto tick = [&] {
      window.EvTimer(res::TIMER_TICK);
      painted = run.Repaint();
    };
    if (measured) {
      Measured(tick);
    } else {
      tick();
    }
  }
  const std::string fault = bench::CheckEveryTrainMoved(run.Store(), trains);
  if (!fault.empty()) return Fails(fault);
  return painted || Fails("the tick's repaints were not painted");
}

// The Active Train List open over 1,000 running trains, refilled as the tick refills it at the minute (its
// rows, the widths its cells ask for) and painted as the event loop paints it.
bool ActiveListRefillByTick(int argc, char** argv) {
  QApplication application(argc, argv);
  FullRun run;
  if (!run.Ready) return Fails("the program was not started on the full territory");
  Corvane3Data& store = run.Store();
  if (!run.App->MainFrame()->Commands().Dispatch(res::CM_ACTIVE_TRAINS)) return Fails("the list did not open");
  auto* list = qobject_cast<TTActive*>(TheDataWindows.ActiveTrains.data());
  if (!list) return Fails("the Active Train List is not open");
  run.Repaint();
  bool refilled = false;
  const auto refill = [&] {
    store.ActiveListDirty = 1;
    if (store.Lists().IsListOpen(ListWindow::ActiveTrains)) {
      store.Lists().RefreshList(ListWindow::ActiveTrains);
      store.ActiveListDirty = 0;
      refilled = true;
    }
    QCoreApplication::sendPostedEvents();
  };
  refill();
  refilled = false;
  Measured(refill);
  if (!refilled) return Fails("the tick did not ask for the refill");
  return list->List()->model()->rowCount() == bench::kTrains || Fails("the list does not show 1,000 rows");
}

// File > Open Saved Simulation on the running program with the Active Train List open over 1,000 running
// trains, the dialog answered with the run as it stands, saved: the load, and each open window refilled once
// with the run that took the place of the one before (a list refilled twice shows as another 1,000 rows).
bool RunReplacedWithActiveList(int argc, char** argv) {
  QApplication application(argc, argv);
  FullRun run;
  if (!run.Ready) return Fails("the program was not started on the full territory");
  Corvane3Data& store = run.Store();
  const std::string saved = (run.Folder + "/full.ssm").toStdString();
  if (SimulationFile(store).Save(saved) != 0) return Fails("the run was not saved");
  if (!run.App->MainFrame()->Commands().Dispatch(res::CM_ACTIVE_TRAINS)) return Fails("the list did not open");
  auto* list = qobject_cast<TTActive*>(TheDataWindows.ActiveTrains.data());
  if (!list) return Fails("the Active Train List is not open");
  run.Repaint();
  ShellService& shell = store.Shell();
  cost::AnsweredShell answered(shell, saved);
  store.SetShellService(&answered);
  const auto replace = [&] {
    run.App->MainFrame()->Commands().Dispatch(res::CM_OPEN_SAVED_SIMULATION);
    QCoreApplication::sendPostedEvents();
  };
  replace();
  Measured(replace);
  store.SetShellService(&shell);
  if (answered.Asked != 2) return Fails("the file dialog was not asked for");
  if (TheDataWindows.ActiveTrains.data() != list) return Fails("the Active Train List did not stay open");
  if (!bench::InternalErrors().empty()) return Fails("internal error: " + bench::InternalErrors().front());
  return list->List()->model()->rowCount() == bench::kTrains || Fails("the list does not show 1,000 rows");
}

// Enter on a row of the Active Train List over 1,000 running trains, the keyboard in the list: the train found
// on the layout (Find Train), the list set aside, and what that posts for the layout sent. The list is shown again by
// its command for the counted Enter, as the user brings it back.
bool EnterOnActiveListRow(int argc, char** argv) {
  QApplication application(argc, argv);
  FullRun run;
  if (!run.Ready) return Fails("the program was not started on the full territory");
  TTActive* list = nullptr;
  const auto ready = [&] {
    run.App->MainFrame()->Commands().Dispatch(res::CM_ACTIVE_TRAINS);
    list = qobject_cast<TTActive*>(TheDataWindows.ActiveTrains.data());
    if (!list) return false;
    list->List()->selectRow(bench::kTrains / 2);
    list->List()->setFocus();
    QCoreApplication::sendPostedEvents();
    run.Repaint();
    return list->isVisible();
  };
  const auto enter = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list->List(), &press);
    run.Repaint();
  };
  if (!ready()) return Fails("the Active Train List did not open");
  enter();
  if (!ready()) return Fails("the Active Train List was not shown again");
  Measured(enter);
  if (!bench::InternalErrors().empty()) return Fails("internal error: " + bench::InternalErrors().front());
  if (list->isVisible()) return Fails("Enter did not find the train and set the list aside");
  return list->List()->model()->rowCount() == bench::kTrains || Fails("the list does not show 1,000 rows");
}

// The help opened at a list's page and, while it is open, opened again at another's (as two Help buttons
// pressed one after the other), from the help files the build makes beside the program.
bool HelpOpenedTwice(int argc, char** argv) {
  QApplication application(argc, argv);
  SetHelpFolder(CORVANE_HELP_FOLDER);
  bool opened = false;
  const auto open = [&] {
    opened = OpenHelp(res::kHelpFile, "active train list") && OpenHelp(res::kHelpFile, "slow order window");
    QCoreApplication::sendPostedEvents();
  };
  open();
  delete THelpWindow::Current();  // the counted opening makes the window afresh
  opened = false;
  Measured(open);
  const bool shown = opened && THelpWindow::Current() && !THelpWindow::Current()->PageText().isEmpty();
  delete THelpWindow::Current();  // its help engine goes before the application
  return shown || Fails("the help did not open from " CORVANE_HELP_FOLDER " at a page");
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
      {"train_graph_resized_week", [&] { return TrainGraphResize(argc, argv); }},
      {"change_territory", [&] { return ChangeTerritory(argc, argv); }},
      {"saved_run_open_through_window", [&] { return OpenSavedRun(argc, argv); }},
      {"layout_printout_full", [&] { return LayoutPrintout(argc, argv); }},
      {"playback_tick_1000_trains", PlaybackTick},
      {"recorded_tick_1000_trains", RecordedTick},
      {"train_graph_open_week", [&] { return TrainGraphOpen(argc, argv); }},
      {"tick_1000_trains_through_layout_window", [&] { return TickThroughWindow(argc, argv, bench::kTrains); }},
      {"tick_5_trains_through_layout_window", [&] { return TickThroughWindow(argc, argv, 5); }},
      {"active_list_refill_by_tick_1000_rows", [&] { return ActiveListRefillByTick(argc, argv); }},
      {"run_replaced_with_active_list_1000_rows", [&] { return RunReplacedWithActiveList(argc, argv); }},
      {"enter_on_active_list_row_1000_rows", [&] { return EnterOnActiveListRow(argc, argv); }},
      {"help_opened_twice", [&] { return HelpOpenedTwice(argc, argv); }},
  };
  const auto work = argc == 2 || argc == 3 ? works.find(argv[1]) : works.end();
  if (work == works.end()) {
    std::fprintf(stderr, "usage: corvane_cost <work> [<file for the kernel's counts>]; the works:");
    for (const auto& [name, run] : works) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const bool done = work->second();
  if (!bench::InternalErrors().empty()) {
    std::fprintf(stderr, "the store reported an internal error: %s\n", bench::InternalErrors().front().c_str());
    return 1;
  }
  if (done && argc == 3) {
    const KernelCounts& counts = MeasuredKernelCounts();
    if (!counts.Known) return Fails("/proc/self/io could not be read"), 1;
    FILE* out = std::fopen(argv[2], "w");
    if (!out || std::fprintf(out, "%lld %lld %lld\n", counts.Read, counts.Written, counts.Calls) < 0 ||
        std::fclose(out) != 0)
      return Fails(std::string("the kernel's counts could not be written to ") + argv[2]), 1;
  }
  return done ? 0 : 1;
}
