/*
 * Builds the main frame: its menu bar from the resource table, the control bar, status bar and
 * message line, and Alt-key shortcuts that work from any window. The frame also opens the list
 * windows and dialogs and carries out the exit. Every menu item, button and shortcut goes through
 * one command registry, commands_. Handlers are bound by id, and enablers are asked when a menu
 * opens and by a 250-millisecond timer. Dialogs that must hold the run go through RunHeldDialog.
 * On exit, CanClose asks first, then stops the timers and closes windows so their places are
 * stored before the options are saved.
 */
#include "shell/corvane3_dec.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "dialogs/alert_dialog.h"
#include "dialogs/random_dialogs.h"
#include "dialogs/run_dialogs.h"
#include "dialogs/territory_info.h"
#include "interface/outgoing.h"
#include "interface/qt/interface_folder_dialogs.h"
#include "lists/active_lists.h"
#include "lists/ctc_permit_list.h"
#include "lists/detector_list.h"
#include "lists/entexit_list.h"
#include "lists/option_reports.h"
#include "lists/os_list.h"
#include "lists/performance.h"
#include "lists/permit_list.h"
#include "lists/slow_list.h"
#include "lists/start_list.h"
#include "lists/territory_report.h"
#include "lists/track_report.h"
#include "lists/train_graph.h"
#include "lists/train_type_list.h"
#include "lists/train_window.h"
#include "platform/bar_fields.h"
#include "platform/help.h"
#include "platform/owned_window.h"
#include "resources/main_menu.h"
#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "shell/about.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "shell/glyphs.h"
#include "shell/shell_service.h"
#include "shell/track_path.h"
#include "shell/train_lists.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/playback_file.h"
#include "store/settings_files.h"
#include "store/stop_status.h"

namespace {

// The main menu's Alt keys from a window the frame owns: the menu bar takes them only while the frame is the
// active window, and an owned window has no menu of its own. What the owned window takes itself (a button's
// Alt key) comes first: only a key press that reaches its widgets is looked at.
class OwnedWindowMenuKeys : public QObject {
 public:
  // The filter is installed on the whole application, so key presses from every widget pass
  // through it. It is parented to the frame and goes with it.
  explicit OwnedWindowMenuKeys(QMainWindow* frame) : QObject(frame), frame_(frame) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  // Returning true consumes the key press. Returning false lets it reach its widget as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Alt on its own counts: Alt with Shift or Ctrl, or a held key repeating, passes through.
    if (key->modifiers() != Qt::AltModifier || key->isAutoRepeat()) return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    // Only top-level windows owned by this frame are handled: the frame's own Alt keys stay with
    // its menu bar, and unrelated windows are left alone.
    if (window == frame_ || !IsOwnedWindow(window) || !window->parentWidget() ||
        window->parentWidget()->window() != frame_)
      return false;
    // Compared with the mnemonic of each menu title, so for example a title "&File" matches Alt+F.
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key->key())));
    // Disabled or hidden menus and plain actions on the bar are skipped.
    for (QAction* action : frame_->menuBar()->actions()) {
      if (!action->menu() || !action->isEnabled() || !action->isVisible()) continue;
      if (QKeySequence::mnemonic(action->text()) != pressed) continue;
      // Opened with its first item highlighted, as the menu bar's own Alt key opens it.
      frame_->menuBar()->setActiveAction(action);
      QMenu* menu = action->menu();
      // Separators and disabled or hidden items are passed over. A menu with no usable item opens
      // with nothing highlighted.
      for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isEnabled() || !item->isVisible()) continue;
        menu->setActiveAction(item);
        break;
      }
      return true;
    }
    return false;
  }

 private:
  QMainWindow* frame_;
};

// Each pointer is deleted and left null; null entries are skipped.
void DeleteWindow(QPointer<QWidget>& window) {
  // Deleting a null pointer does nothing, so empty slots need no check.
  delete window.data();
  window = nullptr;
}

template <size_t N>
void DeleteWindows(std::array<QPointer<QWidget>, N>& windows) {
  for (auto& window : windows) DeleteWindow(window);
}

}  // namespace

// Uses the error caption, Captions[1].
void ShowHelpNotAvailable(Corvane3Data& store) {
  store.Messages().ShowMessage(res::kHelpNotAvailable, FieldText(store.Captions[1], kCaptionChars), MessageIcon::Error,
                               MessageButtons::Ok);
}

// The train printer exists before the menus and commands are bound, because the print handlers use
// printer_. A null client gets an empty placeholder.
TCorvane3Dec::TCorvane3Dec(Corvane3Data& store, const QString& caption, QWidget* client) : store_(store) {
  setObjectName("TCorvane3Dec");
  setWindowTitle(caption);
  ClosingDown = 0;
  store_.Run.DialogOpen = 0;
  printer_ = std::make_unique<TTrainPrinter>();
  // Print errors are shown as an error box with OK, through the store's message service.
  printer_->SetErrorReporter([this](const std::string& text, const std::string& caption) {
    store_.Messages().ShowMessage(text, caption, MessageIcon::Error, MessageButtons::Ok);
  });
  SetTheTrainPrinter(printer_.get());
  BuildMenu();
  BindCommands();
  SetClient(client);
}

TCorvane3Dec::~TCorvane3Dec() {
  // The alert window goes while the layout window it repaints is whole.
  delete TheAlertWindow.data();
  // CloseDataWindows does not cover the two CTC lists, so they are deleted here by name.
  CloseDataWindows();
  DeleteWindow(TheDataWindows.CTCActiveTrains);
  DeleteWindow(TheDataWindows.CTCActivePermits);
  // The globals are cleared only if they still point to this frame and its printer.
  if (TheMainFrame == this) TheMainFrame = nullptr;
  if (TheTrainPrinter() == printer_.get()) SetTheTrainPrinter(nullptr);
}

void TCorvane3Dec::SetClient(QWidget* client) {
  // The frame always has a central widget, even before the layout window exists.
  if (!client) {
    client = new QWidget;
    client->setObjectName("EmptyClient");
  }
  setCentralWidget(client);  // the frame owns it and deletes the one it replaces
  client_ = client;
  TheClientWindow = client;
}

void TCorvane3Dec::BuildMenu() {
  QMenuBar* bar = menuBar();
  // An entry with a nonzero id is an action placed straight on the bar. An entry with id 0 is a
  // menu, and within a menu an item with id 0 is a separator.
  for (const res::MenuEntry& entry : res::kMainMenu) {
    if (entry.Id != 0) {
      bar->addAction(commands_.Action(entry.Id, entry.Text));
      continue;
    }
    QMenu* menu = bar->addMenu(entry.Text);
    // With the '&' taken out, "&File" becomes "File", which is how fileMenu_ is found below.
    menu->setObjectName(QString(entry.Text).remove('&'));
    // Enabled states are brought up to date just before each menu shows.
    connect(menu, &QMenu::aboutToShow, this, [this] { commands_.UpdateEnabled(); });
    for (const res::MenuItem& item : entry.Items) {
      if (item.Id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(commands_.Action(item.Id, item.Text));
      }
    }
    if (menu->objectName() == "File") fileMenu_ = menu;
  }
  new OwnedWindowMenuKeys(this);
  for (const res::Accelerator& accelerator : res::kAccelerators) {
    const int id = accelerator.Id;
    // ApplicationShortcut lets Alt plus the table's letter fire from any window of the program,
    // not only the frame.
    auto* shortcut = new QShortcut(QKeySequence(QString("Alt+") + QChar(accelerator.Key).toUpper()), this);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id] { commands_.Dispatch(id); });
  }
}

void TCorvane3Dec::BindCommands() {
  commands_.SetHandler(res::CM_EXIT, [this] { CmExit(); });
  commands_.SetHandler(res::CM_ABOUT, [this] { CmAbout(); });
  commands_.SetHandler(res::CM_HELP, [this] { CmHelp(); });
  commands_.SetHandler(res::CM_CTC_FOLDER, [this] { CmCTCFolder(); });
  commands_.SetHandler(res::CM_EIO_FOLDER, [this] { CmExternalIOFolder(); });
  commands_.SetHandler(res::CM_OS_POINTS, [this] { CmOSPoints(); });
  commands_.SetHandler(res::CM_TRAIN_SCHEDULE, [this] { CmTrainSchedule(); });
  commands_.SetHandler(res::CM_ENTRANCE_EXIT, [this] { CmEntranceExit(); });
  commands_.SetHandler(res::CM_WAYSIDE_DETECTORS, [this] { CmWaysideDetectors(); });
  commands_.SetHandler(res::CM_START_TIME, [this] { CmStartTime(); });
  commands_.SetHandler(res::CM_TRAIN_TYPES, [this] { CmTrainTypes(); });
  // The three random-parameter commands share one handler that picks the dialog by id.
  for (int id : {res::CM_RANDOM_DETECTORS, res::CM_RANDOM_FAILURES, res::CM_RANDOM_TRAINS}) {
    commands_.SetHandler(id, [this, id] { CmRandomParameters(id); });
  }
  commands_.SetHandler(res::CM_ALERT_PARAMETERS, [this] { CmAlertParameters(); });
  commands_.SetHandler(res::CM_FUNCTION_ACTIVATION, [this] {
    TFunctionActiveDialog dialog(this, store_);
    RunHeldDialog(dialog);
  });
  commands_.SetHandler(res::CM_BLOCK_PERMITS, [this] {
    OpenListWindow(TheDataWindows.BlockPermits, [this] { return new TTPermit(store_, this); });
  });
  commands_.SetHandler(res::CM_SLOW_ORDERS, [this] {
    OpenListWindow(TheDataWindows.SlowOrders, [this] { return new TTSlow(store_, this); });
  });
  commands_.SetHandler(res::CM_ACTIVE_PERMITS, [this] {
    // In CTC control mode the command opens the CTC list in its own slot, and otherwise the
    // simulation list.
    if (store_.GetOptionData().CTCControlOn == 1) {
      OpenListWindow(TheDataWindows.CTCActivePermits,
                     [this] { return new TCTCPermitActive(store_, TheLayoutWindow->TheEngine(), this); });
    } else {
      OpenListWindow(TheDataWindows.ActivePermits,
                     [this] { return new TPermitActive(store_, TheLayoutWindow->TheEngine(), this); });
    }
  });
  // Authorize and Cancel hand permits to the layout window's engine.
  commands_.SetEnabler(res::CM_ACTIVE_PERMITS, [] { return TheLayoutWindow != nullptr; });
  commands_.SetHandler(res::CM_ACTIVE_SLOW_ORDERS, [this] {
    OpenListWindow(TheDataWindows.ActiveSlowOrders, [this] { return new TSlowActive(store_, this); });
  });
  // In CTC control mode the field side keeps the slow orders.
  commands_.SetEnabler(res::CM_ACTIVE_SLOW_ORDERS, [this] { return store_.GetOptionData().CTCControlOn == 0; });
  commands_.SetHandler(res::CM_PRINT_SETUP, [this] { printer_->Setup(this); });
  commands_.SetHandler(res::CM_PRINT_ALERT_PARAMETERS, [this] {
    TTPrintAlertPar printout(store_);
    printer_->Print(this, printout);
  });
  commands_.SetHandler(res::CM_PRINT_RANDOM_PERFORMANCE, [this] {
    TTPrintRandom printout(store_);
    printer_->Print(this, printout);
  });
  commands_.SetHandler(res::CM_PERFORMANCE, [this] {
    OpenListWindow(TheDataWindows.Performance, [this] { return new TPerformWindow(store_, this); });
  });
  commands_.SetHandler(res::CM_TRAIN_GRAPH, [this] { CmTrainGraph(); });
  commands_.SetHandler(res::CM_ABOUT_TERRITORY, [this] { CmAboutTerritory(); });
  commands_.SetHandler(res::CM_PRINT_ALERTS, [this] {
    TTPrintAlerts printout(store_);
    printer_->Print(this, printout);
  });
  commands_.SetHandler(res::CM_PRINT_TRACK_DATA, [this] {
    TTPrintTrack printout(store_);
    printer_->Print(this, printout);
  });
  // Print Alerts is disabled while no alert line exists.
  commands_.SetEnabler(res::CM_PRINT_ALERTS, [this] { return store_.Run.AlertLinesUsed > 0; });
  // CTC control mode has a list of its own for the trains the field side reports.
  commands_.SetHandler(res::CM_ACTIVE_TRAINS, [this] {
    if (store_.GetOptionData().CTCControlOn == 1) {
      OpenCTCActiveTrainList(store_, this);
    } else {
      OpenActiveTrainList(store_, this);
    }
  });
  BindShellCommands();
}

QAction* TCorvane3Dec::AddButton(int id, int glyph) {
  // A second button for an id already on the bar gets an action of its own, tied to the same command.
  QAction* action;
  // Zoom has two buttons, and only one is shown at a time. Hiding an action hides its button, so a
  // zoom action that already exists gets a second action of its own. Without it, hiding one button
  // would hide both.
  if (commands_.Has(id) && id == res::CM_TOGGLE_ZOOM) {
    action = new QAction(this);
    commands_.Attach(id, action);
  } else {
    action = commands_.Action(id);
  }
  action->setIcon(Glyph(glyph));
  TheControlBar->addAction(action);
  // Each button is named by its command id as a number.
  if (QWidget* button = TheControlBar->widgetForAction(action)) button->setObjectName(QString::number(id));
  return action;
}

void TCorvane3Dec::BuildBars(bool soundOn, int screenWidth) {
  auto separator = [](QToolBar* bar, int pixels) {
    auto* gap = new QWidget;
    gap->setFixedWidth(pixels);
    bar->addWidget(gap);
  };

  // From left to right the bar holds the clock, the run state, Stop/Start, the speed,
  // Faster/Slower, sound, the alert buttons, zoom and view back/forward, with fixed gaps between
  // the groups.
  TheControlBar = new QToolBar("Control Bar", this);
  TheControlBar->setObjectName("ControlBar");
  TheControlBar->setMovable(false);
  TheControlBar->setFloatable(false);
  TheControlBar->setContextMenuPolicy(Qt::PreventContextMenu);
  QFont barFont = TheControlBar->font();
  barFont.setPointSize(15);
  TheControlBar->setFont(barFont);

  ClockField = new TextGadget("ClockField", 8, Qt::AlignHCenter);
  RunStateField = new TextGadget("RunStateField", 4, Qt::AlignHCenter);
  SpeedField = new TextGadget("SpeedField", 2, Qt::AlignHCenter);
  RunStateField->setText("Stop");

  TheControlBar->addWidget(ClockField);
  separator(TheControlBar, 2);
  TheControlBar->addWidget(RunStateField);
  separator(TheControlBar, 2);
  AddButton(res::CM_STOP, 38);
  AddButton(res::CM_START, 40);
  separator(TheControlBar, 2);
  TheControlBar->addWidget(SpeedField);
  separator(TheControlBar, 2);
  AddButton(res::CM_FASTER, 37);
  AddButton(res::CM_SLOWER, 41);
  separator(TheControlBar, 4);
  // Both sound buttons exist; the one that fits the option is shown.
  soundOn_ = AddButton(res::CM_SOUND_ON, 34);
  // With sounds on, the On button is hidden and the Off button shows, so the visible button always
  // turns to the other state.
  soundOff_ = AddButton(res::CM_SOUND_OFF, 33);
  (soundOn ? soundOn_ : soundOff_)->setVisible(false);
  separator(TheControlBar, 4);
  AddButton(res::CM_PREVIOUS_ALERT, 56);
  AddButton(res::CM_NEXT_ALERT, 57);
  AddButton(res::CM_GOTO_ALERT, 44);
  separator(TheControlBar, 4);
  zoomShown_ = AddButton(res::CM_TOGGLE_ZOOM, 93);
  // Starts hidden; SwapZoomButtons trades the two.
  zoomOther_ = AddButton(res::CM_TOGGLE_ZOOM, 45);
  zoomOther_->setVisible(false);
  separator(TheControlBar, 4);
  AddButton(res::CM_VIEW_BACK, 91);
  AddButton(res::CM_VIEW_FORWARD, 92);
  addToolBar(Qt::TopToolBarArea, TheControlBar);

  QFont messageFont = font();
  // The message bars' point size depends on the screen width passed in.
  messageFont.setPointSize(MessageBarPointSize(screenWidth));
  messageFont.setBold(false);
  messageFont.setItalic(false);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar");
  status->setFont(messageFont);
  status->setSizeGripEnabled(false);
  // The status gadgets are named by their resource ids as numbers.
  TrackFileField = new PathGadget(QString::number(res::IDG_TRACK_FILE_FIELD), 14);
  PerformanceField = new TextGadget(QString::number(res::IDG_PERFORMANCE_FIELD), 80, Qt::AlignLeft);
  status->addWidget(TrackFileField);
  status->addWidget(PerformanceField);
  // The stretch of 1 lets this label take the width the two gadgets leave.
  status->addWidget(new QLabel, 1);  // the bar's own message area
  setStatusBar(status);
  TheStatusBar = status;

  // The break puts the message line on a row of its own under the control bar.
  addToolBarBreak(Qt::TopToolBarArea);
  TheMessageLineBar = new QToolBar("Message Line", this);
  TheMessageLineBar->setObjectName("MessageLineBar");
  TheMessageLineBar->setMovable(false);
  TheMessageLineBar->setFloatable(false);
  TheMessageLineBar->setContextMenuPolicy(Qt::PreventContextMenu);
  TheMessageLineBar->setFont(messageFont);
  MessageField = new TextGadget(QString::number(res::IDG_MESSAGE_FIELD), 251, Qt::AlignLeft);
  TheMessageLineBar->addWidget(MessageField);
  auto* messageArea = new QLabel;
  messageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  TheMessageLineBar->addWidget(messageArea);
  addToolBar(Qt::TopToolBarArea, TheMessageLineBar);

  // The buttons follow their enablers; menus ask when they open, the bar now and then.
  auto* refresh = new QTimer(this);
  connect(refresh, &QTimer::timeout, this, [this] { commands_.UpdateEnabled(); });
  // So the buttons reflect their enablers at most a quarter second late.
  refresh->start(250);
}

void TCorvane3Dec::SetupWindow() {
  // Every field and check is reset to match the stored options, since this runs once the window
  // exists.
  FileCommands(store_).InsertOldFileMenu();
  if (TrackFileField) TrackFileField->SetPath("");
  if (PerformanceField) PerformanceField->setText(" 0");
  if (MessageField) MessageField->setText("");
  if (RunStateField) RunStateField->setText("Stop");

  for (int id : {res::CM_BLOCK_LENGTHS, res::CM_BLOCK_SIGNAL_DIRECTION, res::CM_BLOCK_NAME, res::CM_BLOCK_SPEEDS}) {
    commands_.Check(id, false);
  }
  const OptionData options = store_.GetOptionData();
  commands_.Check(res::CM_CLASSIC_DISPLAY, options.ClassicDisplay == 1);
  commands_.Check(res::CM_HELP_MESSAGES, options.HelpMessagesOn == 1);
  commands_.Check(res::CM_DISPLAY_LAST_ALERT, options.DisplayLastAlert == 1);
  commands_.Check(res::CM_STACK_MESSAGE, options.StackMessage == 1);

  for (int id : {res::CM_MODE_SIMULATION, res::CM_MODE_RECORDING, res::CM_MODE_PLAYBACK}) commands_.Check(id, false);
  // In CTC control mode the run state and speed fields are blanked, and neither Simulation nor
  // Recording is checked.
  if (options.CTCControlOn == 1) {
    commands_.Check(res::CM_MODE_CTC, true);
    if (RunStateField) RunStateField->setText("");
    if (SpeedField) SpeedField->setText("");
    // The field side is asked for the state of everything it controls.
    xfer::BuildCTCAllDataMsg(store_);
  } else {
    commands_.Check(res::CM_MODE_CTC, false);
  }
  commands_.Check(res::CM_MODE_EXTERNAL_IO, options.ExternalIOOn == 1);
  if (options.CTCControlOn != 1) {
    // Otherwise Flag10 picks Recording (OperatingMode 1) or Simulation (OperatingMode 0). External
    // I/O is checked on its own, whatever the mode.
    const bool recording = options.Flag10 != 0;
    commands_.Check(recording ? res::CM_MODE_RECORDING : res::CM_MODE_SIMULATION, true);
    store_.OperatingMode = recording ? 1 : 0;
  }
  commands_.UpdateEnabled();
}

void TCorvane3Dec::ShowTrackFileName() {
  if (TrackFileField) {
    TrackFileField->SetPath(QString::fromStdString(FieldText(store_.TrackFilePath, kPathChars)));
  }
}

void TCorvane3Dec::CloseDataWindows() {
  DataWindows& w = TheDataWindows;
  // Fourteen single-window slots, then the four arrays of windows. The two CTC lists are not among
  // them.
  for (QPointer<QWidget>* window :
       {&w.TrainData, &w.TrainTypes, &w.Detectors, &w.EntranceExit, &w.SlowOrders, &w.BlockPermits, &w.StartTimes,
        &w.OSData, &w.TrainOS, &w.ActiveTrains, &w.ActiveSlowOrders, &w.ActivePermits, &w.TrainGraph, &w.Performance}) {
    DeleteWindow(*window);
  }
  DeleteWindows(w.ArrivalWindows);
  DeleteWindows(w.PlatformWindows);
  DeleteWindows(w.EntryRequestDialogs);
  DeleteWindows(w.PermitRequestDialogs);
}

bool TCorvane3Dec::CanClose() {
  MessageResult answer;
  {
    // The braces end the hold as soon as the question is answered, before any cleanup starts.
    StopStatusGuard hold(store_);
    answer = store_.Messages().ShowMessage(res::kExitQuestion, FieldText(store_.Captions[0], kCaptionChars),
                                           MessageIcon::Question, MessageButtons::YesNo);
  }
  // Any answer but Yes leaves everything running as it was.
  if (answer != MessageResult::Yes) return false;
  store_.Shell().KillTimer(res::TIMER_TICK);
  store_.Shell().KillTimer(res::TIMER_DISPLAY);
  // ClosingDown is still 0 here, so the alert window's destructor still clears its flag and asks
  // for a layout repaint.
  if (store_.AlertWindowOpen) delete TheAlertWindow.data();
  ClosingDown = 1;
  // SimStopped marks the run stopped before the windows close and the options are saved.
  store_.Run.SimStopped = 1;
  // The open lists and the help store their places first, so that the window-column file keeps them.
  CloseDataWindows();
  CloseHelp();
  // A new territory leaves the CTC lists open; the exit closes them too.
  DeleteWindow(TheDataWindows.CTCActiveTrains);
  DeleteWindow(TheDataWindows.CTCActivePermits);
  SettingsFiles(store_).SaveOptions();  // reports its own failure; the exit goes on
  PlaybackFile(store_).Close();
  return true;
}

void TCorvane3Dec::closeEvent(QCloseEvent* event) {
  // Once the exit has been confirmed, closeConfirmed_ lets any later close event through without
  // asking again.
  if (closeConfirmed_ || CanClose()) {
    closeConfirmed_ = true;
    CloseHelp();
    event->accept();
  } else {
    event->ignore();
  }
}

void TCorvane3Dec::InsertMenuItem(int id, const QString& text, int beforeId) {
  // Actions for id already in the menus are dropped first, so the item is never there twice. If
  // beforeId has no action in any menu, the item is only removed.
  commands_.DropActions(id);
  QAction* before = commands_.Find(beforeId);
  for (QAction* entry : menuBar()->actions()) {
    QMenu* menu = entry->menu();
    if (menu && before && menu->actions().contains(before)) {
      menu->insertAction(before, commands_.Action(id, text));
      return;
    }
  }
}

void TCorvane3Dec::RemoveMenuItem(int id) { commands_.DropActions(id); }

void TCorvane3Dec::SwapZoomButtons() {
  // Swapping the pointers keeps zoomShown_ naming the visible button after each toggle.
  if (!zoomShown_ || !zoomOther_) return;
  zoomOther_->setVisible(true);
  zoomShown_->setVisible(false);
  std::swap(zoomShown_, zoomOther_);
}

void TCorvane3Dec::SwapSoundButtons() {
  if (!soundOn_ || !soundOff_) return;
  // Whichever sound button is shown is hidden and the other is shown; the sound handlers call this
  // after they change the sound option.
  const bool onShown = soundOn_->isVisible();
  soundOn_->setVisible(!onShown);
  soundOff_->setVisible(onShown);
}

// Goes through closeEvent, and so through the confirmation in CanClose.
void TCorvane3Dec::CmExit() { close(); }

// The run holds while About is up, and so do the peer's lines: a start answered then would not run the
// clock, and a load would take the pause away from the run it replaced.
void TCorvane3Dec::CmAbout() {
  TAbout about(this, store_);
  RunHeldDialog(about);
}

// The folder dialogs store their own results; the clock runs on while they are open, and the peer is
// answered: a folder chosen takes effect at its OK, for the lines after it.
void TCorvane3Dec::CmCTCFolder() {
  TCTCFolder dialog(this, store_);
  const QtShellService::LoopHoldingNothing peerAnswered;
  dialog.exec();
}

void TCorvane3Dec::CmExternalIOFolder() {
  TExternalIOFolder dialog(this, store_);
  const QtShellService::LoopHoldingNothing peerAnswered;
  dialog.exec();
}

void TCorvane3Dec::CmHelp() {
  // An empty topic opens the program's help at its start. A failure, or no help files present,
  // gives the error box.
  if (!OpenProgramHelp(store_.HelpAvailable == 1, "")) ShowHelpNotAvailable(store_);
}

void TCorvane3Dec::CmAboutTerritory() {
  TTerritoryData::Actions actions;
  // Open is passed on to shellOpen_, and both print actions use the frame's printer.
  actions.Open = [this](const std::string& path) { return shellOpen_(path); };
  actions.Print = [this](const TerritoryData& shown) {
    TTPrintTerritory printout(store_, shown);
    printer_->Print(this, printout);
  };
  actions.PrintSetup = [this] { printer_->Setup(this); };
  TTerritoryData dialog(this, store_, std::move(actions));
  RunHeldDialog(dialog);
}

void TCorvane3Dec::CmOSPoints() {
  OpenListWindow(TheDataWindows.OSData, [this] { return new TTOS(store_, this); });
}

void TCorvane3Dec::CmTrainSchedule() {
  OpenListWindow(TheDataWindows.TrainData, [this] { return new TTTrainWindow(store_, this); });
}

void TCorvane3Dec::CmEntranceExit() {
  OpenListWindow(TheDataWindows.EntranceExit, [this] { return new TTEntExit(store_, this); });
}

void TCorvane3Dec::CmWaysideDetectors() {
  OpenListWindow(TheDataWindows.Detectors, [this] { return new TTDetector(store_, this); });
}

void TCorvane3Dec::CmStartTime() {
  OpenListWindow(TheDataWindows.StartTimes, [this] { return new TTStart(store_, this); });
}

void TCorvane3Dec::CmTrainTypes() {
  OpenListWindow(TheDataWindows.TrainTypes, [this] { return new TTTrainType(store_, this); });
}

// The hold lasts for the whole modal exec. The dialog's result code is returned.
int TCorvane3Dec::RunHeldDialog(QDialog& dialog) {
  StopStatusGuard hold(store_);
  return dialog.exec();
}

void TCorvane3Dec::CmRandomParameters(int command) {
  std::unique_ptr<QDialog> dialog;
  if (command == res::CM_RANDOM_DETECTORS) {
    dialog = std::make_unique<TRandomDetectorDialog>(this, store_);
  } else if (command == res::CM_RANDOM_TRAINS) {
    dialog = std::make_unique<TRandomTrainDialog>(this, store_);
  } else {
    dialog = std::make_unique<TRandomSwitchDialog>(this, store_);
  }
  RunHeldDialog(*dialog);
}

void TCorvane3Dec::CmTrainGraph() {
  // A run that has started or ended both count, and CTC control mode needs no run. Without an OS
  // point there is nothing to plot.
  const bool started = store_.Run.RunStarted == 1 || store_.Run.RunEnded == 1;
  if (!started && store_.GetOptionData().CTCControlOn != 1) {
    store_.ShowMessage("You will need to start the simulation before you can display the train graph.",
                       MessageIcon::Information);
    return;
  }
  if (!graph::AnyOSPoint(store_)) {
    store_.ShowMessage(
        "This territory does not have any OS points assigned, therefore, a train graph cannot be displayed.",
        MessageIcon::Information);
    return;
  }
  OpenListWindow(TheDataWindows.TrainGraph, [this] { return new TTrainGraph(store_, this); });
}

void TCorvane3Dec::CmAlertParameters() {
  // The dialog is parented to the client window while it exists, and otherwise to the frame.
  TAlertData dialog(client_ ? client_.data() : this, store_);
  RunHeldDialog(dialog);
}
