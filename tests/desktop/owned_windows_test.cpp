// The windows the main frame opens as their owner, under a real window manager on a virtual display: each
// stays above its owner when the dispatcher clicks the layout, is minimised and restored with it, and can
// still be moved and sized on its own. Hollin's windows keep to its main window the same way. And the
// dialogs by keyboard, as the X server delivers the keys: what is typed at once into a dialog is stored,
// and the train sheet's page keys turn its pages from a drop list without changing it. And the External I/O
// peer under the restart's question, asked and answered by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "dialogs/dialog_kit.h"
#include "hollin/core/hollin_data.h"
#include "hollin/file_folder_dialog.h"
#include "hollin/hollin_window.h"
#include "hollin/send_file_dialog.h"
#include "interface/xfer_msg.h"
#include "lists/list_frame.h"
#include "platform/command_registry.h"
#include "platform/controls.h"
#include "platform/help.h"
#include "platform/help_window.h"
#include "platform/owned_window.h"
#include "platform/property_sheet.h"
#include "resources/resource_ids.h"
#include "resources/train_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/find_dialogs.h"
#include "shell/globals.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/settings_files.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/desktop/x_desktop.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/peer_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tests/support/test_store.h"
#include "tools/territory/demo_territory.h"

namespace {

XDesktop* Desktop = nullptr;

// Counts the presses that reach a widget.
class PressCounter : public QObject {
 public:
  int Presses = 0;
  int KeyPresses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++Presses;
    if (event->type() == QEvent::KeyPress) ++KeyPresses;
    return false;
  }
};

struct Owned {
  QString Kind;
  QPointer<QWidget> Window;
};

class OwnedWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Desktop && Desktop->Started()) << (Desktop ? Desktop->Problem() : ""); }

  // The program started in `folder`, its start-up load (of no file) done, on the demonstration territory
  // with its run set up and not started.
  static std::unique_ptr<TCorvane3App> StartOnTheDemonstration(const ShortTempDir& folder,
                                                               FakeMessageService& messages) {
    return StartOnTheDemonstration(folder, &messages);
  }
  // `messages` null: the program's own boxes.
  static std::unique_ptr<TCorvane3App> StartOnTheDemonstration(const ShortTempDir& folder, MessageService* messages) {
    auto app = std::make_unique<TCorvane3App>(QStringList{folder.filePath("corvane3")}, messages);
    app->InitMainWindow();
    TheStore = &app->Store();
    QCoreApplication::processEvents();
    territory::BuildDemonstrationTerritory(app->Store());
    app->Store().InitSimulationStatus();
    app->Store().Run.Loading = 0;
    return app;
  }

  // The same, its main window shown at a place of its own and active.
  static std::unique_ptr<TCorvane3App> StartShownOnTheDemonstration(const ShortTempDir& folder,
                                                                    FakeMessageService& messages) {
    auto app = StartOnTheDemonstration(folder, messages);
    TheMainFrame->setGeometry(40, 60, 1100, 800);
    app->ShowFrame();
    EXPECT_TRUE(WaitFor([] { return TheMainFrame->isActiveWindow(); }));
    return app;
  }

  // The same, its main window shown maximised, as on a first start, its layout below the bars.
  static std::unique_ptr<TCorvane3App> StartMaximisedOnTheDemonstration(const ShortTempDir& folder,
                                                                        FakeMessageService& messages) {
    auto app = StartOnTheDemonstration(folder, messages);
    app->ShowFrame();
    EXPECT_TRUE(
        WaitFor([] { return Desktop->State(TheMainFrame->winId()) == "Normal" && TheMainFrame->isMaximized(); }));
    EXPECT_TRUE(WaitFor([] { return TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y() > 0; }));
    return app;
  }

  // Opens each list by its main-menu command; with `oneByOne` each is framed by the window manager before the
  // next opens, as a user opens them, else all are waited for at the end.
  static void OpenLists(const std::vector<std::pair<int, QPointer<QWidget>*>>& lists, std::vector<Owned>& windows,
                        bool oneByOne) {
    for (const auto& [command, slot] : lists) {
      ASSERT_TRUE(TheMainFrame->Commands().Dispatch(command)) << command;
      ASSERT_TRUE(*slot) << command;
      windows.push_back({(*slot)->windowTitle(), *slot});
      if (!oneByOne) continue;
      ASSERT_NO_FATAL_FAILURE(ExpectMapped(windows, TheMainFrame->winId()));
      QPointer<QWidget>* const framed = slot;  // clang takes no structured binding into a lambda
      ASSERT_TRUE(WaitFor([framed] { return (*framed)->geometry().top() > (*framed)->frameGeometry().top(); }));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMapped(windows, TheMainFrame->winId()));
  }

  // Every window is up once the window manager has taken it (and shows it).
  static void ExpectMapped(const std::vector<Owned>& windows, unsigned long owner) {
    ASSERT_TRUE(WaitFor([&] {
      if (Desktop->State(owner) != "Normal") return false;
      return std::all_of(windows.begin(), windows.end(),
                         [](const Owned& w) { return w.Window && Desktop->State(w.Window->winId()) == "Normal"; });
    })) << "the windows are shown";
  }

  // A click on the owner at `at` reaches it through the window manager; then no owned window lies below it.
  static void ExpectAboveAfterAClick(const std::vector<Owned>& windows, QWidget* owner, QWidget* clicked, QPoint at) {
    // Clicked only once the owner shows (a restored window's frame shows after its state says so).
    ASSERT_TRUE(WaitFor([&] { return Desktop->Viewable(owner->winId()) && owner->windowHandle()->isExposed(); }))
        << "the owner shows";
    PressCounter presses;
    clicked->installEventFilter(&presses);
    const QPoint inOwner = clicked->mapTo(owner, at);
    // Now and then the window manager keeps the first click after a restore to itself: the user clicks again.
    bool pressed = false;
    for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
      Desktop->Click(owner->winId(), inOwner.x(), inOwner.y());
      pressed = WaitFor([&] { return presses.Presses > 0; }, std::chrono::seconds(4));
    }
    clicked->removeEventFilter(&presses);
    ASSERT_TRUE(pressed) << "the click reached the window";
    // The window manager restacks before it passes the click on.
    const std::vector<unsigned long> stacking = Desktop->Stacking();
    const auto place = [&](unsigned long id) {
      return std::find(stacking.begin(), stacking.end(), id) - stacking.begin();
    };
    ASSERT_LT(place(owner->winId()), std::ssize(stacking)) << "the owner is listed";
    for (const Owned& w : windows) {
      ASSERT_TRUE(w.Window) << w.Kind.toStdString();
      EXPECT_GT(place(w.Window->winId()), place(owner->winId())) << w.Kind.toStdString() << " stays above its owner";
    }
  }

  // Each owned window is its owner's transient, and a window the window manager lets the user move and size.
  static void ExpectOwnWindows(const std::vector<Owned>& windows, unsigned long owner) {
    for (const Owned& w : windows) {
      SCOPED_TRACE(w.Kind.toStdString());
      EXPECT_EQ(Desktop->TransientFor(w.Window->winId()), owner);
      const QStringList actions = Desktop->AllowedActions(w.Window->winId());
      for (const char* action : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_CLOSE"})
        EXPECT_TRUE(actions.contains(action)) << action << " in " << actions.join(" ").toStdString();
    }
  }

  // Minimising the owner takes every owned window with it; restoring it brings them back.
  static void ExpectMinimisedWithTheOwner(const std::vector<Owned>& windows, unsigned long owner) {
    const auto all = [&](const std::string& state) {
      return std::all_of(windows.begin(), windows.end(),
                         [&](const Owned& w) { return Desktop->State(w.Window->winId()) == state; });
    };
    Desktop->Minimise(owner);
    EXPECT_TRUE(WaitFor([&] { return Desktop->State(owner) == "Iconic" && all("Iconic"); }))
        << "minimised with the owner";
    Desktop->Activate(owner);
    EXPECT_TRUE(WaitFor([&] { return Desktop->State(owner) == "Normal" && all("Normal") && Desktop->Viewable(owner); }))
        << "restored with the owner";
    for (const Owned& w : windows) EXPECT_TRUE(w.Window->isVisible()) << w.Kind.toStdString();
  }
};

TEST_F(OwnedWindowsTest, EveryWindowTheMainFrameOpensStaysAboveItWhileTheLayoutIsClicked) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  store.Run.RunStarted = 1;  // the train graph opens on a run begun
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();

  // Each kind of window, opened as the menu and the layout open them.
  const std::pair<int, const char*> commands[] = {
      {res::CM_TRAIN_SCHEDULE, "train data"},
      {res::CM_TRAIN_TYPES, "train types"},
      {res::CM_SLOW_ORDERS, "slow orders"},
      {res::CM_BLOCK_PERMITS, "block permits"},
      {res::CM_ENTRANCE_EXIT, "entrance/exit locations"},
      {res::CM_START_TIME, "start times"},
      {res::CM_OS_POINTS, "OS points"},
      {res::CM_WAYSIDE_DETECTORS, "wayside detectors"},
      {res::CM_ACTIVE_TRAINS, "active train list"},
      {res::CM_ACTIVE_PERMITS, "active block permits"},
      {res::CM_ACTIVE_SLOW_ORDERS, "active slow orders"},
      {res::CM_PERFORMANCE, "performance"},
      {res::CM_TRAIN_GRAPH, "train graph"},
      {res::CM_ALERT_WINDOW, "alert window"},
  };
  const QWidgetList shown = QApplication::topLevelWidgets();
  std::vector<QWidget*> before(shown.begin(), shown.end());
  std::vector<Owned> windows;
  const auto take = [&](const QString& kind) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && std::find(before.begin(), before.end(), widget) == before.end()) {
        windows.push_back({kind, widget});
        before.push_back(widget);
        return;
      }
    }
    ADD_FAILURE() << kind.toStdString() << " did not open";
  };
  for (const auto& [id, kind] : commands) {
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(id)) << kind;
    take(kind);
  }
  ASSERT_TRUE(OpenArrivalList(store, 0, TheMainFrame));
  take("arrival list");
  int platform = 0;
  while (platform < kMaxPlatforms && store.GetPlatformData(platform).InUse == 0) ++platform;
  ASSERT_TRUE(OpenPlatformList(store, platform, TheMainFrame));
  take("platform list");
  ASSERT_TRUE(OpenTrainOSReport(store, 0, TheMainFrame));
  take("train OS report");
  ASSERT_TRUE(OpenCTCActiveTrainList(store, TheMainFrame));
  take("CTC active train list");
  EXPECT_TRUE(messages.Calls.empty());

  // Out of the way of the layout's left part, where the click goes.
  for (size_t i = 0; i < windows.size(); ++i)
    windows[i].Window->setGeometry(1200 + 40 * static_cast<int>(i % 10), 80 + 50 * static_cast<int>(i), 600, 300);
  const unsigned long owner = TheMainFrame->winId();
  ASSERT_NO_FATAL_FAILURE(ExpectMapped(windows, owner));
  ExpectOwnWindows(windows, owner);

  QWidget* layout = TheLayoutWindow->viewport();
  ASSERT_NO_FATAL_FAILURE(ExpectAboveAfterAClick(windows, TheMainFrame, layout, QPoint(100, 150)));
  ASSERT_NO_FATAL_FAILURE(ExpectAboveAfterAClick(windows, TheMainFrame, layout, QPoint(300, 400)));
  ExpectMinimisedWithTheOwner(windows, owner);
  ASSERT_NO_FATAL_FAILURE(ExpectAboveAfterAClick(windows, TheMainFrame, layout, QPoint(200, 250)));

  // Set aside so that the layout shows (Find Train, Go to Alert), a window goes alone: the main frame stays.
  QWidget* alert = TheAlertWindow.data();
  ASSERT_NE(alert, nullptr);
  const unsigned long alertId = alert->winId();
  SetAsideOwnedWindow(alert);
  EXPECT_TRUE(WaitFor([&] { return Desktop->State(alertId) != "Normal"; })) << "the alert window goes";
  EXPECT_EQ(Desktop->State(owner), "Normal");
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_ALERT_WINDOW));
  EXPECT_TRUE(WaitFor([&] { return Desktop->State(alertId) == "Normal"; })) << "and its command brings it back";

  QPointer<QWidget> list = windows.front().Window;
  Desktop->Tool("xdotool", {"windowsize", QString::number(list->winId()), "900", "480"});
  ASSERT_TRUE(WaitFor([&] { return list->size() == QSize(900, 480); })) << "sized by the window manager";
  const QRect placed = list->geometry();
  const int index = dynamic_cast<TListFrame*>(list.data())->Spec().WindowIndex;
  list->close();
  ASSERT_TRUE(WaitFor([&] { return list.isNull(); })) << "closed";
  const WindowSize saved = store.GetWindowSize(index);
  EXPECT_EQ(QRect(QPoint(saved.Left, saved.Top), QPoint(saved.Right - 1, saved.Bottom - 1)), placed);

  app.reset();
}

// Where the X server has a window (its top left corner inside the frame), as a user sees it.
QPoint OnTheScreen(const QWidget* window) {
  const QString info = Desktop->Tool("xwininfo", {"-id", QString::number(window->winId())});
  const auto value = [&](const char* name) {
    const int at = info.indexOf(name);
    return at < 0 ? -1 : info.mid(at + static_cast<int>(std::strlen(name))).section('\n', 0, 0).trimmed().toInt();
  };
  return {value("Absolute upper-left X:"), value("Absolute upper-left Y:")};
}

// Moves a window as the user drags it, through the window manager, and waits until it stands there.
void MoveByWindowManager(QWidget* window, QPoint to) {
  const QPoint before = OnTheScreen(window);
  Desktop->Tool("xdotool",
                {"windowmove", QString::number(window->winId()), QString::number(to.x()), QString::number(to.y())});
  // The window manager moves the frame there; the window itself lies inside its frame, a border and a title
  // bar further.
  ASSERT_TRUE(WaitFor([&] { return (window->geometry().topLeft() - to).manhattanLength() <= 40; }))
      << "moved to " << to.x() << "," << to.y() << ", stands at " << window->pos().x() << "," << window->pos().y();
  // The place before may lie near enough to pass for the one asked for: the move is done once the server shows
  // the window elsewhere (unless it was asked to stay) and the program has heard where.
  WaitFor([&] { return OnTheScreen(window) != before; }, std::chrono::seconds(3));
  ASSERT_TRUE(WaitFor([&] { return window->geometry().topLeft() == OnTheScreen(window); }))
      << "the program sees the window at " << window->geometry().x() << "," << window->geometry().y();
}

// Shows a window set aside again through its command and waits until the window manager has mapped it.
void ShowAgain(int command, QWidget* window) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(command));
  ASSERT_TRUE(WaitFor([&] {
    return Desktop->State(window->winId()) == "Normal" && Desktop->Viewable(window->winId());
  })) << "shown again";
}

// A window the user placed and that was set aside (Go to Alert, Find Train) comes back where it was; a new
// one opens clear of the layout's middle; and after every Find command nothing the main frame owns lies over
// the found cell, which the message line then describes.
TEST_F(OwnedWindowsTest, WindowsSetAsideComeBackInPlaceAndNoneCoversWhatFindShows) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  TheLayoutWindow->ComputeLayoutExtent();
  // A train standing in a block, for Find a Train to find.
  int block = 0;
  while (block < kMaxBlocks && (store.GetBlockData(block).InUse == 0 || store.GetBlockData(block).PassThrough == 1))
    ++block;
  ASSERT_LT(block, kMaxBlocks);
  TrainStatus train = store.GetTrainStatus(0);
  train.InUse = 1;
  train.State = TrainState::Stopped;
  train.Reason = StopReason::WaitSignal;
  train.HeadBlock = train.RearBlock = static_cast<int16_t>(block);
  train.MergeNext = -1;
  SetFieldText(train.TrainId, "X1");
  store.UpdateTrainStatus(0, train, 1);
  BlockStatus occupied = store.GetBlockStatus(block);
  occupied.Trains[0] = 0;
  store.UpdateBlockStatus(block, occupied);
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([&] { return Desktop->State(TheMainFrame->winId()) == "Normal"; }));

  QWidget* layout = TheLayoutWindow->viewport();
  const auto middle = [layout] { return layout->mapToGlobal(layout->rect().center()); };
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_ALERT_WINDOW));
  QPointer<QWidget> alert = TheAlertWindow.data();
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_ACTIVE_TRAINS));
  QPointer<QWidget> trains = TheDataWindows.ActiveTrains.data();
  ASSERT_TRUE(alert && trains);
  const std::vector<Owned> windows{{"alert window", alert}, {"active train list", trains}};
  ASSERT_NO_FATAL_FAILURE(ExpectMapped(windows, TheMainFrame->winId()));
  for (const Owned& w : windows)
    EXPECT_FALSE(w.Window->frameGeometry().contains(middle())) << w.Kind.toStdString() << " opens clear of the middle";

  // Placed by the user, set aside, shown again by its command: in its place.
  const std::pair<QPointer<QWidget>, int> commands[] = {{alert, res::CM_ALERT_WINDOW}, {trains, res::CM_ACTIVE_TRAINS}};
  QPoint place(700, 420);
  for (const auto& entry : commands) {
    // Named apart, not bound: a lambda below takes the window, and clang 14 captures no structured binding.
    const QPointer<QWidget>& window = entry.first;
    const int command = entry.second;
    SCOPED_TRACE(window->windowTitle().toStdString());
    ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(window, place));
    const QRect placed = window->geometry();
    SetAsideOwnedWindow(window);
    ASSERT_TRUE(WaitFor([&] { return Desktop->State(window->winId()) != "Normal"; })) << "set aside";
    ASSERT_NO_FATAL_FAILURE(ShowAgain(command, window));
    EXPECT_TRUE(WaitFor([&] { return window->geometry() == placed; }, std::chrono::seconds(5)))
        << "back at " << window->geometry().x() << "," << window->geometry().y() << ", left at " << placed.x() << ","
        << placed.y();
    place += QPoint(-200, 60);
  }

  // Both laid over the layout's middle, where a Find puts what it finds.
  for (const auto& [window, command] : commands) {
    const QPoint over = middle() - QPoint(window->width() / 2, window->height() / 2);
    ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(window, over));
  }
  const int finds[] = {res::CM_FIND_AREA,         res::CM_FIND_ENTRANCE_EXIT, res::CM_FIND_TRACK,
                       res::CM_FIND_TRAIN,        res::CM_FIND_BLOCK_NUMBER,  res::CM_FIND_DIAMOND_NUMBER,
                       res::CM_FIND_SIGNAL_NAME,  res::CM_FIND_SIGNAL_NUMBER, res::CM_FIND_SWITCH_NAME,
                       res::CM_FIND_SWITCH_NUMBER};
  for (const int find : finds) {
    SCOPED_TRACE(find);
    for (const auto& [window, command] : commands) ASSERT_NO_FATAL_FAILURE(ShowAgain(command, window));
    TheLayoutWindow->DescribedDevice = -1;
    // The train on the layout, else the middle line.
    const QString wanted = find == res::CM_FIND_TRAIN ? "X1" : "";
    bool picked = false;
    OnModal<TFindDialog>([&picked, wanted](TFindDialog* dialog) {
      QTreeWidget* list = dialog->List();
      if (list->topLevelItemCount() == 0) return dialog->reject();
      QTreeWidgetItem* line = list->topLevelItem(list->topLevelItemCount() / 2);
      for (int i = 0; i < list->topLevelItemCount() && !wanted.isEmpty(); ++i)
        if (list->topLevelItem(i)->text(0) == wanted) line = list->topLevelItem(i);
      picked = true;
      list->setCurrentItem(line);  // a click ends the dialog
    });
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(find));
    ASSERT_TRUE(picked) << "a line to pick";
    EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.back().Text;
    // The pointer stands on the found cell; the window the X server finds there is the main frame's.
    const QPoint found = QCursor::pos();
    EXPECT_TRUE(WaitFor([&] { return QApplication::topLevelAt(found) == TheMainFrame; }))
        << "under "
        << (QApplication::topLevelAt(found) ? QApplication::topLevelAt(found)->windowTitle().toStdString()
                                            : std::string("nothing"));
    for (const auto& [window, command] : commands) {
      if (Desktop->Viewable(window->winId())) {
        EXPECT_FALSE(window->frameGeometry().contains(found)) << window->windowTitle().toStdString();
      }
    }
    EXPECT_TRUE(WaitFor([] { return TheLayoutWindow->DescribedDevice != -1; })) << "the found device is described";
  }
  app.reset();
}

TEST_F(OwnedWindowsTest, HollinsDialogsStayAboveItsMainWindow) {
  ShortTempDir folder;
  THollinData data(folder.path().toStdString() + "/");
  THollinWindow window(data, "File Test Program");
  // Its first tick would open the folder set-up and wait on it: here both dialogs open without waiting.
  if (QTimer* tick = window.Timers().Timer(0)) tick->stop();
  window.setGeometry(40, 60, 900, 600);
  window.show();
  // Its two dialogs, shown as their commands show them but without waiting on them.
  auto* folders = new TFileFolder(data, &window);
  auto* sending = new TSendFile(data, &window);
  folders->move(1100, 80);
  sending->move(1100, 500);
  folders->show();
  sending->show();
  const std::vector<Owned> windows{{"folder set-up", folders}, {"send file", sending}};
  const unsigned long owner = window.winId();
  ASSERT_NO_FATAL_FAILURE(ExpectMapped(windows, owner));
  ExpectOwnWindows(windows, owner);
  ASSERT_NO_FATAL_FAILURE(ExpectAboveAfterAClick(windows, &window, window.centralWidget(), QPoint(60, 60)));
  ExpectMinimisedWithTheOwner(windows, owner);
  delete folders;
  delete sending;
}

// Runs `act` once the next modal dialog is the active window; the dialog stays open.
void OnActiveModal(std::function<void(QDialog*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isActiveWindow()) return;
    poll->stop();
    poll->deleteLater();
    act(dialog);
  });
  poll->start(10);
}

// Runs `act` on the next modal dialog once the window manager has made it the active window, then closes it.
void WhenActiveModal(std::function<void(QDialog*)> act) {
  OnActiveModal([act](QDialog* dialog) {
    act(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

// Help asked from a modal dialog by its Help button is kept with the dialog: the window manager has it as the
// dialog's transient, and it stays above the dialog when the dialog is clicked; the dialog waits while the help is
// open, Escape closes the help, and the dialog takes its clicks and keys again once the help is closed. Asked from the
// main window afterwards the help is a window of its own again.
TEST_F(OwnedWindowsTest, HelpAskedFromADialogStaysAboveItUntilClosed) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  SetHelpFolder(CORVANE_PROGRAMS_DIR);
  app->Store().HelpAvailable = 1;
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([] { return TheMainFrame->isActiveWindow(); }));

  bool checked = false;
  OnActiveModal([&](QDialog* dialog) {
    const auto done = qScopeGuard([dialog] { dialog->reject(); });
    QPushButton* help = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text().remove('&') == "Help") help = button;
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(help && field);
    const QPoint at = help->mapTo(dialog, help->rect().center());
    Desktop->Click(dialog->winId(), at.x(), at.y());
    ASSERT_TRUE(WaitFor([] { return THelpWindow::Current() && Desktop->Viewable(THelpWindow::Current()->winId()); }))
        << "the Help button opens the help";
    QPointer<QWidget> window = THelpWindow::Current();
    EXPECT_EQ(Desktop->TransientFor(window->winId()), dialog->winId());
    // Beside the dialog, so that a click on the dialog lands on it.
    ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(window, dialog->frameGeometry().topRight() + QPoint(40, 0)));
    const QPoint inField = field->mapTo(dialog, QPoint(8, 6));
    PressCounter fieldPresses;
    field->installEventFilter(&fieldPresses);
    for (int click = 0; click < 2; ++click) {
      Desktop->Click(dialog->winId(), inField.x(), inField.y());
      // The window manager handles what it is asked in turn: once it has moved the help, it has done with the
      // click asked before.
      ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(window, window->pos() + QPoint(60, 60)));
      const std::vector<unsigned long> stacking = Desktop->Stacking();
      const auto place = [&](unsigned long id) {
        return std::find(stacking.begin(), stacking.end(), id) - stacking.begin();
      };
      EXPECT_GT(place(window->winId()), place(dialog->winId())) << "the help stays above the dialog, click " << click;
      EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(fieldPresses.Presses, 0) << "the dialog waits while the help is open";

    // Escape closes it once the user is back in it; then the dialog takes its clicks and keys again.
    Desktop->Activate(window->winId());
    ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); })) << "the help has the keyboard";
    Desktop->Tool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "Escape closes the help";
    ASSERT_TRUE(dialog->isVisible()) << "and only the help";
    for (int attempt = 0; attempt < 5 && fieldPresses.Presses == 0; ++attempt) {
      Desktop->Click(dialog->winId(), inField.x(), inField.y());
      WaitFor([&] { return fieldPresses.Presses > 0; }, std::chrono::seconds(4));
    }
    field->removeEventFilter(&fieldPresses);
    ASSERT_GT(fieldPresses.Presses, 0) << "the click reached the dialog";
    field->selectAll();
    Desktop->Tool("xdotool", {"type", "42"});
    EXPECT_TRUE(WaitFor([field] { return field->text() == "42"; })) << field->text().toStdString();
    checked = true;
  });
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_RANDOM_FAILURES));
  ASSERT_TRUE(checked);

  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  ASSERT_NE(THelpWindow::Current(), nullptr);
  const unsigned long help = THelpWindow::Current()->winId();
  EXPECT_TRUE(WaitFor([help] { return Desktop->Viewable(help); }));
  EXPECT_EQ(Desktop->TransientFor(help), 0ul) << "a window of its own";
  EXPECT_EQ(THelpWindow::Current()->windowModality(), Qt::NonModal);
  EXPECT_TRUE(messages.Calls.empty());
  delete THelpWindow::Current();
  app.reset();
}

TEST_F(OwnedWindowsTest, DialogsTakeTheKeysTypedAtOnceAndTheSheetsPageKeys) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([] { return TheMainFrame->isActiveWindow(); }));
  auto keys = [](const QStringList& arguments) { Desktop->Tool("xdotool", arguments); };

  // Random Switch and Signal Failures opens on its first field, showing 0: 7 and Enter store 7.
  bool answered = false;
  WhenActiveModal([&](QDialog* dialog) {
    keys({"type", "7"});
    keys({"key", "Return"});
    answered = WaitFor([dialog] { return !dialog->isVisible(); });
  });
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_RANDOM_FAILURES));
  EXPECT_TRUE(answered);
  EXPECT_EQ(store.GetRandomData().SwitchFailuresPer1000, 7);

  // A train's sheet: Ctrl+Tab takes the focus to the Multiple Entries page's first drop list, whose
  // Ctrl+PageDown goes on to the next page and leaves the list as it was.
  int slot = 0;
  while (slot < kMaxTrains && store.GetTrainData(slot).InUse != 1) ++slot;
  ASSERT_LT(slot, kMaxTrains);
  const TrainData before = store.GetTrainData(slot);
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_TRAIN_SCHEDULE));
  auto* list = qobject_cast<TListFrame*>(TheDataWindows.TrainData.data());
  ASSERT_NE(list, nullptr);
  const QString reference = QString::fromStdString(FieldText(before.TrainId)) + "-" + QString::number(slot);
  for (int row = 0; row < list->List()->model()->rowCount(); ++row) {
    if (list->List()->model()->index(row, 0).data().toString() == reference) list->List()->selectRow(row);
  }
  bool turned = false;
  QString entrance, entranceAfter;
  WhenActiveModal([&](QDialog* modal) {
    auto* sheet = qobject_cast<PropertySheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    keys({"key", "ctrl+Tab"});
    ASSERT_TRUE(WaitFor([sheet] { return sheet->CurrentPage() == sheet->Page(1); })) << "Ctrl+Tab";
    auto* first = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(first, nullptr) << "the page's first field is a drop list";
    entrance = first->currentText();
    keys({"key", "ctrl+Next"});
    ASSERT_TRUE(WaitFor([sheet] { return sheet->CurrentPage() == sheet->Page(2); })) << "Ctrl+PageDown";
    entranceAfter = first->currentText();
    keys({"key", "ctrl+shift+Tab"});
    keys({"key", "ctrl+Prior"});
    turned = WaitFor([sheet] { return sheet->CurrentPage() == sheet->Page(0); });
    keys({"key", "Escape"});
    WaitFor([sheet] { return !sheet->isVisible(); });
  });
  FindControl<QPushButton>(list, res::CM_TRAIN_EDIT)->click();
  EXPECT_TRUE(turned) << "Ctrl+Shift+Tab and Ctrl+PageUp";
  EXPECT_FALSE(entrance.isEmpty());
  EXPECT_EQ(entranceAfter, entrance);
  const TrainData after = store.GetTrainData(slot);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_TRUE(messages.Calls.empty());
}

// Every signal's and switch's state, and what the layout holds for a route begun: a click on a device
// changes one of them.
struct LayoutState {
  std::vector<SignalStatus> Signals;
  std::vector<SwitchStatus> Switches;
  int16_t PendingEntrance = -1;
  explicit LayoutState(const Corvane3Data& store) : PendingEntrance(store.Run.PendingRouteEntrance) {
    for (int i = 0; i < kMaxSignals; ++i) Signals.push_back(store.GetSignalStatus(i));
    for (int i = 0; i < kMaxSwitches; ++i) Switches.push_back(store.GetSwitchStatus(i));
  }
  bool operator==(const LayoutState& other) const {
    return std::memcmp(Signals.data(), other.Signals.data(), Signals.size() * sizeof(SignalStatus)) == 0 &&
           std::memcmp(Switches.data(), other.Switches.data(), Switches.size() * sizeof(SwitchStatus)) == 0 &&
           PendingEntrance == other.PendingEntrance;
  }
};

// A double-click by the X server at a screen point, as a user makes it, with the program free to take the
// first click before the second comes.
std::unique_ptr<QProcess> DoubleClickAt(QPoint at) {
  auto tool = std::make_unique<QProcess>();
  tool->start("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2",
                          "--delay", "200", "1"});
  return tool;
}

// A double-click is the usual way to pick from a list. A Find list closes on the first click and puts the
// pointer on what it found; the second click, on the layout then, must not clear the signal or throw the
// switch found there. Nor after a list's Find Train button, which sets the list aside.
TEST_F(OwnedWindowsTest, TheSecondClickOfADoubleClickThatFoundADeviceLeavesTheLayoutAsItWas) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  TheLayoutWindow->ComputeLayoutExtent();
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([] { return TheMainFrame->isActiveWindow(); }));
  QWidget* layout = TheLayoutWindow->viewport();

  for (const int find : {res::CM_FIND_SIGNAL_NAME, res::CM_FIND_SWITCH_NAME}) {
    SCOPED_TRACE(find);
    const LayoutState before(store);
    // On a busy machine the program may take the first click after the second has come, which then falls on
    // the list still open: the user double-clicks again.
    bool reached = false;
    for (int attempt = 0; attempt < 4 && !reached; ++attempt) {
      PressCounter presses;
      layout->installEventFilter(&presses);
      std::unique_ptr<QProcess> tool;
      OnActiveModal([&tool](QDialog* dialog) {
        QTreeWidget* list = static_cast<TFindDialog*>(dialog)->List();
        QTreeWidgetItem* line = list->topLevelItem(list->topLevelItemCount() / 2);
        list->scrollToItem(line);
        tool = DoubleClickAt(list->viewport()->mapToGlobal(list->visualItemRect(line).center()));
      });
      ASSERT_TRUE(TheMainFrame->Commands().Dispatch(find));
      ASSERT_TRUE(tool);
      ASSERT_TRUE(WaitFor([&] { return tool->state() == QProcess::NotRunning; }));
      reached = WaitFor([&] { return presses.Presses > 0; }, std::chrono::seconds(3));
      layout->removeEventFilter(&presses);
    }
    ASSERT_TRUE(reached) << "the second click fell on the layout";
    QCoreApplication::processEvents();
    EXPECT_TRUE(LayoutState(store) == before) << "the found device is as it was";
    EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
    EXPECT_NE(TheLayoutWindow->DescribedDevice, -1) << "the first click found it";
  }
  app.reset();
}

// The main menu's keys from a list window that has the keyboard: Alt and a menu's letter opens that menu of
// the main frame, and Alt and an accelerator's letter runs its command.
TEST_F(OwnedWindowsTest, TheMainMenusKeysWorkFromAListWindow) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartShownOnTheDemonstration(folder, messages);
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_TRAIN_TYPES));
  QPointer<QWidget> list = TheDataWindows.TrainTypes.data();
  ASSERT_TRUE(list);
  const auto keys = [](const QString& key) { Desktop->Tool("xdotool", {"key", key}); };
  const auto listActive = [&] {
    if (!list) return false;  // Escape closes it
    Desktop->Activate(list->winId());
    return WaitFor([&] { return list && list->isActiveWindow(); });
  };

  for (const char* name : {"Find", "Help"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(listActive());
    auto* menu = TheMainFrame->menuBar()->findChild<QMenu*>(name);
    ASSERT_NE(menu, nullptr);
    keys(QString("alt+") + QChar(name[0]).toLower());
    EXPECT_TRUE(WaitFor([menu] { return menu->isVisible(); }, std::chrono::seconds(5))) << "the menu opens";
    EXPECT_EQ(menu->activeAction(), menu->actions().value(0)) << "on its first item, as from the main window";
    keys("Escape");
    EXPECT_TRUE(WaitFor([menu] { return !menu->isVisible(); })) << "and closes";
  }

  const struct {
    const char* Key;
    QPointer<QWidget>& Opens;
  } accelerators[] = {
      {"alt+t", TheDataWindows.TrainData},
      {"alt+b", TheDataWindows.BlockPermits},
      {"alt+s", TheDataWindows.SlowOrders},
  };
  // Each from the list the one before opened, which has the keyboard then.
  ASSERT_TRUE(listActive());
  for (const auto& a : accelerators) {
    SCOPED_TRACE(a.Key);
    ASSERT_TRUE(IsOwnedWindow(QApplication::activeWindow()));
    keys(a.Key);
    EXPECT_TRUE(WaitFor([&a] { return a.Opens && a.Opens->isActiveWindow(); }, std::chrono::seconds(5)));
  }
  ASSERT_TRUE(IsOwnedWindow(QApplication::activeWindow()));
  messages.ScriptAnswers({MessageResult::No});
  keys("alt+x");
  ASSERT_TRUE(WaitFor([&] { return !messages.Calls.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(messages.Calls.front().Text, "Do you want to exit?");
  app.reset();
}

// A list answers the keyboard from the start: it opens on its first row, Home and End go to the first and
// the last row, and Enter acts on the row the keyboard is on (here the train sheet of that train opens).
TEST_F(OwnedWindowsTest, AListOpensOnItsFirstRowAndEnterActsOnTheRowTheKeyboardIsOn) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartShownOnTheDemonstration(folder, messages);
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_TRAIN_SCHEDULE));
  auto* list = qobject_cast<TListFrame*>(TheDataWindows.TrainData.data());
  ASSERT_NE(list, nullptr);
  QTableView* rows = list->List();
  ASSERT_GT(rows->model()->rowCount(), 2);
  EXPECT_TRUE(rows->selectionModel()->isRowSelected(0, {})) << "the first row, selected as it opens";
  ASSERT_TRUE(WaitFor([&] { return list->isActiveWindow() && rows->hasFocus(); }));
  const auto keys = [](const QString& key) { Desktop->Tool("xdotool", {"key", key}); };
  const int last = rows->model()->rowCount() - 1;
  keys("End");
  EXPECT_TRUE(WaitFor([&] { return rows->selectionModel()->isRowSelected(last, {}); })) << "End, the last row";
  keys("Home");
  EXPECT_TRUE(WaitFor([&] { return rows->selectionModel()->isRowSelected(0, {}); })) << "Home, the first row";
  EXPECT_EQ(rows->horizontalScrollBar()->value(), 0) << "not scrolled sideways";
  const QString train = rows->model()->index(0, 0).data().toString();
  QString opened;
  OnActiveModal([&](QDialog* dialog) {
    opened = dialog->windowTitle();
    dialog->reject();
  });
  keys("Return");
  EXPECT_TRUE(WaitFor([&] { return !opened.isEmpty(); }, std::chrono::seconds(10))) << "Enter opens the train";
  EXPECT_TRUE(opened.contains(train)) << opened.toStdString() << " for " << train.toStdString();
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// Alt+R asks "Do you want to re-start the simulation?"; while the box is up the peer asks the time, loads the
// territory and asks again. The box holds the lines (an Alt key there opens no menu under it); answered Yes, the
// restart leaves the run waiting for a start time, and then every line is answered in the order sent: the
// first time with why it was not given, the load by the run it prepares, the second time with the time.
TEST_F(OwnedWindowsTest, LinesHeldUnderTheRestartsQuestionAreEachAnsweredInOrder) {
  ShortTempDir folder;
  {
    const auto writer = std::make_unique<Corvane3Data>();
    territory::BuildDemonstrationTerritory(*writer);
    ASSERT_EQ(TrackFile(*writer).Write(folder.filePath("demo.trk").toStdString(), 0), 0);
  }
  const std::string track = folder.filePath("demo.trk").toStdString();
  const std::string io = folder.filePath("io").toStdString() + "/";
  std::filesystem::create_directories(io);
  auto app = std::make_unique<TCorvane3App>(QStringList{folder.filePath("corvane3"), folder.filePath("demo.trk")},
                                            nullptr);  // the program's own boxes
  app->InitMainWindow();
  TheStore = &app->Store();
  Corvane3Data& store = app->Store();
  store.FirstRunHints = 0;
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([] { return TheMainFrame->isActiveWindow(); }));
  TheMainFrame->Timers().Kill(res::TIMER_TICK);
  using peer::Read, peer::Tick, peer::Write;
  peer::UseExternalIO(store, io);
  const std::string commands = io + xfer::kEIOCommandFile, replies = io + xfer::kEIOIndicationFile;
  Write(commands, "control,0120,load,w," + track + ",mo,05:00\ncontrol,0121,start,w\n");
  Tick(30);
  ASSERT_EQ(store.Run.AwaitingStart, 0);
  std::filesystem::remove(replies);

  bool answered = false;
  OnActiveModal([&](QDialog* box) {
    ASSERT_NE(box->findChild<QLabel*>(), nullptr);
    Write(commands, "control,0122,time,x\ncontrol,0123,load,x," + track + ",mo,05:00\ncontrol,0124,time,x\n");
    Tick(3);
    EXPECT_TRUE(std::filesystem::exists(commands)) << "read while the question waits";
    PressCounter keysIn;
    box->installEventFilter(&keysIn);
    Desktop->Tool("xdotool", {"key", "alt+f"});
    EXPECT_TRUE(WaitFor([&] { return keysIn.KeyPresses > 0; }));
    box->removeEventFilter(&keysIn);
    EXPECT_EQ(TheMainFrame->menuBar()->activeAction(), nullptr) << "the main menu opened under the question";
    Desktop->Tool("xdotool", {"key", "y"});
    answered = WaitFor([box] { return !box->isVisible(); });
  });
  Desktop->Tool("xdotool", {"key", "alt+r"});
  ASSERT_TRUE(WaitFor([&] { return answered; }, std::chrono::seconds(20)));
  ASSERT_EQ(store.Run.AwaitingStart, 1) << "the restart waits for a start time";
  Tick(1);
  EXPECT_FALSE(std::filesystem::exists(commands));
  std::vector<std::string> answers;
  std::istringstream lines(Read(replies));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("TIME,", 0) == 0 || line.rfind("CMDERROR,", 0) == 0) answers.push_back(line);
  ASSERT_EQ(answers.size(), 2u) << Read(replies);
  EXPECT_NE(answers[0].find("\"The simulation is waiting for a start time, the message will not be processed\","
                            "\"control,0122,time,x\""),
            std::string::npos)
      << answers[0];
  EXPECT_EQ(answers[1].rfind("TIME,", 0), 0u) << answers[1];
  EXPECT_EQ(store.Run.AwaitingStart, 0) << "the load prepared the run";
  app.reset();
}

// A box over a list, answered by keyboard: a refusal of the list's command (its Edit button with no row
// selected), which waits for its answer, and the notice that the run is over, which the tick puts up and waits
// for nothing. After Enter on the box the keyboard is back in the list, where the user was, not on the layout
// behind it: an arrow key moves along the rows and Escape closes the list.
TEST_F(OwnedWindowsTest, AfterAMessageBoxFromAListTheKeyboardIsBackInTheList) {
  const auto keys = [](const QString& key) { Desktop->Tool("xdotool", {"key", key}); };
  struct Raise {
    const char* Name;
    std::function<void()> Act;
  };
  const Raise raises[] = {
      {"a refusal",
       [] {
         // With no row selected the list's Edit button refuses, in a box that waits for its answer.
         for (QPushButton* button : TheDataWindows.TrainData->findChildren<QPushButton*>())
           if (button->text() == "Edit") QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
       }},
      {"the run-over notice",
       [] {
         TheStore->Run.SimStopped = 0;
         TheStore->SetSimEndTime(TheStore->SimClock);
         TheLayoutWindow->EvTimer(res::TIMER_TICK);
       }},
  };
  for (const Raise& raise : raises) {
    SCOPED_TRACE(raise.Name);
    ShortTempDir folder;
    auto app = StartOnTheDemonstration(folder, nullptr);  // the program's own boxes
    app->Store().SetSimClock(6 * 3600);
    TheMainFrame->setGeometry(40, 60, 1100, 800);
    app->ShowFrame();
    ASSERT_TRUE(WaitFor([] { return TheMainFrame->isActiveWindow(); }));
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_TRAIN_SCHEDULE));
    QPointer<QWidget> window = TheDataWindows.TrainData.data();
    auto* list = qobject_cast<TListFrame*>(window.data());
    ASSERT_NE(list, nullptr);
    Desktop->Activate(list->winId());
    ASSERT_TRUE(WaitFor([&] { return list->isActiveWindow(); }));
    QTableView* rows = list->List();
    rows->setFocus();
    rows->clearSelection();
    rows->selectionModel()->setCurrentIndex(rows->model()->index(2, 0), QItemSelectionModel::NoUpdate);

    // The box is answered by the keyboard once it has it.
    bool answered = false;
    OnActiveModal([&](QDialog*) {
      keys("Return");
      answered = true;
    });
    raise.Act();
    ASSERT_TRUE(WaitFor([&] { return answered && !QApplication::activeModalWidget(); }, std::chrono::seconds(10)))
        << "the box shows and is answered";
    EXPECT_TRUE(WaitFor([&] { return window && list->isActiveWindow(); }))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
    keys("Down");
    EXPECT_TRUE(WaitFor([&] { return rows->selectionModel()->isRowSelected(3, {}); })) << "the arrow is the list's";
    keys("Escape");
    EXPECT_TRUE(WaitFor([&] { return window.isNull() || !window->isVisible(); })) << "Escape closes the list";
    app.reset();
  }
}

// On a fresh start every list has only the default place, which no user chose: each opens clear of the
// layout's middle and apart from the others, its title bar free to grab. A place of the window's own, saved
// as it closed, is where it opens again, exactly.
TEST_F(OwnedWindowsTest, NewListsOpenApartAndClearOfTheMiddleAndASavedPlaceIsKept) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  TheMainFrame->setGeometry(40, 60, 1100, 800);
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([] { return Desktop->State(TheMainFrame->winId()) == "Normal"; }));
  QWidget* layout = TheLayoutWindow->viewport();
  const QPoint middle = layout->mapToGlobal(layout->rect().center());

  DataWindows& w = TheDataWindows;
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_TRAIN_SCHEDULE, &w.TrainData},
                                     {res::CM_TRAIN_TYPES, &w.TrainTypes},
                                     {res::CM_SLOW_ORDERS, &w.SlowOrders},
                                     {res::CM_BLOCK_PERMITS, &w.BlockPermits},
                                     {res::CM_START_TIME, &w.StartTimes},
                                     {res::CM_ENTRANCE_EXIT, &w.EntranceExit},
                                     {res::CM_ACTIVE_TRAINS, &w.ActiveTrains},
                                     {res::CM_ACTIVE_SLOW_ORDERS, &w.ActiveSlowOrders}},
                                    windows, false));
  for (size_t i = 0; i < windows.size(); ++i) {
    const QRect frame = windows[i].Window->frameGeometry();
    SCOPED_TRACE(windows[i].Kind.toStdString());
    EXPECT_FALSE(frame.contains(middle)) << "clear of the middle";
    for (size_t j = 0; j < i; ++j) {
      const QPoint apart = frame.topLeft() - windows[j].Window->frameGeometry().topLeft();
      EXPECT_TRUE(std::abs(apart.x()) >= 24 || std::abs(apart.y()) >= 24)
          << "apart from " << windows[j].Kind.toStdString() << " by " << apart.x() << "," << apart.y();
    }
  }

  // Moved by the user and closed: saved, and opened there again.
  QPointer<QWidget> list = w.SlowOrders.data();
  ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(list, QPoint(620, 140)));
  const QRect placed = list->geometry();
  list->close();
  ASSERT_TRUE(WaitFor([&] { return list.isNull(); }));
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_SLOW_ORDERS));
  ASSERT_TRUE(w.SlowOrders);
  EXPECT_TRUE(WaitFor([&] { return w.SlowOrders->geometry() == placed; }, std::chrono::seconds(5)))
      << "at " << w.SlowOrders->geometry().x() << "," << w.SlowOrders->geometry().y() << ", saved at " << placed.x()
      << "," << placed.y();
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// Each window on the screen, below the main frame's menu and bars (owned windows stay above the main frame,
// and would hide them), and none opened later over its title bar, so that every title can be read.
void ExpectPlacedOnTheScreenClearOfTheBars(const std::vector<Owned>& windows) {
  const QRect screen = TheMainFrame->screen()->geometry();
  const QRect main = TheMainFrame->frameGeometry();
  const QRect bars(main.topLeft(),
                   QPoint(main.right(), TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y() - 1));
  for (size_t i = 0; i < windows.size(); ++i) {
    const QRect frame = windows[i].Window->frameGeometry();
    SCOPED_TRACE(windows[i].Kind.toStdString() + " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                 " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()));
    EXPECT_FALSE(frame.intersects(bars)) << "clear of the menu and bars";
    // A window may be wider than the screen (its least width): it is held to the screen's left edge.
    EXPECT_TRUE(screen.contains(frame) ||
                (frame.left() == screen.left() && frame.top() >= screen.top() && frame.bottom() <= screen.bottom()))
        << "on the screen";
    const QRect title(frame.topLeft(), QSize(frame.width(), windows[i].Window->geometry().top() - frame.top()));
    for (size_t j = i + 1; j < windows.size(); ++j)
      EXPECT_FALSE(windows[j].Window->frameGeometry().intersects(title))
          << "its title under " << windows[j].Kind.toStdString();
  }
}

// A new user's first windows, on whatever screen the test runs on (the smallest is 800 x 600): each opens
// below the main frame's menu and bars, on the screen, and none over another's title bar. A window larger
// than the room left is made to fit where it can, and that size is not saved as its own.
TEST_F(OwnedWindowsTest, OnEveryScreenNewWindowsOpenBelowTheBarsWithEveryTitleReadable) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  store.Run.RunStarted = 1;  // the train graph opens on a run begun
  app->ShowFrame();
  ASSERT_TRUE(WaitFor([] { return Desktop->State(TheMainFrame->winId()) == "Normal" && TheMainFrame->isMaximized(); }));
  QWidget* layout = TheLayoutWindow->viewport();
  ASSERT_TRUE(WaitFor([&] { return layout->mapToGlobal(QPoint(0, 0)).y() > 0; }));

  DataWindows& w = TheDataWindows;
  // One after another, as a user opens them.
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_ENTRANCE_EXIT, &w.EntranceExit},
                                     {res::CM_OS_POINTS, &w.OSData},
                                     {res::CM_START_TIME, &w.StartTimes},
                                     {res::CM_BLOCK_PERMITS, &w.BlockPermits},
                                     {res::CM_ACTIVE_TRAINS, &w.ActiveTrains},
                                     {res::CM_ACTIVE_PERMITS, &w.ActivePermits},
                                     {res::CM_ACTIVE_SLOW_ORDERS, &w.ActiveSlowOrders},
                                     {res::CM_PERFORMANCE, &w.Performance},
                                     {res::CM_TRAIN_GRAPH, &w.TrainGraph},
                                     {res::CM_ALERT_WINDOW, &TheAlertWindow}},
                                    windows, true));
  ExpectPlacedOnTheScreenClearOfTheBars(windows);

  // Train Data is larger than the room the others leave.
  auto* large = dynamic_cast<TListFrame*>(TheDataWindows.TrainData.data());
  ASSERT_EQ(large, nullptr);
  std::vector<Owned> all = windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_TRAIN_SCHEDULE, &w.TrainData}}, all, true));
  large = dynamic_cast<TListFrame*>(TheDataWindows.TrainData.data());
  ASSERT_NE(large, nullptr);
  const QRect frame = large->frameGeometry();
  EXPECT_GE(frame.top(), layout->mapToGlobal(QPoint(0, 0)).y()) << "below the bars";
  EXPECT_LE(frame.bottom(), TheMainFrame->screen()->geometry().bottom()) << "on the screen";
  for (const Owned& other : windows) {
    const QRect title(other.Window->frameGeometry().topLeft(),
                      QSize(other.Window->frameGeometry().width(),
                            other.Window->geometry().top() - other.Window->frameGeometry().top()));
    EXPECT_FALSE(frame.intersects(title)) << "over the title of " << other.Kind.toStdString();
  }
  const int index = large->Spec().WindowIndex;
  const WindowSize fresh = store.GetWindowSize(index);
  const QSize own(fresh.Right - fresh.Left, fresh.Bottom - fresh.Top);
  // Moved by the user and closed: the place is saved, with the window's own size, not one made to fit.
  QPointer<QWidget> moved = large;
  ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(moved, frame.topLeft() + QPoint(60, 0)));
  const QPoint at = moved->geometry().topLeft();
  moved->close();
  ASSERT_TRUE(WaitFor([&] { return moved.isNull(); }));
  const WindowSize saved = store.GetWindowSize(index);
  EXPECT_EQ(QPoint(saved.Left, saved.Top), at);
  EXPECT_GE(saved.Right - saved.Left, own.width());
  EXPECT_GE(saved.Bottom - saved.Top, own.height());
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// The first help of a new user opens as a new window does, below the maximised main frame's menu and bars, on
// the screen and off the title of a list already open, as the window manager frames it; from the main window or
// from a dialog's Help.
TEST_F(OwnedWindowsTest, OnEveryScreenTheFirstHelpOpensBelowTheBars) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  SetHelpFolder(CORVANE_PROGRAMS_DIR);
  app->Store().HelpAvailable = 1;
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_ACTIVE_TRAINS, &TheDataWindows.ActiveTrains}}, windows, true));
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  QPointer<QWidget> help = THelpWindow::Current();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    return help && Desktop->Viewable(help->winId()) && help->geometry().top() > help->frameGeometry().top();
  })) << "the help is framed";
  windows.push_back({"help", help});
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  // Closed where the program placed it, and asked again from a modal dialog: placed afresh the same way, kept
  // with the dialog.
  help->close();
  ASSERT_TRUE(WaitFor([&] { return help.isNull(); }));
  windows.pop_back();
  // Gone before the main frame that owns it.
  auto dialog = std::make_unique<QDialog>(TheMainFrame);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setGeometry(TheMainFrame->geometry().center().x(), TheMainFrame->geometry().center().y(), 200, 100);
  dialog->show();
  ASSERT_TRUE(WaitFor([&] { return Desktop->Viewable(dialog->winId()); }));
  ShowHelp(app->Store(), "find dialog");
  help = THelpWindow::Current();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    return help && Desktop->Viewable(help->winId()) && help->geometry().top() > help->frameGeometry().top();
  })) << "the help is framed";
  EXPECT_EQ(Desktop->TransientFor(help->winId()), dialog->winId());
  windows.push_back({"help from a dialog", help});
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  EXPECT_TRUE(messages.Calls.empty());
  delete help.data();
  dialog.reset();
  app.reset();
}


// A help already open, asked again by a modal dialog's Help, is kept with the dialog where it stands: whether the
// program placed it below the bars or the user moved it, it is not shifted up a title bar (over the bars).
TEST_F(OwnedWindowsTest, OnEveryScreenAnOpenHelpAskedFromADialogStaysWhereItStands) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  SetHelpFolder(CORVANE_PROGRAMS_DIR);
  app->Store().HelpAvailable = 1;
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved by the user" : "where the program placed it");
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
    QPointer<QWidget> help = THelpWindow::Current();
    ASSERT_NE(help, nullptr);
    const auto framed = [&] {
      return help && Desktop->Viewable(help->winId()) && help->geometry().top() > help->frameGeometry().top();
    };
    ASSERT_TRUE(WaitFor(framed)) << "the help is framed";
    if (moved) {
      // To the screen's bottom right corner, whole on it, away from where the program put it.
      const QRect screen = help->screen()->availableGeometry();
      const QRect frame = help->frameGeometry();
      ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(
          help, QPoint(screen.right() - frame.width() - 10, screen.bottom() - frame.height() - 10)));
    }
    const QPoint before = OnTheScreen(help);
    ASSERT_GE(before.y(), 0);

    auto dialog = std::make_unique<QDialog>(TheMainFrame);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setGeometry(TheMainFrame->geometry().center().x(), TheMainFrame->geometry().center().y(), 200, 100);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return Desktop->Viewable(dialog->winId()); }));
    ShowHelp(app->Store(), "find dialog");
    ASSERT_EQ(THelpWindow::Current(), help.data()) << "the same window";
    ASSERT_TRUE(WaitFor([&] { return framed() && Desktop->TransientFor(help->winId()) == dialog->winId(); }))
        << "kept with the dialog";
    // The window manager has it where it was asked to once it stands there; a shift shows as it is framed.
    WaitFor([&] { return OnTheScreen(help) == before; }, std::chrono::seconds(3));
    const QPoint after = OnTheScreen(help);
    EXPECT_LE((after - before).manhattanLength(), 2)
        << "from " << before.x() << "," << before.y() << " to " << after.x() << "," << after.y();
    delete help.data();
    dialog.reset();
  }
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// The help the user moved comes back where it was left, closed and opened again time after time: placed first by the
// program, or kept with a dialog before it was moved, it does not creep down a title bar at each opening.
TEST_F(OwnedWindowsTest, OnEveryScreenTheHelpMovedComesBackWhereItWasLeft) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  SetHelpFolder(CORVANE_PROGRAMS_DIR);
  app->Store().HelpAvailable = 1;
  const auto open = [&](QPointer<QWidget>& help) {
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
    help = THelpWindow::Current();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(WaitFor([&] {
      return help && Desktop->Viewable(help->winId()) && help->geometry().top() > help->frameGeometry().top();
    })) << "the help is framed";
  };
  const auto close = [](QPointer<QWidget>& help) {
    help->close();
    ASSERT_TRUE(WaitFor([&] { return help.isNull(); }));
  };
  for (const bool keptWithADialog : {false, true}) {
    SCOPED_TRACE(keptWithADialog ? "kept with a dialog first" : "where the program placed it first");
    QPointer<QWidget> help;
    ASSERT_NO_FATAL_FAILURE(open(help));
    if (keptWithADialog) {
      auto dialog = std::make_unique<QDialog>(TheMainFrame);
      dialog->setWindowModality(Qt::ApplicationModal);
      dialog->setGeometry(TheMainFrame->geometry().center().x(), TheMainFrame->geometry().center().y(), 200, 100);
      dialog->show();
      ASSERT_TRUE(WaitFor([&] { return Desktop->Viewable(dialog->winId()); }));
      ShowHelp(app->Store(), "find dialog");
      ASSERT_TRUE(WaitFor([&] { return help && Desktop->TransientFor(help->winId()) == dialog->winId(); }));
      ASSERT_TRUE(WaitFor([&] { return help->geometry().top() > help->frameGeometry().top(); }));
      ASSERT_NO_FATAL_FAILURE(close(help));
      dialog.reset();
      ASSERT_NO_FATAL_FAILURE(open(help));
    }
    const QRect screen = help->screen()->availableGeometry();
    const QPoint to(screen.left() + 30 + (keptWithADialog ? 20 : 0), screen.bottom() - help->frameGeometry().height() - 30);
    ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(help, to));
    const QPoint left = OnTheScreen(help);
    for (int again = 0; again < 2; ++again) {
      ASSERT_NO_FATAL_FAILURE(close(help));
      ASSERT_NO_FATAL_FAILURE(open(help));
      WaitFor([&] { return OnTheScreen(help) == left; }, std::chrono::seconds(3));
      const QPoint now = OnTheScreen(help);
      EXPECT_LE((now - left).manhattanLength(), 2) << "opened again " << again + 1 << ": left at " << left.x() << ","
                                                   << left.y() << ", now at " << now.x() << "," << now.y();
    }
    ASSERT_NO_FATAL_FAILURE(close(help));
  }
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// Lists opened and closed one at a time keep no place the program chose: opened again together they stand
// apart. With the main frame not maximised and low on the screen, new windows take the room above it at their
// own size, clear of its menu and bars, rather than being squeezed into the room below them.
TEST_F(OwnedWindowsTest, OnEveryScreenAPlaceTheProgramChoseIsNotKeptAndTheRoomAboveTheMainWindowIsUsed) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();

  DataWindows& w = TheDataWindows;
  const std::vector<std::pair<int, QPointer<QWidget>*>> lists = {{res::CM_ACTIVE_TRAINS, &w.ActiveTrains},
                                                                 {res::CM_ACTIVE_PERMITS, &w.ActivePermits},
                                                                 {res::CM_ACTIVE_SLOW_ORDERS, &w.ActiveSlowOrders}};
  for (const auto& list : lists) {
    std::vector<Owned> one;
    ASSERT_NO_FATAL_FAILURE(OpenLists({list}, one, true));
    const int index = dynamic_cast<TListFrame*>(one.front().Window.data())->Spec().WindowIndex;
    const WindowSize before = store.GetWindowSize(index);
    one.front().Window->close();
    ASSERT_TRUE(WaitFor([&] { return one.front().Window.isNull(); }));
    const WindowSize after = store.GetWindowSize(index);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the program's place is not saved";
  }
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists(lists, windows, true));
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  for (Owned& window : windows) {
    QPointer<QWidget> closing = window.Window;
    closing->close();
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }));
  }

  // The main frame low on the screen, its lower part off it, as a user may leave it.
  const QRect screen = TheMainFrame->screen()->availableGeometry();
  TheMainFrame->showNormal();
  ASSERT_TRUE(WaitFor([] { return !TheMainFrame->isMaximized(); }));
  const QRect low(screen.left() + screen.width() / 5, screen.top() + screen.height() * 2 / 3, screen.width() * 3 / 5,
                  500);
  TheMainFrame->setGeometry(low);
  ASSERT_TRUE(WaitFor([&] { return (TheMainFrame->geometry().topLeft() - low.topLeft()).manhattanLength() <= 60; }))
      << TheMainFrame->geometry().y();
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_BLOCK_PERMITS, &w.BlockPermits},
                                     {res::CM_SLOW_ORDERS, &w.SlowOrders},
                                     {res::CM_ACTIVE_TRAINS, &w.ActiveTrains}},
                                    windows, true));
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  const int above = TheMainFrame->frameGeometry().top() - screen.top();
  for (const Owned& window : windows) {
    SCOPED_TRACE(window.Kind.toStdString());
    // At its own size (at least the size it was given) where the room above the main frame holds it.
    const WindowSize given = store.GetWindowSize(dynamic_cast<TListFrame*>(window.Window.data())->Spec().WindowIndex);
    if (given.Bottom - given.Top + 2 * 32 <= above) {
      EXPECT_GE(window.Window->height(), given.Bottom - given.Top);
    }
  }
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// The saved place of a list, as the store holds it for the window-column file.
int IndexOf(QWidget* window) { return dynamic_cast<TListFrame*>(window)->Spec().WindowIndex; }

QRect SavedPlace(const Corvane3Data& store, int index) {
  const WindowSize saved = store.GetWindowSize(index);
  return QRect(QPoint(saved.Left, saved.Top), QPoint(saved.Right - 1, saved.Bottom - 1));
}

void CloseAndWait(QPointer<QWidget> window) {
  window->close();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
}

// A window the window manager nudged by its frame's border, against the screen's right edge, still stands where
// the program placed it: closed, nothing is saved, and after the main frame moves it opens afresh, clear of
// the bars. A window set aside is saved where it stood, not a frame's corner away; one the program placed is
// not saved. Places an earlier version saved over the main frame's bars or over an open title are given up for
// places clear of them, at the window's size.
TEST_F(OwnedWindowsTest, OnEveryScreenOnlyTheUsersPlacesAreSavedAndOldPlacesOverTheBarsAreMovedClear) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  const QRect screen = TheMainFrame->screen()->availableGeometry();
  TheMainFrame->showNormal();
  ASSERT_TRUE(WaitFor([] { return !TheMainFrame->isMaximized(); }));
  const auto moveMain = [&](const QRect& to) {
    TheMainFrame->setGeometry(to);
    // Moved and sized, and its layout with it, as the window manager reports them back.
    ASSERT_TRUE(WaitFor([&] {
      const QPoint layout = TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0));
      return (TheMainFrame->geometry().topLeft() - to.topLeft()).manhattanLength() <= 60 &&
             TheMainFrame->width() >= std::min(to.width(), screen.width()) - 60 &&
             std::abs(layout.x() - TheMainFrame->geometry().left()) < 40 && layout.y() > TheMainFrame->geometry().top();
    })) << TheMainFrame->geometry().x()
        << "," << TheMainFrame->geometry().y() << " " << TheMainFrame->width();
  };

  // At the right, running off the screen: a new window below its bars, too wide for the room beside them,
  // meets the screen's right edge.
  ASSERT_NO_FATAL_FAILURE(moveMain(QRect(screen.right() + 1 - 600, screen.top() + 30,
                                         std::max(600, TheMainFrame->minimumWidth()), screen.height() - 90)));
  DataWindows& w = TheDataWindows;
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  const int startTimes = IndexOf(w.StartTimes);
  const QRect fresh = SavedPlace(store, startTimes);
  const QRect first = w.StartTimes->frameGeometry();
  ASSERT_GE(first.right(), screen.right()) << "against the right edge, at " << first.x() << "," << first.y();
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
  EXPECT_EQ(SavedPlace(store, startTimes), fresh) << "the program's place is not saved";
  // The main frame moved where that place would lie over its bars: the window is placed afresh.
  ASSERT_NO_FATAL_FAILURE(
      moveMain(QRect(screen.left(), first.top() - 20, screen.width() * 5 / 8, screen.bottom() - first.top())));
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  ExpectPlacedOnTheScreenClearOfTheBars(windows);

  // Set aside where the program placed it and closed: still nothing saved.
  const auto setAside = [&](QWidget* window) {
    SetAsideOwnedWindow(window);
    ASSERT_TRUE(WaitFor([&] { return !Desktop->Viewable(window->winId()); })) << "set aside";
    QCoreApplication::processEvents();
  };
  ASSERT_NO_FATAL_FAILURE(setAside(w.StartTimes));
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
  EXPECT_EQ(SavedPlace(store, startTimes), fresh) << "the program's place is not saved";
  // Moved by the user, set aside and closed: saved where it stood.
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  ASSERT_NO_FATAL_FAILURE(MoveByWindowManager(w.StartTimes, w.StartTimes->frameGeometry().topLeft() + QPoint(60, 40)));
  const QRect moved(w.StartTimes->geometry().topLeft(), OwnSize(w.StartTimes));
  ASSERT_NO_FATAL_FAILURE(setAside(w.StartTimes));
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
  EXPECT_EQ(SavedPlace(store, startTimes).topLeft(), moved.topLeft())
      << "saved where it stood " << moved.x() << "," << moved.y() << " fresh " << fresh.x() << "," << fresh.y();

  // Places an earlier version saved: one over the main frame's menu and bars, one over the title of a window
  // open. Each opens clear of them, at its size.
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_BLOCK_PERMITS, &w.BlockPermits}}, windows, true));
  const int blockPermits = IndexOf(w.BlockPermits);
  const QSize permitsSize = w.BlockPermits->size();
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.BlockPermits.data()));
  const QRect main = TheMainFrame->frameGeometry();
  const auto save = [&](int index, QRect place) {
    store.UpdateWindowSize(index, WindowSize{place.left(), place.top(), place.right() + 1, place.bottom() + 1});
  };
  save(startTimes, QRect(main.topLeft() + QPoint(20, 10), moved.size()));
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  EXPECT_EQ(w.StartTimes->size(), moved.size());
  save(blockPermits, QRect(w.StartTimes->geometry().topLeft() + QPoint(30, 4), permitsSize));
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_BLOCK_PERMITS, &w.BlockPermits}}, windows, true));
  EXPECT_EQ(w.BlockPermits->size(), permitsSize);
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// With the main window not maximised, low on the screen and then high, every window it opens stands clear of
// its menu and bars and on the screen: none asked to stand off the screen (in a room beside the main window
// too narrow for it), for the window manager to push back over the bars, and none of those places saved as
// the user's, to come back over the bars later. A request dialog over the layout keeps its title below the
// bars too.
TEST_F(OwnedWindowsTest, OnEveryScreenEveryWindowOpensClearOfTheBarsOfAMainWindowNotMaximised) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  store.Run.RunStarted = 1;  // the train graph opens on a run begun
  const QRect screen = TheMainFrame->screen()->availableGeometry();
  TheMainFrame->showNormal();
  ASSERT_TRUE(WaitFor([] { return !TheMainFrame->isMaximized(); }));
  std::vector<WindowSize> before;
  for (int index = 0; index < kMaxWindowSizes; ++index) before.push_back(store.GetWindowSize(index));
  DataWindows& w = TheDataWindows;
  const std::vector<std::pair<int, QPointer<QWidget>*>> all = {{res::CM_TRAIN_SCHEDULE, &w.TrainData},
                                                               {res::CM_TRAIN_TYPES, &w.TrainTypes},
                                                               {res::CM_SLOW_ORDERS, &w.SlowOrders},
                                                               {res::CM_BLOCK_PERMITS, &w.BlockPermits},
                                                               {res::CM_ENTRANCE_EXIT, &w.EntranceExit},
                                                               {res::CM_START_TIME, &w.StartTimes},
                                                               {res::CM_OS_POINTS, &w.OSData},
                                                               {res::CM_WAYSIDE_DETECTORS, &w.Detectors},
                                                               {res::CM_ACTIVE_TRAINS, &w.ActiveTrains},
                                                               {res::CM_ACTIVE_PERMITS, &w.ActivePermits},
                                                               {res::CM_ACTIVE_SLOW_ORDERS, &w.ActiveSlowOrders},
                                                               {res::CM_PERFORMANCE, &w.Performance},
                                                               {res::CM_TRAIN_GRAPH, &w.TrainGraph},
                                                               {res::CM_ALERT_WINDOW, &TheAlertWindow}};
  // Low on the screen, then at its top: a narrow room beside it, and the room above it, where it lay before.
  for (const int y : {screen.top() + screen.height() * 2 / 5, screen.top() + 20}) {
    SCOPED_TRACE("main window at " + std::to_string(y));
    const QRect main(screen.left() + screen.width() / 5, y,
                     std::max(screen.width() * 3 / 5, TheMainFrame->minimumWidth()), screen.height() * 3 / 5 - 25);
    TheMainFrame->setGeometry(main);
    ASSERT_TRUE(WaitFor([&] {
      return (TheMainFrame->geometry().topLeft() - main.topLeft()).manhattanLength() <= 60 &&
             std::abs(TheMainFrame->width() - main.width()) <= 60 &&
             TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y() > TheMainFrame->geometry().top();
    }));
    std::vector<Owned> windows;
    ASSERT_NO_FATAL_FAILURE(OpenLists(all, windows, true));
    const QRect mainFrame = TheMainFrame->frameGeometry();
    const QRect bars(mainFrame.topLeft(),
                     QPoint(mainFrame.right(), TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y() - 1));
    for (const Owned& window : windows) {
      const QRect frame = window.Window->frameGeometry();
      SCOPED_TRACE(window.Kind.toStdString() + " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()));
      EXPECT_FALSE(frame.intersects(bars)) << "over the menu and bars";
      EXPECT_TRUE(screen.contains(frame) || (frame.left() == screen.left() && frame.bottom() <= screen.bottom()));
    }
    for (Owned& window : windows) {
      if (window.Window == TheAlertWindow) {
        delete window.Window.data();
        continue;
      }
      ASSERT_NO_FATAL_FAILURE(CloseAndWait(window.Window.data()));
    }
    for (int index = 0; index < kMaxWindowSizes; ++index) {
      const WindowSize after = store.GetWindowSize(index);
      EXPECT_EQ(std::memcmp(&before[static_cast<size_t>(index)], &after, sizeof after), 0)
          << "a place the program chose saved, in slot " << index;
    }
  }
  // A train's entry request over the layout of a main window lower than the request.
  const QRect low(screen.left() + screen.width() / 5, screen.top() + screen.height() / 2,
                  std::max(screen.width() * 3 / 5, TheMainFrame->minimumWidth()), 200);
  TheMainFrame->setGeometry(low);
  ASSERT_TRUE(WaitFor([&] {
    return (TheMainFrame->geometry().topLeft() - low.topLeft()).manhattanLength() <= 60 &&
           TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y() > TheMainFrame->geometry().top();
  }));
  const QRect mainFrame = TheMainFrame->frameGeometry();
  const QRect bars(mainFrame.topLeft(),
                   QPoint(mainFrame.right(), TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y() - 1));
  store.Dialogs().OpenTrainEntryDialog(0, 0);
  QPointer<QWidget> request = w.EntryRequestDialogs[0].data();
  if (!request) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->windowTitle() == "Train Entry Request") request = widget;
  }
  ASSERT_TRUE(request);
  ASSERT_TRUE(WaitFor([&] { return request->geometry().top() > request->frameGeometry().top(); }));
  EXPECT_FALSE(request->frameGeometry().intersects(bars))
      << "the request at " << request->frameGeometry().y() << ", the bars down to " << bars.bottom();
  store.Dialogs().CloseTrainEntryDialog(0);
  app.reset();
}

// A move of a few pixels by the user is a place of the user's: saved as the window closes, and opened there
// again; it is told from the window manager's nudge of a window against the screen's edge, which is not saved.
TEST_F(OwnedWindowsTest, OnEveryScreenAMoveOfAFewPixelsByTheUserIsSaved) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  DataWindows& w = TheDataWindows;
  for (const QPoint by : {QPoint(3, 2), QPoint(6, -4), QPoint(0, 8)}) {
    SCOPED_TRACE(std::to_string(by.x()) + "," + std::to_string(by.y()));
    std::vector<Owned> windows;
    ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
    const int index = IndexOf(w.StartTimes);
    const QRect fresh = SavedPlace(store, index);
    const QRect placed = w.StartTimes->geometry();
    QPointer<QWidget> list = w.StartTimes.data();
    Desktop->Tool("xdotool",
                  {"windowmove", QString::number(list->winId()), QString::number(list->frameGeometry().x() + by.x()),
                   QString::number(list->frameGeometry().y() + by.y())});
    ASSERT_TRUE(WaitFor([&] { return list->geometry().topLeft() == placed.topLeft() + by; }))
        << "moved to " << list->geometry().x() << "," << list->geometry().y();
    ASSERT_NO_FATAL_FAILURE(CloseAndWait(list));
    EXPECT_EQ(SavedPlace(store, index), placed.translated(by)) << "saved where the user left it";
    EXPECT_NE(SavedPlace(store, index), fresh);
    windows.clear();
    ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
    EXPECT_TRUE(WaitFor([&] { return w.StartTimes->geometry() == placed.translated(by); }))
        << "opened again at " << w.StartTimes->geometry().x() << "," << w.StartTimes->geometry().y();
    // Placed by the program again for the next move.
    ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
    const WindowSize none = DefaultWindowSize(index);
    store.UpdateWindowSize(index, none);
  }
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// A place the user gave a list that its own size runs off the screen from (a list the program made smaller to
// fit the screen, then moved a little by the user: its own size is what is saved) opens there, made smaller to
// fit below it: not pushed back up by the window manager over the main window's bars, to be saved there as the
// user's. Closed where it opened, the user's place and size stand as saved.
TEST_F(OwnedWindowsTest, OnEveryScreenAUsersPlaceThatTheListsSizeRunsOffTheScreenFromOpensThereMadeToFit) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  const QRect screen = TheMainFrame->screen()->availableGeometry();
  DataWindows& w = TheDataWindows;
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  const int index = IndexOf(w.StartTimes);
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
  const QPoint at(screen.left() + 40, screen.top() + screen.height() / 2);
  const WindowSize users{at.x(), at.y(), at.x() + 500, at.y() + screen.height() - 60};
  store.UpdateWindowSize(index, users);
  store.UpdateColumnSize(kUserPlaceList, index, UserPlaceMark(users));
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  const QRect frame = w.StartTimes->frameGeometry();
  EXPECT_EQ(w.StartTimes->geometry().topLeft(), at)
      << "opened at " << w.StartTimes->geometry().x() << "," << w.StartTimes->geometry().y();
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
  const WindowSize saved = store.GetWindowSize(index);
  EXPECT_EQ(std::memcmp(&saved, &users, sizeof saved), 0)
      << "saved " << saved.Left << "," << saved.Top << " to " << saved.Right << "," << saved.Bottom;
  EXPECT_EQ(store.GetColumnSize(kUserPlaceList, index), UserPlaceMark(users)) << "still the user's";
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

// With a window the user placed low in the middle, new windows still stand above the main frame's status
// bar, where the screen leaves room for them there.
TEST_F(OwnedWindowsTest, OnEveryScreenNewWindowsLeaveTheStatusBarShown) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartMaximisedOnTheDemonstration(folder, messages);
  Corvane3Data& store = app->Store();
  const QRect screen = TheMainFrame->screen()->availableGeometry();
  DataWindows& w = TheDataWindows;
  std::vector<Owned> windows;
  ASSERT_NO_FATAL_FAILURE(OpenLists({{res::CM_START_TIME, &w.StartTimes}}, windows, true));
  const int startTimes = IndexOf(w.StartTimes);
  ASSERT_NO_FATAL_FAILURE(CloseAndWait(w.StartTimes.data()));
  const QPoint at(screen.left() + screen.width() * 3 / 8, screen.top() + screen.height() * 7 / 12);
  store.UpdateWindowSize(startTimes, WindowSize{at.x(), at.y(), at.x() + 450, at.y() + 200});
  windows.clear();
  ASSERT_NO_FATAL_FAILURE(OpenLists(
      {{res::CM_START_TIME, &w.StartTimes}, {res::CM_ENTRANCE_EXIT, &w.EntranceExit}, {res::CM_OS_POINTS, &w.OSData}},
      windows, true));
  EXPECT_EQ(w.StartTimes->geometry(), QRect(at, QSize(450, 200))) << "the user's place is kept";
  ExpectPlacedOnTheScreenClearOfTheBars(windows);
  const QRect status(TheStatusBar->mapToGlobal(QPoint(0, 0)), TheStatusBar->size());
  for (size_t i = 1; i < windows.size(); ++i) {
    const QRect frame = windows[i].Window->frameGeometry();
    EXPECT_FALSE(frame.intersects(status)) << windows[i].Kind.toStdString() << " at " << frame.x() << "," << frame.y()
                                           << " " << frame.width() << "x" << frame.height() << " over the status bar";
  }
  EXPECT_TRUE(messages.Calls.empty());
  app.reset();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  XDesktop desktop;
  Desktop = &desktop;
  // The desktop's display, whatever the rest of the suite runs on.
  qputenv("QT_QPA_PLATFORM", "xcb");
  if (!desktop.Started()) {
    // Without a display there is no application either: each test reports the problem.
    return RUN_ALL_TESTS();
  }
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
