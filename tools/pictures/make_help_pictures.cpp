// Takes the help's pictures from the running programs: the simulator on the demonstration territory as it opens,
// then started at its first start time and run for a while with a small dispatcher clearing routes, then its windows
// opened and grabbed one by one, each in a frame with its caption; and the field-side test program's window. No
// display is needed (offscreen).
//
//   make_help_pictures <pictures folder>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/permit_request_dialog.h"
#include "dialogs/qt_dialog_service.h"
#include "dialogs/train_entry_dialog.h"
#include "dialogs/train_fields.h"
#include "dialogs/train_sheet.h"
#include "hollin/core/hollin_data.h"
#include "hollin/file_folder_dialog.h"
#include "hollin/hollin_ids.h"
#include "hollin/hollin_window.h"
#include "hollin/order_app.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/find_ids.h"
#include "resources/resource_ids.h"
#include "resources/train_dialog_ids.h"
#include "shell/alert_window.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/display_pictures.h"
#include "shell/find_dialogs.h"
#include "shell/globals.h"
#include "shell/layout_painter.h"
#include "shell/layout_view.h"
#include "shell/picture_art.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/wall_clock.h"
#include "tools/territory/demo_dispatcher.h"
#include "tools/territory/demo_territory.h"

namespace {

// Every box is answered at once, as OK or Yes would be: nothing waits for a user.
class AnsweringMessages : public MessageService {
 public:
  MessageResult ShowMessage(const std::string&, const std::string&, MessageIcon, MessageButtons buttons) override {
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageResult::Yes
                                                                                      : MessageResult::Ok;
  }
};

// A window's picture in a frame drawn the same on every machine: a title bar with its caption above it and a thin
// border round it (offscreen, no window manager frames it).
QImage Framed(const QImage& inside, const QString& caption) {
  constexpr int kTitleBar = 24, kBorder = 1;
  const QColor frame(0x33, 0x55, 0x88);
  QImage image(inside.width() + 2 * kBorder, inside.height() + kTitleBar + kBorder, QImage::Format_RGB32);
  image.fill(frame);
  QPainter painter(&image);
  painter.drawImage(kBorder, kTitleBar, inside);
  QFont font = QApplication::font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(8, 0, image.width() - 16, kTitleBar), Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(caption, Qt::ElideRight, image.width() - 16));
  return image;
}

class Pictures {
 public:
  explicit Pictures(QString folder) : folder_(std::move(folder)) {}

  void Save(const QString& name, const QImage& image) {
    if (image.isNull() || image.width() < 16 || image.height() < 16) {
      std::fprintf(stderr, "make_help_pictures: %s came out empty\n", qPrintable(name));
      failed_ = true;
      return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A picture that came out as before keeps its file and its time: the help is not made again for it.
    QFile file(folder_ + "/" + name);
    if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes) return;
    file.close();
    // "changed" is touched before the first picture that differs is written: a run stopped or refused after it
    // still has the help made again next time, when the pictures it left find the next run equal.
    if (!changed_ && !Touch()) {
      std::fprintf(stderr, "make_help_pictures: cannot touch %s/changed\n", qPrintable(folder_));
      failed_ = true;
      return;
    }
    changed_ = true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
      std::fprintf(stderr, "make_help_pictures: cannot write %s\n", qPrintable(file.fileName()));
      failed_ = true;
      return;
    }
  }

  // "changed" when it is not there yet (a first run that found every picture already made).
  bool MarkChanged() { return changed_ || QFile::exists(folder_ + "/changed") || Touch(); }

  // A window as it shows on a screen: in its frame, its caption on the title bar, as every window picture shows
  // it. Refused without a caption, or with another than `caption` (the start of it) where its page names one.
  void Window(const QString& name, QWidget* window, const QString& caption = QString()) {
    if (!window) {
      std::fprintf(stderr, "make_help_pictures: no window for %s\n", qPrintable(name));
      failed_ = true;
      return;
    }
    window->show();
    window->raise();
    QCoreApplication::processEvents();
    const QString title = window->windowTitle();
    if (title.isEmpty() || !title.startsWith(caption)) {
      std::fprintf(stderr, "make_help_pictures: %s would show the caption \"%s\"%s\n", qPrintable(name),
                   qPrintable(title), caption.isEmpty() ? "" : qPrintable(" where its page names \"" + caption + "\""));
      failed_ = true;
      return;
    }
    Save(name, Framed(window->grab().toImage(), title));
  }

  // A list window, refused when it shows no row: the page speaks of what its rows show.
  void List(const QString& name, QWidget* window) {
    auto* view = window ? window->findChild<QAbstractItemView*>() : nullptr;
    if (!view || !view->model() || view->model()->rowCount() == 0) {
      std::fprintf(stderr, "make_help_pictures: %s would show a list with no row\n", qPrintable(name));
      failed_ = true;
      return;
    }
    Window(name, window);
  }

  void Refuse(const QString& name) {
    std::fprintf(stderr, "make_help_pictures: %s would not show what its pages name\n", qPrintable(name));
    failed_ = true;
  }

  bool Failed() const { return failed_; }

 private:
  bool Touch() {
    QFile mark(folder_ + "/changed");
    return mark.open(QIODevice::WriteOnly | QIODevice::Truncate) && mark.write("changed\n") > 0 && mark.flush();
  }

  QString folder_;
  bool failed_ = false;
  bool changed_ = false;
};

// The layout around a cell, painted as the window paints it.
QImage CloseView(TCorvane3App& app, int cellX, int cellY, int columns, int rows) {
  TCorvane3Window& layout = *app.LayoutWindow();
  const QRect area(std::max(0, cellX - columns / 2) * 16, std::max(0, cellY - rows / 2) * 16, columns * 16, rows * 16);
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(layout.BackgroundColour());
  QPainter painter(&image);
  painter.translate(-area.topLeft());
  // Without the frame round the device a click last described: the picture shows the layout, not the pointer.
  LayoutPaintState state = layout.PaintState();
  state.HighlightedDevice = state.HighlightColumn = state.HighlightRow = -1;
  LayoutPainter(app.Store(), *app.Pictures()).Paint(painter, area, state);
  return image;
}

// The head block of the train on the territory nearest the middle of the layout (away from its edges), or -1.
int RunningTrainBlock(Corvane3Data& store, int middleX) {
  int best = -1;
  for (int slot = store.NextLiveTrainSlot(-1); slot >= 0; slot = store.NextLiveTrainSlot(slot)) {
    const TrainStatus train = store.GetTrainStatus(slot);
    if (!demo::OnTerritory(train) || train.HeadBlock < 0 || train.HeadBlock >= kMaxBlocks) continue;
    if (best < 0 || std::abs(store.BlockDataRef(train.HeadBlock).LeftCellX - middleX) <
                        std::abs(store.BlockDataRef(best).LeftCellX - middleX)) {
      best = train.HeadBlock;
    }
  }
  return best;
}

// A left click at the middle of a cell of the layout, as the window takes it.
void ClickCell(TCorvane3Window& layout, int column, int row) {
  layout.ScrollToCell(column, row);
  QCoreApplication::processEvents();
  const layout::View view = layout.CurrentView();
  const layout::Point corner = view.CellToWindow(column, row);
  const QPointF at(corner.X + view.CellSize() / 2.0, corner.Y + view.CellSize() / 2.0);
  QWidget* target = layout.viewport();
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  QCoreApplication::processEvents();
}

int FirstLiveTrain(Corvane3Data& store) {
  for (int slot = store.NextLiveTrainSlot(-1); slot >= 0; slot = store.NextLiveTrainSlot(slot)) {
    if (demo::OnTerritory(store.GetTrainStatus(slot))) return slot;
  }
  return -1;
}

// The stations' labels (key and name) that the window shows only in part: a picture that cuts one is refused.
QStringList CutStationLabels(Corvane3Data& store, TCorvane3Window& layout) {
  const layout::View view = layout.CurrentView();
  const QRect window = layout.viewport()->rect();
  QStringList cut;
  for (int index = 0; index < kMaxStations; ++index) {
    const StationData station = store.GetStationData(index);
    if (station.InUse == 0) continue;
    // Left, top, width and height in pixels at full size.
    const int cell = view.CellSize();
    const QRect box(station.Words26[0] * cell / 16, station.Words26[1] * cell / 16, station.Words26[2] * cell / 16,
                    station.Words26[3] * cell / 16);
    const layout::Point origin = view.CellToWindow(0, 0);
    const QRect shown = box.translated(origin.X, origin.Y);
    if (shown.intersects(window) && !window.contains(shown)) cut << QString::fromStdString(FieldText(station.Name));
  }
  return cut;
}

// The slot of the train of that ID on the territory, or -1.
int TrainOnTerritory(Corvane3Data& store, const char* id) {
  for (int slot = store.NextLiveTrainSlot(-1); slot >= 0; slot = store.NextLiveTrainSlot(slot)) {
    const TrainStatus train = store.GetTrainStatus(slot);
    if (demo::OnTerritory(train) && FieldText(train.TrainId) == id) return slot;
  }
  return -1;
}

// True when the area of cells holds the whole of every named block and the cell of every named switch.
bool HoldsNamed(Corvane3Data& store, const QRect& cells, std::initializer_list<const char*> blocks,
                std::initializer_list<const char*> switches) {
  bool all = true;
  for (const char* name : blocks) {
    bool found = false;
    for (int block = 0; block < kMaxBlocks && !found; ++block) {
      const BlockData& data = store.BlockDataRef(block);
      found = data.InUse != 0 && FieldText(data.Name) == name && cells.contains(data.LeftCellX, data.LeftCellY) &&
              cells.contains(data.RightCellX, data.RightCellY);
    }
    if (!found) std::fprintf(stderr, "make_help_pictures: block %s is not in the picture\n", name);
    all = all && found;
  }
  for (const char* name : switches) {
    bool found = false;
    for (int index = 0; index < kMaxSwitches && !found; ++index) {
      const SwitchData& data = store.SwitchDataRef(index);
      found = data.InUse != 0 && FieldText(data.Name) == name && cells.contains(data.CellX, data.CellY);
    }
    if (!found) std::fprintf(stderr, "make_help_pictures: switch %s is not in the picture\n", name);
    all = all && found;
  }
  return all;
}

// The cells CloseView paints for the same arguments.
QRect CloseCells(int cellX, int cellY, int columns, int rows) {
  return {std::max(0, cellX - columns / 2), std::max(0, cellY - rows / 2), columns, rows};
}

int NamedIndex(Corvane3Data& store, const char* name, bool isSwitch, bool isBlock = false) {
  if (isBlock) {
    for (int index = 0; index < kMaxBlocks; ++index)
      if (store.BlockDataRef(index).InUse != 0 && FieldText(store.BlockDataRef(index).Name) == name) return index;
  } else if (isSwitch) {
    for (int index = 0; index < kMaxSwitches; ++index)
      if (store.SwitchDataRef(index).InUse != 0 && FieldText(store.SwitchDataRef(index).Name) == name) return index;
  } else {
    for (int index = 0; index < kMaxSignals; ++index)
      if (store.SignalDataRef(index).InUse != 0 && FieldText(store.SignalDataRef(index).Name) == name) return index;
  }
  return -1;
}

// Two trains or more of two types or more within `columns` of one another: the middle column between the first
// pair found and its row, or {-1, -1}.
QPoint TrainsOfTwoTypes(Corvane3Data& store, int columns) {
  for (int a = store.NextLiveTrainSlot(-1); a >= 0; a = store.NextLiveTrainSlot(a)) {
    const TrainStatus first = store.GetTrainStatus(a);
    if (!demo::OnTerritory(first)) continue;
    for (int b = store.NextLiveTrainSlot(a); b >= 0; b = store.NextLiveTrainSlot(b)) {
      const TrainStatus second = store.GetTrainStatus(b);
      if (!demo::OnTerritory(second) || second.Type == first.Type) continue;
      const BlockData& one = store.BlockDataRef(first.HeadBlock);
      const BlockData& two = store.BlockDataRef(second.HeadBlock);
      const int x1 = (one.LeftCellX + one.RightCellX) / 2, x2 = (two.LeftCellX + two.RightCellX) / 2;
      if (std::abs(x1 - x2) + 12 > columns || std::abs(one.LeftCellY - two.LeftCellY) > 4) continue;
      return {(x1 + x2) / 2, (one.LeftCellY + two.LeftCellY) / 2};
    }
  }
  return {-1, -1};
}

// Whether any pixel of the cells of the route's blocks within the area shows `colour`.
bool BlockCellsShow(Corvane3Data& store, const QImage& image, const QRect& cells, const std::vector<int>& blocks,
                    QRgb colour) {
  for (int block : blocks) {
    const BlockData& data = store.BlockDataRef(block);
    for (int column = data.LeftCellX; column <= data.RightCellX; ++column) {
      if (!cells.contains(column, data.LeftCellY)) continue;
      const QRect pixels((column - cells.left()) * 16, (data.LeftCellY - cells.top()) * 16, 16, 16);
      for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
          if (image.rect().contains(x, y) && image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever the program orders by a hash comes out in the same order in every run.
  QHashSeed::setDeterministicGlobalSeed();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Times of day the programs show from the wall clock (the CTC clock, the field's lines) read as UTC on every
  // machine.
  qputenv("TZ", "UTC");
  tzset();
  QApplication application(argc, argv);
  // The run's random draws are seeded from the wall clock: held at one moment, the same sources take the same
  // pictures every time (Monday 14 December 2026, 08:00 UTC).
  SetWallClockSource([]() -> std::time_t { return 1797235200; });
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_help_pictures <pictures folder>\n");
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  Pictures pictures(out);

  // The simulator in a folder of its own, so that no settings file of a real installation is read or written.
  QTemporaryDir folder;
  {
    Corvane3Data builder;
    const std::string error =
        territory::WriteDemonstrationTerritory(builder, (folder.path() + "/default.trk").toStdString());
    if (!error.empty()) {
      std::fprintf(stderr, "make_help_pictures: %s\n", error.c_str());
      return 1;
    }
  }
  AnsweringMessages messages;
  TCorvane3App app(QStringList{folder.filePath("corvane3"), folder.filePath("default.trk")}, &messages);
  app.InitMainWindow();
  Corvane3Data& store = app.Store();
  TCorvane3Dec& frame = *app.MainFrame();
  frame.resize(1280, 800);
  frame.show();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();  // the start-up's posted load
  TCorvane3Window& layout = *app.LayoutWindow();
  // No live timer from here on: the tool ticks the clock itself, and sets the buttons' and menus' enabled states
  // before each picture of the main window, so that no picture depends on when a timer happened to fire.
  layout.EvTimer(res::TIMER_TICK);
  frame.Timers().SetHandler([](int) {});
  for (QTimer* timer : frame.findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) timer->stop();
  // The main window, refused where it would cut a station's label or shorten the track file's path.
  const auto takeFrame = [&](const QString& name) {
    frame.Commands().UpdateEnabled();
    QCoreApplication::processEvents();
    const QStringList cut = CutStationLabels(store, layout);
    if (!cut.isEmpty()) {
      std::fprintf(stderr, "make_help_pictures: %s would cut the label of %s\n", qPrintable(name),
                   qPrintable(cut.join(", ")));
      return pictures.Refuse(name);
    }
    if (TrackFileField->text() != QString::fromStdString(FieldText(store.TrackFilePath))) {
      std::fprintf(stderr, "make_help_pictures: %s would give the track file as \"%s\"\n", qPrintable(name),
                   qPrintable(TrackFileField->text()));
      return pictures.Refuse(name);
    }
    pictures.Window(name, &frame, QString::fromStdString(FieldText(store.Captions[0], kCaptionChars)));
  };
  // The status bar shows the territory where an installation keeps it, not the tool's temporary folder: the same
  // sources make the same pictures in any build folder.
  SetFieldText(store.TrackFilePath, std::string("/usr/local/corvane3/default.trk"));
  frame.ShowTrackFileName();

  // The main window as the program opens on the demonstration, at full size from Westfield past Ashford, as the
  // first session begins: nothing cleared, no train, the clock not started, and the status bar giving the track
  // file and the performance line of a run not begun.
  frame.resize(1280, 720);
  QCoreApplication::processEvents();
  layout.ScrollToCell(0, 0);
  QCoreApplication::processEvents();
  {
    QStringList wrong;
    if (layout.CurrentView().CellSize() != 16) wrong << "not at full size";
    if (ClockField->text() != "not started") wrong << "the clock reads \"" + ClockField->text() + "\"";
    if (RunStateField->text() != "Stop") wrong << "the run state reads \"" + RunStateField->text() + "\"";
    if (!PerformanceField->text().startsWith("Trains = 0  Miles = 0  /Hr = 0  Stop = 0"))
      wrong << "the performance line reads \"" + PerformanceField->text() + "\"";
    if (store.NextLiveTrainSlot(-1) >= 0) wrong << "a train is there";
    // The cells the window shows whole.
    const layout::Point origin = layout.CurrentView().CellToWindow(0, 0);
    const QRect shown(
        QPoint((15 - origin.X) / 16, (15 - origin.Y) / 16),
        QPoint((layout.viewport()->width() - origin.X) / 16 - 1, (layout.viewport()->height() - origin.Y) / 16 - 1));
    if (!HoldsNamed(store, shown, {"1T01", "2T01", "1T03", "2T03"}, {"X1a", "X1b"})) wrong << "Westfield and Ashford";
    if (wrong.isEmpty()) {
      takeFrame("layout.png");
    } else {
      std::fprintf(stderr, "make_help_pictures: layout.png: %s\n", qPrintable(wrong.join("; ")));
      pictures.Refuse("layout.png");
    }
  }

  // The first start time of the demonstration, then the clock released and two hours run.
  OptionData options = store.GetOptionData();
  demo::AllFunctionsOn(options);
  store.UpdateOptionData(options);
  const StartTime start = store.GetStartTime(0);
  // A weekday, when the start time has one: the demonstration's busy day.
  int day = 1;
  while (day < 6 && start.Days[day] != 1) ++day;
  if (start.Days[day] != 1) day = 0;
  if (!layout.TheRunControl().StartSimulation(day, start.Word1, 0)) {
    std::fprintf(stderr, "make_help_pictures: the demonstration's run did not start\n");
    return 1;
  }
  layout.TheRunControl().CmStart();
  demo::DemoDispatcher dispatcher(store, layout.TheEngine());
  const int32_t until = store.GetSimClock() + 120 * 60;
  bool route = false, clickedAhead = false;
  for (int tick = 0; tick < 20000 && store.GetSimClock() < until; ++tick) {
    layout.TheEngine().Tick();
    dispatcher.ClearForWaitingTrains();
    // Freight 301, the first train, as the first session has it: entered at W2, the dispatcher clears 2T01R, 2T02R
    // and 2T03R ahead of it by clicking them; the picture shows it moving east on track 2 into the green route.
    const int slot = route ? -1 : TrainOnTerritory(store, "301");
    if (slot < 0) continue;
    const TrainStatus train = store.GetTrainStatus(slot);
    const std::string head = FieldText(store.BlockDataRef(train.HeadBlock).Name);
    if (!clickedAhead && head == "2T01") {
      for (const char* name : {"2T01R", "2T02R", "2T03R"}) {
        const int signal = NamedIndex(store, name, false);
        if (signal < 0 || store.GetSignalStatus(signal).Aspect != aspect::kStop) continue;
        const SignalData& data = store.SignalDataRef(signal);
        ClickCell(layout, data.CellX, data.CellY);
      }
      clickedAhead = true;
    }
    if (!clickedAhead || train.Speed <= 0 || train.HeadDirection != 1) continue;
    // The blocks of the route the clicks cleared, still ahead of the train, and the train's own.
    std::vector<int> cleared, trainBlocks{train.HeadBlock};
    if (train.RearBlock >= 0 && train.RearBlock != train.HeadBlock) trainBlocks.push_back(train.RearBlock);
    for (const char* name : {"2T02", "2T03", "2T04"}) {
      const int index = NamedIndex(store, name, false, true);
      if (index >= 0 && store.GetBlockStatus(index).Occupancy == occupancy::kClearedRight) cleared.push_back(index);
    }
    if (cleared.size() < 2) continue;
    const BlockData& first = store.BlockDataRef(trainBlocks.back());
    const BlockData& last = store.BlockDataRef(cleared.back());
    const int middle = (first.LeftCellX + last.RightCellX) / 2;
    const int columns = std::max(40, last.RightCellX - first.LeftCellX + 8);
    const QRect cells = CloseCells(middle, last.LeftCellY - 2, columns, 10);
    const QImage image = CloseView(app, middle, last.LeftCellY - 2, columns, 10);
    if (BlockCellsShow(store, image, cells, cleared, art::kBrightGreen) &&
        BlockCellsShow(store, image, cells, trainBlocks, art::kRed)) {
      pictures.Save("route.png", image);
      route = true;
    }
  }
  if (!route) pictures.Refuse("route.png");
  // Stopped by the control bar's Stop, as a user holds the clock while looking round.
  layout.TheRunControl().StopSimulation();
  QCoreApplication::processEvents();
  layout.RepaintLayout();
  QCoreApplication::processEvents();

  const int block = RunningTrainBlock(store, layout.PaintState().ExtentX / 2);
  if (block >= 0) {
    frame.resize(1000, 560);
    QCoreApplication::processEvents();
    // A part at full size, where the names can be read: Ashford's platforms, S1, the siding, S2 and the junction,
    // with View > Display Block Name checked as the first session has it.
    frame.Commands().Dispatch(res::CM_BLOCK_NAME);
    const QRect ashford = CloseCells(54, 20, 50, 19);
    if (HoldsNamed(store, ashford, {"1T03", "2T03", "AS", "BR2"}, {"S1", "S2", "J1"}) &&
        layout.PaintState().ShowBlockName != 0) {
      pictures.Save("ashford.png", CloseView(app, 54, 20, 50, 19));
    } else {
      pictures.Refuse("ashford.png");
    }
    frame.Commands().Dispatch(res::CM_BLOCK_NAME);
  } else {
    std::fprintf(stderr, "make_help_pictures: no train ran\n");
    return 1;
  }

  const auto run = [&frame](int command) { frame.Commands().Dispatch(command); };
  const auto take = [&](const QString& name, int command, QPointer<QWidget>& window) {
    run(command);
    pictures.Window(name, window.data());
    if (window) window->close();
    QCoreApplication::processEvents();
  };
  run(res::CM_ALERT_WINDOW);
  pictures.Window("alert-window.png", TheAlertWindow.data(), res::kAlertWindowTitle);
  if (TheAlertWindow) TheAlertWindow->close();
  const auto takeList = [&](const QString& name, int command, QPointer<QWidget>& window) {
    run(command);
    pictures.List(name, window.data());
    if (window) window->close();
    QCoreApplication::processEvents();
  };
  takeList("active-train-list.png", res::CM_ACTIVE_TRAINS, TheDataWindows.ActiveTrains);
  takeList("train-data.png", res::CM_TRAIN_SCHEDULE, TheDataWindows.TrainData);
  takeList("block-permits.png", res::CM_BLOCK_PERMITS, TheDataWindows.BlockPermits);
  takeList("slow-orders.png", res::CM_SLOW_ORDERS, TheDataWindows.SlowOrders);
  take("performance.png", res::CM_PERFORMANCE, TheDataWindows.Performance);
  take("train-graph.png", res::CM_TRAIN_GRAPH, TheDataWindows.TrainGraph);

  const int train = FirstLiveTrain(store);
  const int schedule = train >= 0 ? store.GetTrainStatus(train).TrainIndex : 0;
  {
    // Read-only, as a running train's Properties open it, with that command's caption.
    const TrainData data = store.GetTrainData(schedule >= 0 ? schedule : 0);
    const QString caption = QString("View Train \"%1 %2\"").arg(FieldQText(data.TrainId), FieldQText(data.Description));
    TTrainSheet sheet(&frame, store, caption, schedule >= 0 ? schedule : 0, 0, true);
    pictures.Window("train-sheet.png", &sheet, "View Train \"");
  }
  {
    TFindDialog find(&frame, store, find::Kind::SignalName);
    if (find.windowTitle() == "Find Signal By Name" && find.List()->topLevelItemCount() > 0) {
      pictures.Window("find-dialog.png", &find, "Find Signal By Name");
    } else {
      pictures.Refuse("find-dialog.png");
    }
  }
  {
    // The first entrance that still has trains to come, and the first platform with trains to stop.
    const auto firstWithRows = [](auto make) {
      for (int location = 0; location < 64; ++location) {
        QWidget* list = make(location);
        list->show();  // a list fills as it is shown
        QCoreApplication::processEvents();
        auto* view = list->findChild<QAbstractItemView*>();
        if (view && view->model() && view->model()->rowCount() > 0) return list;
        delete list;
      }
      return static_cast<QWidget*>(nullptr);
    };
    QWidget* arrivals = firstWithRows([&](int at) { return new TTArrival(store, at, &frame); });
    pictures.List("arrivals.png", arrivals);
    delete arrivals;
    QWidget* platforms = firstWithRows([&](int at) { return new TTPlatform(store, at, &frame); });
    pictures.List("platforms.png", platforms);
    delete platforms;
  }

  // The morning runs on, the yard's train let in as it asks, until the track foreman asks for the siding a
  // minute before 10:00. On the way: two trains of two types passing, and a route cleared over a crossover with
  // a train entering it.
  layout.TheRunControl().CmStart();
  {
    bool colours = false, crossover = false;
    TPermitRequestDialog* request = nullptr;
    const int x3a = NamedIndex(store, "X3a", true), x3b = NamedIndex(store, "X3b", true);
    for (int tick = 0; tick < 40000 && !request && store.GetSimTimeOfDay() < 10 * 3600 + 1800; ++tick) {
      layout.TheEngine().Tick();
      dispatcher.ClearForWaitingTrains();
      for (int slot = store.NextLiveTrainSlot(-1); slot >= 0; slot = store.NextLiveTrainSlot(slot)) {
        if (TTrainEntryDialog* entry = app.Dialogs()->TrainEntries().Window(slot)) {
          if (auto* ok = FindControl<QPushButton>(entry, res::IDC_ENTRY_AUTHORIZED)) ok->click();
        }
      }
      for (int slot = 0; slot < kMaxPermitStatus && !request; ++slot)
        request = app.Dialogs()->PermitRequests().Window(slot);
      if (!colours) {
        const QPoint pair = TrainsOfTwoTypes(store, 44);
        if (pair.x() >= 0) {
          pictures.Save("train-colours.png", CloseView(app, pair.x(), pair.y(), 44, 8));
          colours = true;
        }
      }
      if (!crossover && x3a >= 0 && x3b >= 0 && store.GetSwitchStatus(x3a).Position == 1 &&
          store.GetSwitchStatus(x3b).Position == 1) {
        // A train within a few cells of the crossover, its route over it cleared (green).
        const SwitchData& a = store.SwitchDataRef(x3a);
        const QRect cells = CloseCells(a.CellX - 6, a.CellY, 48, 14);
        bool near = false;
        for (int slot = store.NextLiveTrainSlot(-1); slot >= 0 && !near; slot = store.NextLiveTrainSlot(slot)) {
          const TrainStatus train = store.GetTrainStatus(slot);
          if (!demo::OnTerritory(train)) continue;
          const BlockData& head = store.BlockDataRef(train.HeadBlock);
          near = std::abs((head.LeftCellX + head.RightCellX) / 2 - a.CellX) < 22 &&
                 cells.contains(head.LeftCellX, head.LeftCellY);
        }
        const QImage image = CloseView(app, a.CellX - 6, a.CellY, 48, 14);
        bool green = false;
        const SwitchData& b = store.SwitchDataRef(x3b);
        for (const SwitchData* end : {&a, &b}) {
          const QRect pixels((end->CellX - cells.left()) * 16, (end->CellY - cells.top()) * 16, 16, 16);
          for (int y = pixels.top(); y <= pixels.bottom() && !green; ++y)
            for (int x = pixels.left(); x <= pixels.right() && !green; ++x)
              green = image.rect().contains(x, y) && image.pixel(x, y) == art::kBrightGreen;
        }
        if (near && green) {
          pictures.Save("crossover-route.png", image);
          crossover = true;
        }
      }
    }
    layout.TheRunControl().StopSimulation();
    QCoreApplication::processEvents();
    if (!colours) pictures.Refuse("train-colours.png");
    if (!crossover) pictures.Refuse("crossover-route.png");
    // The foreman's request, and the active permit list it shows in.
    if (request) {
      request->show();
      pictures.Window("permit-request.png", request, "Permit (Track & Time) Request");
      run(res::CM_ACTIVE_PERMITS);
      pictures.List("active-block-permits.png", TheDataWindows.ActivePermits.data());
      if (TheDataWindows.ActivePermits) TheDataWindows.ActivePermits->close();
      QCoreApplication::processEvents();
    } else {
      std::fprintf(stderr, "make_help_pictures: no permit was asked for\n");
      pictures.Refuse("permit-request.png");
    }
  }

  // A route stacked right ahead of a running train, the clock stopped: shown yellow, the train red behind it, until
  // the program clears it. Main blocks are named <track>T<number>, numbered eastward; a signal takes its block's
  // name and end (2T01R: the right end of 2T01), and a stacked route runs to the next signal only.
  {
    bool stacked = false;
    for (int s = store.NextLiveTrainSlot(-1); s >= 0; s = store.NextLiveTrainSlot(s)) {
      const TrainStatus train = store.GetTrainStatus(s);
      if (!demo::OnTerritory(train) || train.Speed <= 0) continue;
      const std::string name = FieldText(store.BlockDataRef(train.HeadBlock).Name);
      if (name.size() != 4 || name[1] != 'T' || !std::isdigit(name[2]) || !std::isdigit(name[3])) continue;
      const bool east = train.HeadDirection == 1;
      const int step = east ? 1 : -1, number = std::stoi(name.substr(2));
      const auto named = [&](int n, const char* end) {
        char text[8];
        std::snprintf(text, sizeof text, "%cT%02d%s", name[0], n, end);
        return std::string(text);
      };
      const int ahead = NamedIndex(store, named(number + step, "").c_str(), false, true);
      if (ahead < 0 || store.GetBlockStatus(ahead).Occupancy != occupancy::kFree) continue;
      const int entrance = NamedIndex(store, named(number, east ? "R" : "L").c_str(), false);
      const int exit = NamedIndex(store, named(number + step, east ? "R" : "L").c_str(), false);
      if (entrance < 0 || exit < 0 || layout.TheEngine().AddStackCommand(entrance, exit) != 1) continue;
      layout.RepaintLayout();
      // The train and the stacked route in one picture, with a block's room either side.
      const BlockData& head = store.BlockDataRef(train.HeadBlock);
      const BlockData& route = store.BlockDataRef(ahead);
      const int from = std::min(+head.LeftCellX, +route.LeftCellX), to = std::max(+head.RightCellX, +route.RightCellX);
      const int columns = std::min(64, to - from + 16);
      const QRect cells = CloseCells((from + to) / 2, head.LeftCellY, columns, 8);
      const QImage image = CloseView(app, (from + to) / 2, head.LeftCellY, columns, 8);
      if (BlockCellsShow(store, image, cells, {ahead}, art::kYellow) &&
          BlockCellsShow(store, image, cells, {train.HeadBlock}, art::kRed)) {
        pictures.Save("signal-stack.png", image);
        stacked = true;
      }
      break;  // one stacked route: the pictures after it show no other
    }
    if (!stacked) pictures.Refuse("signal-stack.png");
  }

  // The main window in CTC control mode, where the field-side program drives the territory.
  frame.resize(1280, 640);
  QCoreApplication::processEvents();
  run(res::CM_MODE_CTC);
  // One tick of the window's timer: the clock turns to the computer's time, as a user sees it at once.
  layout.EvTimer(res::TIMER_TICK);
  QCoreApplication::processEvents();
  layout.RepaintLayout();
  takeFrame("ctc-mode.png");

  // Hollin beside it, on the simulator's CTC folder, as the pages set the two up: the dispatcher's requests go
  // out on the simulator's tick, and the picture shows Hollin's screen once it has read and answered them.
  const QString ctcFolder = QString::fromStdString(FieldText(store.GetOptionData().CTCFolder));
  QTemporaryDir hollinFolder;
  {
    TOrderApp hollin((hollinFolder.path() + "/").toStdString());
    // Hollin's screen shows its own clock: held at the simulator's held moment, as UTC.
    hollin.Data().SetClock([] {
      const std::time_t now = WallClockNow();
      std::tm held{};
      gmtime_r(&now, &held);
      return held;
    });
    hollin.InitMainWindow();
    THollinWindow& window = *hollin.MainWindow();
    // The first tick opens the folder set-up: answered with the simulator's CTC folder and a one-second interval.
    QTimer::singleShot(0, &window, [&window, ctcFolder] {
      auto* dialog = window.findChild<TFileFolder*>();
      if (!dialog) return;
      if (auto* field = dialog->findChild<QLineEdit*>(QString::number(hollin_ids::kFolderEdit))) {
        field->setText(ctcFolder);
      }
      if (auto* ok = dialog->findChild<QPushButton*>(QString::number(hollin_ids::kIdOk))) ok->click();
    });
    window.Tick(0);
    // The dispatcher throws S2 and clears the route at 2T01R; the simulator's tick writes the requests.
    for (const char* name : {"S2"}) {
      for (int index = 0; index < kMaxSwitches; ++index) {
        const SwitchData& data = store.SwitchDataRef(index);
        if (data.InUse != 0 && FieldText(data.Name) == name) ClickCell(layout, data.CellX, data.CellY);
      }
    }
    for (const char* name : {"2T01R"}) {
      for (int index = 0; index < kMaxSignals; ++index) {
        const SignalData& data = store.SignalDataRef(index);
        if (data.InUse != 0 && FieldText(data.Name) == name) ClickCell(layout, data.CellX, data.CellY);
      }
    }
    layout.TheEngine().Tick();
    window.Tick(0);
    if (window.ScreenLines().size() < 4) {
      std::fprintf(stderr, "make_help_pictures: hollin read no requests: %s\n",
                   qPrintable(window.ScreenLines().join(" / ")));
      pictures.Refuse("hollin.png");
    } else {
      window.resize(760, 260);
      pictures.Window("hollin.png", &window, "File Testing Program");
    }
  }
  if (pictures.Failed()) return 1;
  return pictures.MarkChanged() ? 0 : 1;
}
