/*
 * Tests of the main frame: its menus and command ids, the status, message and control bars, setup
 * from the options, exit and the settings it saves, the track file field's path cutting, the zoom
 * button's picture, data windows and where the frame is placed. Each FrameTest builds a
 * TCorvane3App whose first word lies in a scratch folder that stands for the program folder, so
 * files read or written there stay with the test. Start must run before frame() or store(), since
 * store() reads the TheStore global that Start sets. Messages the app shows are recorded in
 * messages.Calls and answered from the answers scripted beforehand. ButtonTurns pumps events until
 * the control bar catches up with a command's state.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/bar_fields.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_temp_dir.h"

namespace {

// The program started from a scratch folder that stands for the program folder.
class FrameTest : public ::testing::Test {
 protected:
  // Only the QApplication is made here, so a test can put files in the folder (a damaged option
  // file, a copied territory) before the app starts.
  FrameTest() { EnsureQApplication(); }

  void Start(const QStringList& words = {}) {
    // The words follow the program's own path as on a command line; the program folder is taken
    // from that first path, as the ProgramFolder check below shows.
    app_ = std::make_unique<TCorvane3App>(QStringList{folder_.filePath("corvane3")} + words, &messages);
    app_->InitMainWindow();
    // Set after InitMainWindow; every store() call before this point would dereference a stale or
    // null pointer.
    TheStore = &app_->Store();
  }
  QString Folder() const { return folder_.path() + "/"; }
  TCorvane3Dec& frame() { return *TheMainFrame; }
  Corvane3Data& store() { return *TheStore; }
  QString Text(TextGadget* field) { return field ? field->text() : QString("<none>"); }
  QAction* Command(int id) { return frame().Commands().Find(id); }
  // Bar widgets are named by their command id in decimal; findChild returns the first match, which
  // matters for ids that have two buttons on the bar.
  QWidget* Button(int id) { return TheControlBar->findChild<QWidget*>(QString::number(id)); }
  // The bar's actions of a command that are shown, in bar order.
  std::vector<bool> Shown(int id) {
    // A command like zoom (1009) has two bar actions of which one is visible, so the result has
    // one entry per action, e.g. {true, false}.
    std::vector<bool> shown;
    for (QAction* action : TheControlBar->actions()) {
      if (action->objectName() == QString::number(id)) shown.push_back(action->isVisible());
    }
    return shown;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// Each menu's items are compared by the ids kept in their object names, in order and with
// separators skipped.
TEST_F(FrameTest, BuildsEveryMenuWithItsCommandIds) {
  Start();
  struct Menu {
    QString Title;
    std::vector<int> Ids;
  };
  const Menu expected[] = {
      {"File", {133, 134, 109, 11861, 122, 7204, 119, 7205, 7200, 7201, 7202, 125}},
      {"Mode", {11866, 11862, 11863, 11864, 11865}},
      {"Trains", {11846}},
      {"Permits", {11850}},
      {"Slow Orders", {11852}},
      {"Data", {102, 112, 115, 11842, 11844, 114, 113, 127, 11843}},
      {"Random", {11845, 11848, 11847}},
      {"&Find", {11870, 11854, 124, 105, 11855, 11856, 11857, 11858, 11859, 11860}},
      {"Options", {106, 11853, 17871, 11872}},
      {"View", {116, 101, 117, 103, 104, 110, 11849, 11867, 11851, 11871, 17872}},
      {"Web", {130, 128, 129, 107, 131}},
      {"&Help", {140, 141, 11869, 142, 11868}},
  };
  const QList<QAction*> bar = frame().menuBar()->actions();
  // Checked before the loop so that indexing bar[i] cannot run past the menus that were built.
  ASSERT_EQ(bar.size(), static_cast<qsizetype>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(bar[i]->text(), expected[i].Title);
    std::vector<int> ids;
    if (QMenu* menu = bar[i]->menu()) {
      for (QAction* item : menu->actions()) {
        if (!item->isSeparator()) ids.push_back(item->objectName().toInt());
      }
    } else {
      // A bar entry with no drop-down menu counts as a command itself and contributes its own id.
      ids.push_back(bar[i]->objectName().toInt());
    }
    EXPECT_EQ(ids, expected[i].Ids) << expected[i].Title.toStdString();
  }
  // The Find menu parts the names from the numbers after "Find a Train".
  const QList<QAction*> findItems = bar[7]->menu()->actions();
  ASSERT_GE(findItems.size(), 5);
  EXPECT_EQ(findItems[3]->objectName(), "105");
  EXPECT_TRUE(findItems[4]->isSeparator());
  EXPECT_EQ(std::count_if(findItems.begin(), findItems.end(), [](QAction* a) { return a->isSeparator(); }), 1);
  // The texts are compared exactly, including the "alt-r" suffix and the double space in "By
  // Number".
  EXPECT_EQ(Command(122)->text(), "&Restart Simulation alt-r");
  EXPECT_EQ(Command(11855)->text(), "Find Block By  Number");
  // Printing, Exit, About and Help work.
  EXPECT_TRUE(Command(7200)->isEnabled());
  EXPECT_TRUE(Command(125)->isEnabled());
  EXPECT_TRUE(Command(140)->isEnabled());
}

TEST_F(FrameTest, StartsWithCaptionsBarsAndFirstTexts) {
  Start();
  EXPECT_EQ(FieldText(store().Captions[0], kCaptionChars), "Corvane Version 3.5");
  EXPECT_EQ(FieldText(store().Captions[1], kCaptionChars), "Corvane Version 3.5 Error");
  EXPECT_EQ(FieldText(store().Captions[2], kCaptionChars), "Corvane Version 3.5 Warning");
  EXPECT_TRUE(frame().windowTitle().startsWith("Corvane Version 3.5 - "));
  EXPECT_EQ(FieldText(store().ProgramFolder), Folder().toStdString());

  EXPECT_EQ(Text(RunStateField), "Stop");
  // The performance field starts with a leading space before the zero count.
  EXPECT_EQ(Text(PerformanceField), " 0");
  EXPECT_EQ(Text(ClockField), "");
  EXPECT_EQ(Text(SpeedField), "");
  EXPECT_EQ(Text(MessageField), "");
  EXPECT_EQ(Text(TrackFileField), "");
  // The fields are found again by object name in their own bars, proving each global points at the
  // gadget in the right bar.
  EXPECT_EQ(TheStatusBar->findChild<TextGadget*>("2002"), TrackFileField);
  EXPECT_EQ(TheMessageLineBar->findChild<TextGadget*>("2000"), MessageField);

  // These buttons stay greyed until a layout window exists to enable them.
  for (int id : {1004, 1000, 1001, 1008, 1010, 1011}) {
    QWidget* button = Button(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->isEnabled()) << id << ": the layout window enables it";
  }
  // Stopped, not in CTC control mode, at speed 20: Start and both speed buttons are there to use.
  for (int id : {1005, 1002, 1003}) {
    QWidget* button = Button(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->isEnabled()) << id;
  }
  ASSERT_NE(Button(1009), nullptr);
  EXPECT_TRUE(Button(1009)->isEnabled()) << "zoom is the layout window's and always available";
  // One button of each pair is on the bar.
  EXPECT_EQ(Shown(1009), (std::vector<bool>{true, false}));
  // With sound off in the options the sound-on button is the one shown, and the other way round.
  const bool soundOn = store().GetOptionData().AlertSoundsOn != 0;
  // Exactly one of the two sound buttons is on the bar, the one that switches the current setting.
  EXPECT_EQ(Shown(1006), std::vector<bool>{!soundOn});
  EXPECT_EQ(Shown(1007), std::vector<bool>{soundOn});
  EXPECT_EQ(TheClientWindow, frame().centralWidget());
}

// Words are joined with single spaces: "/srv/My", "Tracks/main" and "line.trk" give "/srv/My
// Tracks/main line.trk".
TEST_F(FrameTest, CommandLineWordsMakeTheTrackPath) {
  Start({"/srv/My", "Tracks/main", "line.trk"});
  EXPECT_EQ(FieldText(store().TrackFilePath), "/srv/My Tracks/main line.trk");
  app_.reset();
  Start({"main.trk"});
  // A bare file name is taken relative to the program folder.
  EXPECT_EQ(FieldText(store().TrackFilePath), Folder().toStdString() + "main.trk");

  // Longer than the store keeps: refused with the limit, never kept cut; the last territory opens instead.
  app_.reset();
  messages.Calls.clear();
  // "/" plus 200 'd' is 201 characters, a joining space makes 202, and 54 'f' plus ".trk" add 58,
  // for the 260 the message reports.
  Start({"/" + QString(200, 'd'), QString(54, 'f') + ".trk"});
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text,
            "The path of the track file is too long.  It has 260 characters, and at most 254 can be kept.");
  // The refused path falls back to default.trk in the program folder rather than a truncated name.
  EXPECT_EQ(FieldText(store().TrackFilePath), Folder().toStdString() + "default.trk");
}

// Named on the command line at 200 characters, the demonstration copied there opens with its comments.
TEST_F(FrameTest, ATerritoryDeepInFoldersOpensFromTheCommandLine) {
  // A path of 200 characters, per the test's comment, ending in terr.trk, into which the
  // demonstration territory is copied.
  const QString track = QString::fromStdString(file_bytes::LongPath(folder_.path().toStdString(), 200, "terr.trk"));
  ASSERT_TRUE(QFile::copy(CORVANE_DEFAULT_TRK, track));
  Start({track});
  app_->ShowFrame();
  QCoreApplication::processEvents();  // the window's start-up loads the territory
  // The streamed front() is only evaluated when the expectation fails, i.e. when Calls is not
  // empty.
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
  EXPECT_EQ(FieldText(store().TrackFilePath), track.toStdString());
  // The comments path is the track path with its four-character ".trk" swapped for ".txt".
  EXPECT_EQ(store().WholeCommentsPath, track.chopped(4).toStdString() + ".txt");
  EXPECT_GT(QFileInfo(track.chopped(4) + ".txt").size(), 0) << "its comments beside it";
}

TEST_F(FrameTest, SetupFollowsTheOptions) {
  struct Case {
    uint8_t Classic, HelpMessages, LastAlert, Stack, Recording, CTC, ExternalIO;
  };
  // Three mixes of the seven settings, the last one with CTC control on.
  const Case cases[] = {{1, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1, 0}};
  Start();
  for (const Case& c : cases) {
    OptionData options = store().GetOptionData();
    options.ClassicDisplay = c.Classic;
    options.HelpMessagesOn = c.HelpMessages;
    options.DisplayLastAlert = c.LastAlert;
    options.StackMessage = c.Stack;
    // Flag10 is the option that the recording mode (11862) follows in the checks below.
    options.Flag10 = c.Recording;
    options.CTCControlOn = c.CTC;
    options.ExternalIOOn = c.ExternalIO;
    store().UpdateOptionData(options);
    // Mode 5 and speed "20" are set before each setup so that a mode kept or a field cleared by
    // setup can be seen afterwards.
    store().OperatingMode = 5;
    SpeedField->setText("20");
    frame().SetupWindow();

    CommandRegistry& commands = frame().Commands();
    EXPECT_EQ(commands.IsChecked(116), c.Classic == 1);
    EXPECT_EQ(commands.IsChecked(142), c.HelpMessages == 1);
    EXPECT_EQ(commands.IsChecked(11849), c.LastAlert == 1);
    EXPECT_EQ(commands.IsChecked(11868), c.Stack == 1);
    EXPECT_EQ(commands.IsChecked(11864), c.CTC == 1);
    EXPECT_EQ(commands.IsChecked(11865), c.ExternalIO == 1);
    EXPECT_FALSE(commands.IsChecked(11863));
    if (c.CTC) {
      EXPECT_FALSE(commands.IsChecked(11866) || commands.IsChecked(11862));
      EXPECT_EQ(store().OperatingMode, 5) << "CTC control mode keeps its mode";
      EXPECT_EQ(Text(RunStateField), "");
      EXPECT_EQ(Text(SpeedField), "");
    } else {
      EXPECT_EQ(commands.IsChecked(11862), c.Recording == 1);
      EXPECT_EQ(commands.IsChecked(11866), c.Recording == 0);
      // Without CTC control the mode becomes the recording option's value, 0 or 1.
      EXPECT_EQ(store().OperatingMode, c.Recording);
      EXPECT_EQ(Text(RunStateField), "Stop");
    }
    EXPECT_TRUE(Command(116)->isChecked() == (c.Classic == 1));
  }
}

// A No answer leaves the run going and the timers active; only Yes through close() stops them.
TEST_F(FrameTest, ExitAsksAndOnlyYesStopsTheTimers) {
  Start();
  ShellService& shell = store().Shell();
  shell.SetTimer(0, 500);
  shell.SetTimer(1, 500);
  store().Run.SimStopped = 0;

  messages.ScriptAnswers({MessageResult::No});
  EXPECT_TRUE(frame().Commands().Dispatch(res::CM_EXIT));
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Do you want to exit?");
  EXPECT_EQ(messages.Calls[0].Caption, "Corvane Version 3.5");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Question);
  EXPECT_EQ(messages.Calls[0].Buttons, MessageButtons::YesNo);
  // Answering No must leave timer 0 still active and the run still going.
  EXPECT_TRUE(frame().Timers().IsActive(0));
  EXPECT_EQ(ClosingDown, 0);
  EXPECT_EQ(+store().Run.SimStopped, 0);
  EXPECT_EQ(+store().Run.SimPaused, 0);
  EXPECT_EQ(Text(RunStateField), "Run");

  messages.ScriptAnswers({MessageResult::Yes});
  frame().show();
  // close() is what asks here; the Yes answer lets it stop both timers and write the option and
  // window column files into the program folder.
  EXPECT_TRUE(frame().close());
  EXPECT_FALSE(frame().Timers().IsActive(0));
  EXPECT_FALSE(frame().Timers().IsActive(1));
  EXPECT_EQ(ClosingDown, 1);
  EXPECT_EQ(+store().Run.SimStopped, 1);
  // Both settings files are written into the program folder as part of closing.
  EXPECT_TRUE(QFile::exists(Folder() + "CV3 option.tds"));
  EXPECT_TRUE(QFile::exists(Folder() + "CV3 window column.tds"));
}

// Settings written by a Yes at exit are read back when the next app starts in the same folder.
TEST_F(FrameTest, SettingsSavedAtExitAreReadAtTheNextStart) {
  Start();
  EXPECT_EQ(+store().FirstRunHints, 1) << "no option file yet";
  EXPECT_EQ(FieldText(store().TrackFilePath), Folder().toStdString() + "default.trk");
  OptionData options = store().GetOptionData();
  options.ClassicDisplay = 1;
  options.EIOLastReceived = 77;
  store().UpdateOptionData(options);
  SetFieldText(store().TrackFilePath, "/srv/lines/north.trk");
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(frame().close());

  app_.reset();
  Start();
  EXPECT_EQ(+store().FirstRunHints, 0);
  EXPECT_EQ(FieldText(store().TrackFilePath), "/srv/lines/north.trk");
  EXPECT_TRUE(frame().Commands().IsChecked(116));
  // EIOLastReceived was 77 when saved, yet comes back as -1 like the CTC one.
  EXPECT_EQ(+store().GetOptionData().EIOLastReceived, -1) << "sequence numbers start afresh";
  EXPECT_EQ(+store().GetOptionData().CTCLastReceived, -1);
}

TEST_F(FrameTest, DamagedOptionFileStartsWithDefaults) {
  Start();
  const OptionData fresh = store().GetOptionData();
  app_.reset();
  // An empty file, a short text and 5000 bytes of 0xff each start the app with the defaults.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("not an option file"), QByteArray(5000, '\xff')}) {
    QFile file(Folder() + "CV3 option.tds");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    Start();
    EXPECT_EQ(+store().FirstRunHints, 1) << bytes.size();
    EXPECT_EQ(FieldText(store().TrackFilePath), Folder().toStdString() + "default.trk");
    const OptionData now = store().GetOptionData();
    // The whole struct is compared byte for byte against the options of a start that had no option
    // file.
    EXPECT_EQ(std::memcmp(&now, &fresh, sizeof now), 0) << bytes.size();
    EXPECT_EQ(Text(RunStateField), "Stop");
    app_.reset();
  }
}

TEST_F(FrameTest, AltXAsksToExit) {
  Start();
  QShortcut* altX = nullptr;
  for (QShortcut* shortcut : frame().findChildren<QShortcut*>()) {
    // The shortcut is found by its key sequence among the frame's children, then fired directly
    // without a key press.
    if (shortcut->key() == QKeySequence("Alt+X")) altX = shortcut;
  }
  ASSERT_NE(altX, nullptr);
  messages.ScriptAnswers({MessageResult::No});
  emit altX->activated();
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Do you want to exit?");
}

// Waits through the events that come until the button (the bar follows its commands now and then) shows
// `enabled`; false when it never does.
bool ButtonTurns(QWidget* button, bool enabled) {
  // Gives up after 20 seconds; each wait ends within 100 ms so the elapsed time is checked again
  // even when no event comes.
  QElapsedTimer waited;
  waited.start();
  while (button->isEnabled() != enabled && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  return button->isEnabled() == enabled;
}

// The clock holds while About is up: the bar reads "Stop", and its buttons say so too (no Stop for a clock
// that stands); once About closes the run's own state is back on the bar and its buttons.
TEST_F(FrameTest, AboutHoldsTheClockWhileOpenAndTheButtonsAgreeWithTheBar) {
  // Both a running and a stopped run are tried, each in a fresh app that is reset at the end of
  // the pass.
  for (const uint8_t stopped : {0, 1}) {
    SCOPED_TRACE(stopped ? "a stopped run" : "a running run");
    Start();
    // Events are processed first so that the layout window's start-up does not overwrite the run
    // state set next.
    QCoreApplication::processEvents();  // the layout window's start-up, before the run state is set
    store().Run.SimStopped = stopped;
    store().Run.RunEnded = 0;
    RunStateField->setText(stopped ? "Stop" : "Run");
    // The bar must match the run before About opens, or the change seen inside the dialog would
    // prove nothing.
    ASSERT_TRUE(ButtonTurns(Button(res::CM_STOP), !stopped));
    QString version, runState;
    uint8_t paused = 0;
    bool stopTurned = false, startAsRun = false;
    // The callback runs while About is open, records what the bar and store show, then accepts the
    // dialog so Dispatch returns.
    WhenModalOpens([&](QWidget* modal) {
      ASSERT_NE(modal, nullptr);
      EXPECT_EQ(modal->objectName(), "36");
      if (auto* field = modal->findChild<QLabel*>("106")) version = field->text();
      runState = RunStateField->text();
      paused = store().Run.SimPaused;
      // Both the bar button and the command itself must be greyed for the Stop check to count.
      stopTurned = ButtonTurns(Button(res::CM_STOP), false) && !Command(res::CM_STOP)->isEnabled();
      startAsRun = Button(res::CM_START)->isEnabled() == (stopped == 1);
      qobject_cast<QDialog*>(modal)->accept();
    });
    EXPECT_TRUE(frame().Commands().Dispatch(res::CM_ABOUT));
    EXPECT_EQ(version, "3.5");
    EXPECT_EQ(runState, "Stop");
    EXPECT_EQ(paused, 1);
    EXPECT_TRUE(stopTurned) << "Stop greyed while the clock holds";
    EXPECT_TRUE(startAsRun) << "Start as the run has it";
    EXPECT_EQ(+store().Run.SimPaused, 0);
    EXPECT_EQ(Text(RunStateField), stopped ? "Stop" : "Run");
    EXPECT_TRUE(ButtonTurns(Button(res::CM_STOP), !stopped)) << "Stop as the run has it again";
    EXPECT_EQ(Button(res::CM_START)->isEnabled(), stopped == 1);
    app_.reset();
  }
}

TEST_F(FrameTest, HelpIsNotAvailable) {
  Start();
  EXPECT_TRUE(frame().Commands().Dispatch(res::CM_HELP));
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text,
            "The \"Help\" function is not available on this system.  Please refer to the \"Corvane 3\" manual for "
            "answers to questions.");
  EXPECT_EQ(messages.Calls[0].Caption, "Corvane Version 3.5 Error");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
  // Calling the service directly shows the same message again, a second recorded call.
  store().Shell().ShowHelpNotAvailable();
  EXPECT_EQ(messages.Calls.size(), 2u);
}

TEST_F(FrameTest, RecentFilesGoAheadOfExitOnce) {
  Start();
  // Slots 0 and 2 are filled and slot 1 left empty, so only ids 2000 and 2002 appear.
  SetFieldText(store().OldFileList[0], kPathChars, "/lines/one.trk");
  SetFieldText(store().OldFileList[2], kPathChars, "/lines/R&D.trk");
  int opened = -1;
  // Handlers on all ten recent-file ids record which one a trigger reaches.
  for (int id = 2000; id < 2010; ++id) frame().Commands().SetHandler(id, [&opened, id] { opened = id; });
  store().Shell().InsertOldFileMenu();
  // Inserted twice, yet the list must appear only once ahead of Exit.
  store().Shell().InsertOldFileMenu();

  auto fileTail = [&] {
    QStringList ids;
    for (QAction* item : frame().FileMenu()->actions()) {
      if (!item->isSeparator()) ids << item->objectName();
    }
    // The items after 7202, the last fixed item before the recent files, through to Exit (125).
    return ids.mid(ids.indexOf("7202") + 1);
  };
  EXPECT_EQ(fileTail(), (QStringList{"2000", "2002", "125"}));
  // The "&" is doubled so the menu shows it as a character rather than as a mnemonic marker.
  EXPECT_EQ(Command(2002)->text(), "/lines/R&&D.trk");
  Command(2002)->trigger();
  EXPECT_EQ(opened, 2002);

  // The new file goes to the front and the others move down one slot: one.trk to 2001, the empty
  // slot to 2, R&D.trk to 2003.
  FileCommands(store()).AddOldFile("/lines/two.trk");
  EXPECT_EQ(fileTail(), (QStringList{"2000", "2001", "2003", "125"}));
  EXPECT_EQ(Command(2000)->text(), "/lines/two.trk");
  EXPECT_EQ(Command(2001)->text(), "/lines/one.trk");
}

TEST_F(FrameTest, CoreServicesReachTheFields) {
  Start();
  ShellService& shell = store().Shell();
  shell.ShowStatusText(StatusPane::Clock, "08:30");
  shell.ShowStatusText(StatusPane::Speed, "20");
  shell.ShowStatusText(StatusPane::Performance, " 12 trains");
  shell.ShowStatusText(StatusPane::Alert, "ALERT 0001");
  EXPECT_EQ(Text(ClockField), "08:30");
  EXPECT_EQ(Text(SpeedField), "20");
  EXPECT_EQ(Text(PerformanceField), " 12 trains");
  EXPECT_EQ(Text(MessageField), "ALERT 0001");

  SetFieldText(store().TrackFilePath, "/home/dispatcher/tracks/abc.trk");
  shell.ShowTrackFileName();
  EXPECT_EQ(TrackFileField->toolTip(), "/home/dispatcher/tracks/abc.trk");
  EXPECT_TRUE(Text(TrackFileField).endsWith("/abc.trk")) << Text(TrackFileField).toStdString();

  shell.CheckMenuItem(11863, true);
  EXPECT_TRUE(Command(11863)->isChecked());
  shell.SetTimer(2, 1100);
  EXPECT_EQ(frame().Timers().Interval(2), 1100);
  shell.KillTimer(2);
  EXPECT_FALSE(frame().Timers().IsActive(2));
  // Playing a file that does not exist reports false.
  EXPECT_FALSE(shell.PlayWaveFile(Folder().toStdString() + "missing.wav"));

  // Each swap hides the visible zoom button and shows the other one, so two swaps restore the
  // start.
  shell.SwapZoomButtons();
  EXPECT_EQ(Shown(1009), (std::vector<bool>{false, true}));
  shell.SwapZoomButtons();
  EXPECT_EQ(Shown(1009), (std::vector<bool>{true, false}));
}

// The zoom button's picture names what a press does: the magnifier with "-" (Zoom Out) while the
// layout is at full size, with "+" (Zoom In) while it is halved.
// On an 800 x 600 screen (the message bars' small font) the status bar's file field keeps the file's own name
// whole and cuts the folders, in their middle; the whole path shows on hover.
TEST_F(FrameTest, TheTrackFileFieldKeepsTheFilesNameWholeAndCutsTheFolders) {
  Start();
  app_->ShowFrame();
  frame().showNormal();
  frame().setGeometry(0, 0, 800, 600);
  // The width must be the 800 the test needs; the assertion confirms the screen's size before
  // anything depends on it.
  ASSERT_EQ(frame().screen()->geometry().width(), 800) << "the offscreen screen";
  QCoreApplication::processEvents();  // the start-up's own territory is in first
  for (const QString& path :
       {QString("/home/dispatcher/territories/midland division/1987/Millbrook Junction.trk"),
        QString("C:\\Corvane\\Territories\\Eastern Region\\Harbour.trk"), QString("/t/default.trk")}) {
    SetFieldText(store().TrackFilePath, path.toStdString());
    store().Shell().ShowTrackFileName();
    QCoreApplication::processEvents();
    const QString shown = Text(TrackFileField);
    // The name starts after the last '/' or '\\'; with neither, lastIndexOf gives -1 and the whole
    // path is the name.
    const QString name = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
    // A cut path keeps its first character or starts with the ellipsis character U+2026.
    EXPECT_TRUE(shown.startsWith(path.left(1)) || shown.startsWith(QChar(0x2026))) << shown.toStdString();
    // The shown text must fit the field's content width in the field's own font.
    EXPECT_LE(TrackFileField->fontMetrics().horizontalAdvance(shown), TrackFileField->contentsRect().width())
        << shown.toStdString();
    EXPECT_EQ(TrackFileField->toolTip(), path);
  }
  EXPECT_EQ(Text(TrackFileField), "/t/default.trk") << "a path that fits is shown whole";
}

// How a path is cut: the folders first, in their middle, then the name itself only when it alone is wider
// than the field.
TEST(ElidedPathTest, CutsTheFoldersBeforeTheName) {
  EnsureQApplication();
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(10);
  const QFontMetrics metrics(font);
  // c is the width of one 'x', so c * 24 is a field about 24 characters wide.
  const int c = metrics.horizontalAdvance('x');
  const QString path = "/home/dispatcher/tracks/Main Line.trk";
  const QString dots(QChar(0x2026));
  // Given exactly the path's own width, the path comes back unchanged.
  EXPECT_EQ(ElidedPath(metrics, path, metrics.horizontalAdvance(path)), path);
  const QString cut = ElidedPath(metrics, path, c * 24);
  EXPECT_TRUE(cut.endsWith("/Main Line.trk")) << cut.toStdString();
  EXPECT_TRUE(cut.startsWith("/h")) << cut.toStdString();
  EXPECT_TRUE(cut.contains(dots));
  EXPECT_LE(metrics.horizontalAdvance(cut), c * 24);
  // At the width of the ellipsis plus the name, every folder is dropped and the name stays whole.
  EXPECT_EQ(ElidedPath(metrics, path, metrics.horizontalAdvance(dots + "Main Line.trk")), dots + "Main Line.trk");
  // At about 8 characters even the name is too wide, so the name itself is cut, keeping its start
  // and its end.
  const QString name = ElidedPath(metrics, path, c * 8);
  EXPECT_LE(metrics.horizontalAdvance(name), c * 8);
  EXPECT_TRUE(name.startsWith("Ma") && name.endsWith("trk")) << name.toStdString();
  EXPECT_EQ(ElidedPath(metrics, "Main Line.trk", metrics.horizontalAdvance("Main Line.trk")), "Main Line.trk");
}

TEST_F(FrameTest, TheZoomButtonShowsWhatAPressWillDo) {
  Start();
  // The picture of the visible zoom action, drawn at 20 x 20, or a null image when none is
  // visible.
  auto shownPicture = [] {
    for (QAction* action : TheControlBar->actions()) {
      if (action->objectName() == "1009" && action->isVisible()) return action->icon().pixmap(20, 20).toImage();
    }
    return QImage();
  };
  // The upright stroke of the "+" crosses this point; the "-" and the ring leave it clear.
  auto showsPlus = [](const QImage& picture) { return qAlpha(picture.pixel(8, 6)) > 0; };
  auto showsMinus = [](const QImage& picture) { return qAlpha(picture.pixel(6, 8)) > 0; };

  ASSERT_EQ(store().ZoomDivisor, 1);
  QImage picture = shownPicture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(showsMinus(picture));
  EXPECT_FALSE(showsPlus(picture));

  // Toggling zoom halves the layout (divisor 2), and the picture changes to "+".
  TheLayoutWindow->CmToggleZoom();
  ASSERT_EQ(store().ZoomDivisor, 2);
  picture = shownPicture();
  EXPECT_TRUE(showsMinus(picture));
  EXPECT_TRUE(showsPlus(picture));

  TheLayoutWindow->CmToggleZoom();
  EXPECT_FALSE(showsPlus(shownPicture()));
}

TEST_F(FrameTest, LoadingATerritoryClosesDataWindowsButNotTheCTCOnes) {
  Start();
  // QPointer becomes null when its widget is deleted, which is how the closing is observed.
  QPointer<QWidget> active = new QWidget;
  QPointer<QWidget> ctc = new QWidget;
  QPointer<QWidget> platform = new QWidget;
  TheDataWindows.ActiveTrains = active;
  TheDataWindows.CTCActiveTrains = ctc;
  // Any platform window slot is closed, here slot 99.
  TheDataWindows.PlatformWindows[99] = platform;
  store().Shell().CloseDataWindows();
  EXPECT_TRUE(active.isNull());
  EXPECT_TRUE(platform.isNull());
  EXPECT_TRUE(TheDataWindows.ActiveTrains.isNull());
  ASSERT_FALSE(ctc.isNull());
  // Destroying the app takes the CTC window with the frame, so it is null afterwards.
  app_.reset();  // the frame's end takes the CTC windows too
  EXPECT_TRUE(ctc.isNull());
}

// A track file the user names is refused aloud; the remembered one of the last run is not.
TEST_F(FrameTest, ANamedTrackFileThatCannotBeLoadedIsReported) {
  const std::string missing = Folder().toStdString() + "no such territory.trk";
  Start({QString::fromStdString(missing)});
  QCoreApplication::processEvents();  // the layout window's start-up loads the territory
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Could not open track territory file \"" + missing + "\".");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
  // After the refusal the path is the bare "default.trk", without the program folder.
  EXPECT_EQ(FieldText(store().TrackFilePath), "default.trk") << "an empty territory, as after a silent failure";

  app_.reset();
  messages.Calls.clear();
  // With no words the remembered default.trk is tried and, not found, fails silently.
  Start();  // the remembered default.trk is not in the scratch folder
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages.Calls.empty());
}

// Maximizing needs a window manager; without one the frame keeps its normal place, which must
// show the territory, not only the caption. A place the frame already has is kept.
TEST_F(FrameTest, TheFrameTakesMostOfTheScreenBeforeItIsMaximized) {
  // NormalFramePlace must stay inside the screen, cover at least 80% of each side and share the
  // screen's centre.
  const QRect screen(0, 0, 1280, 1024);
  const QRect place = NormalFramePlace(screen);
  EXPECT_TRUE(screen.contains(place));
  EXPECT_GE(place.width(), 1280 * 8 / 10);
  EXPECT_GE(place.height(), 1024 * 8 / 10);
  EXPECT_EQ(place.center(), screen.center());

  // The offscreen platform, like a display with no window manager, does not maximize.
  Start();
  app_->ShowFrame();
  // The frame reports itself maximized as asked, yet its geometry is the normal place on the
  // available screen area.
  EXPECT_TRUE(frame().isMaximized()) << "asked for";
  EXPECT_EQ(frame().geometry(), NormalFramePlace(frame().screen()->availableGeometry()));

  app_.reset();
  Start();
  // A geometry set before showing is kept as it is.
  frame().setGeometry(40, 30, 700, 400);
  app_->ShowFrame();
  EXPECT_EQ(frame().geometry(), QRect(40, 30, 700, 400));
}

}  // namespace
