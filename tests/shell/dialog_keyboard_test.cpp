// The dialogs answered by keyboard in the running program, on the
// demonstration territory: each opens from its menu item or its list's button
// with the focus in its first field and that field's value selected, so that
// a value typed at once, then Enter, is the value stored; the train sheet's
// page keys turn its pages from every control and change no field; and an OK
// the sheet refuses stores no page, so Cancel after it leaves the saved track
// file as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

#include "dialogs/crew_dialogs.h"
#include "dialogs/train_fields.h"
#include "dialogs/train_sheet.h"
#include "engine/train_commands.h"
#include "lists/list_frame.h"
#include "lists/train_window.h"
#include "platform/controls.h"
#include "resources/alert_dialog_ids.h"
#include "resources/interface_folder_ids.h"
#include "resources/permit_slow_ids.h"
#include "resources/playback_time_ids.h"
#include "resources/random_dialog_ids.h"
#include "resources/resource_ids.h"
#include "resources/territory_info_ids.h"
#include "resources/territory_list_ids.h"
#include "resources/train_dialog_ids.h"
#include "resources/train_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/file_results.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_temp_dir.h"

namespace {

// Drives the running program's dialogs with key events, as a user would from the keyboard. The
// fixture starts the shown program in a short temporary folder with the default territory loaded.
// Each dialog is then opened through its menu command, a list window's button or the train sheet.
// OnOpened hooks the next modal window so a test acts on it while its event loop runs, and rejects
// it if it is left open. Key sends press and release to the focus widget, so typed keys land where
// the dialog put the focus. Results are read back from the store, and written track files are
// compared byte for byte.
constexpr int kOk = 1;
// kOk above and this are the ids FindControl takes for the OK and Cancel buttons.
constexpr int kCancel = 2;
// One day of seconds plus six hours: 86400 + 21600 = 108000. The playback case's expected clock
// uses the same base, so 09:30 gives 86400 + 570 * 60 = 120600.
constexpr int32_t kMondaySix = 86400 + 6 * 3600;

// A key pressed and let go where the keyboard is: the window's focus field.
void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  // With no focus widget the keys go to the window itself, so a dialog that set no focus still
  // receives them.
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

void TypeKeys(QWidget* window, const QString& text) {
  // Each character becomes a key code from its upper case and keeps its own text, so '0' sends
  // Key_0 with text "0" and 'a' sends Key_A with text "a".
  for (const QChar c : text) Key(window, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// What a drop list moves to with one key, away from what it shows: End, or the item above when it shows
// the last one.
int MovingKey(const QComboBox* list) { return list->currentIndex() < list->count() - 1 ? Qt::Key_End : Qt::Key_Up; }
// Agrees with MovingKey. With four items showing index 1, the key is End and the text is item 3's.
// Showing index 3, the key is Up and the text is item 2's.
QString MovedTo(const QComboBox* list) {
  return list->itemText(list->currentIndex() < list->count() - 1 ? list->count() - 1 : list->currentIndex() - 1);
}

class DialogKeyboardTest : public ::testing::Test {
 protected:
  DialogKeyboardTest() {
    // The started program reports through messages, whose Calls the tests read to see why a dialog
    // stayed open.
    app_ = StartShownProgram(folder_, &messages);
    // The default territory is loaded, then the store's track file path is set to demo.trk inside
    // the temporary folder.
    EXPECT_EQ(TrackFile(store()).Load(CORVANE_DEFAULT_TRK, -1), file_result::kDone);
    SetFieldText(store().TrackFilePath, In("demo.trk"));
    // Calls made while starting and loading are dropped, so every test begins with none.
    messages.Calls.clear();
  }
  // The program is shut down in the body, before the members it was given, messages and folder_,
  // are destroyed.
  ~DialogKeyboardTest() override { app_.reset(); }
  Corvane3Data& store() { return *TheStore; }
  std::string In(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }

  // The list window of the Data menu item with its first row chosen, for its Edit button.
  QWidget* ListWithFirstRow(int command, QPointer<QWidget>& slot) {
    // The command fills the given DataWindows slot. A window of another kind there leaves list
    // null, and the caller gets nullptr.
    EXPECT_TRUE(TheMainFrame->Commands().Dispatch(command)) << command;
    auto* list = qobject_cast<TListFrame*>(slot.data());
    EXPECT_NE(list, nullptr) << command;
    if (!list) return nullptr;
    // Row 0 is chosen so that the list's Edit button, or a right click on that row, acts on the
    // first record.
    list->List()->selectRow(0);
    return list;
  }
  // The train data window, on the view given and the row of the train.
  TTTrainWindow* TrainWindow(int viewButton, int slot) {
    EXPECT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_TRAIN_SCHEDULE));
    auto* window = qobject_cast<TTTrainWindow*>(TheDataWindows.TrainData.data());
    EXPECT_NE(window, nullptr);
    // The view button switches the window's list before the row is looked up.
    FindControl<QPushButton>(window, viewButton)->click();
    // Rows are named by train id and slot joined with a dash, so train "12" in slot 3 is "12-3".
    // When no row matches, the selection stays as it was; when several match, the last one is
    // chosen.
    const QString reference =
        QString::fromStdString(FieldText(store().GetTrainData(slot).TrainId)) + "-" + QString::number(slot);
    const QAbstractItemModel* model = window->List()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, 0).data().toString() == reference) window->List()->selectRow(row);
    }
    return window;
  }
  // The demonstration's train with a second entry and local work (the mill local).
  int MillLocal() {
    // Takes the first slot in use whose first multiple entry has an exit leg and whose first local
    // work entry names an area. After the failure, 0 is returned only so callers can go on.
    for (int slot = 0; slot < kMaxTrains; ++slot) {
      const TrainData train = store().GetTrainData(slot);
      if (train.InUse == 1 && train.Multiple[0].LegExit[0] && train.LocalWork[0].AreaName[0]) return slot;
    }
    ADD_FAILURE() << "no train works locally and comes back";
    return 0;
  }
  // Runs `act` on the modal window that `open` brings up; false when none came.
  static bool OnOpened(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
    bool opened = false;
    // The hook runs inside the modal window's own event loop, so act sees the window open. A
    // window still visible afterwards is rejected so that open() can return.
    WhenModalOpens([&](QWidget* modal) {
      ASSERT_NE(modal, nullptr);
      opened = true;
      act(modal);
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    open();
    // opened stays false when open() returned without any modal window appearing.
    return opened;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// Each dialog and sheet page as its user opens it: the focus is in its first field, a value typed at once
// replaces the one shown, and Enter stores it.
TEST_F(DialogKeyboardTest, AValueTypedAtOnceIsTheValueStored) {
  DataWindows& w = TheDataWindows;
  // Found once, since every sheet case opens the sheet on this train.
  const int mill = MillLocal();
  // command, editIn and sheetOn build a case's Open step: a menu command, a list's Edit button on
  // its first row, or the train sheet's Edit from a chosen view.
  auto command = [](int id) { return [id] { EXPECT_TRUE(TheMainFrame->Commands().Dispatch(id)); }; };
  auto editIn = [this](int listCommand, QPointer<QWidget>& slot, int editId) {
    return [this, listCommand, &slot, editId] {
      QWidget* list = ListWithFirstRow(listCommand, slot);
      ASSERT_NE(list, nullptr);
      FindControl<QPushButton>(list, editId)->click();
    };
  };
  auto sheetOn = [this, mill](int viewButton) {
    return [this, mill, viewButton] {
      FindControl<QPushButton>(TrainWindow(viewButton, mill), res::CM_TRAIN_EDIT)->click();
    };
  };
  // The first platform in use names the Stations entry that the passenger case reads back.
  int platform = -1;
  for (int k = 0; k < kMaxPlatforms && platform < 0; ++k) {
    if (store().GetPlatformData(k).InUse == 1) platform = k;
  }
  ASSERT_GE(platform, 0);
  // Sound files this machine lacks would refuse the alert parameters' OK.
  AlertData alerts = store().GetAlertData();
  for (auto& wave : alerts.WaveFiles) SetFieldText(wave, "");
  store().UpdateAlertData(alerts);

  // Where the first field is a drop list or list box, Expected is replaced by the item the key
  // moves to, so those cases leave Typed and Expected empty.
  struct Case {
    const char* Name;
    std::function<void()> Open;
    int FirstField;
    QString Typed;                    // typed into a text field; a drop list is moved by one key
    std::function<QString()> Stored;  // the value as stored; none where the dialog only shows it
    QString Expected;                 // for a text field; a drop list's is the item it moved to
  };
  // An empty std::function makes the loop skip the stored-value check.
  auto shownOnly = [] { return std::function<QString()>(); };
  const std::vector<Case> cases = {
      {"Random Switch and Signal Failures", command(res::CM_RANDOM_FAILURES), res::IDC_RANDOM_SWITCH_FAILURES, "7",
       [this] { return QString::number(store().GetRandomData().SwitchFailuresPer1000); }, "7"},
      {"Random Train Parameters", command(res::CM_RANDOM_TRAINS), res::kRandomTrainRows[0].RunTime, "7",
       [this] { return QString::number(store().GetRandomData().PerformanceSpread[0]); }, "7"},
      {"Random Defect Detector Parameters", command(res::CM_RANDOM_DETECTORS), res::kRandomDetectorRows[0].Alarms, "7",
       [this] { return QString::number(store().GetRandomData().Values0[0]); }, "7"},
      {"Alert Parameters", command(res::CM_ALERT_PARAMETERS), res::kAlertRows[0].Bells, "7",
       [this] { return QString::number(store().GetAlertData().Bells[0]); }, "7"},
      {"About Territory", command(res::CM_ABOUT_TERRITORY), res::IDC_TERRITORY_NAME, "Alder", shownOnly(), "Alder"},
      {"Train Type Descriptions, Edit", editIn(res::CM_TRAIN_TYPES, w.TrainTypes, res::CM_LIST_EDIT),
       res::IDC_TYPE_DESCRIPTION, "Coal", shownOnly(), "Coal"},
      {"Wayside Detectors, right click",
       [this] {
         // This case opens the detector's dialog with a right click at the centre of the first row
         // instead of an Edit button.
         auto* list = qobject_cast<TListFrame*>(ListWithFirstRow(res::CM_WAYSIDE_DETECTORS, w.Detectors));
         ASSERT_NE(list, nullptr);
         ClickWidget(list->List()->viewport(), Qt::RightButton,
                     list->List()->visualRect(list->List()->model()->index(0, 0)).center());
       },
       res::IDC_DETECTOR_NAME, "dragging", shownOnly(), "dragging"},
      {"Block Permits, Edit", editIn(res::CM_BLOCK_PERMITS, w.BlockPermits, res::IDC_LIST_EDIT), res::IDC_DEF_FROM_TIME,
       "0630", [this] { return QString::number(store().GetPermitData(0).StartMinutes); }, QString::number(6 * 60 + 30)},
      {"Slow Orders, Edit",
       editIn(res::CM_SLOW_ORDERS, w.SlowOrders, res::IDC_LIST_EDIT),
       res::IDC_SLOW_NAME,
       {},
       [this] { return QString::fromStdString(FieldText(store().GetSlowData(0).Location)); },
       QString()},
      {"Train Information of a running train (CTC control)",
       [this] {
         // Slot 0 of the running trains is filled in enough for the train information dialog to
         // show it.
         TrainStatus train = store().GetTrainStatus(0);
         train.InUse = 1;
         SetFieldText(train.TrainId, "X1");
         train.Type = 0;
         train.CrewExpiry = 9 * 60;
         store().UpdateTrainStatus(0, train, 1);
         store().Dialogs().RunTrainDialog(0);
       },
       res::IDC_TRAIN_ID, "X9", [this] { return QString::fromStdString(FieldText(store().GetTrainStatus(0).TrainId)); },
       "X9"},
      {"Options > Assign CTC Control File Folder", command(res::CM_CTC_FOLDER), res::IDC_FOLDER_NAME, folder_.path(),
       [this] { return QString::fromStdString(FieldText(store().GetOptionData().CTCFolder)); }, folder_.path() + "/"},
      {"Playback time, as Mode > Playback asks it",
       [this] { store().Dialogs().RunPlaybackTimeDialog(In("run.ply"), kMondaySix); }, res::IDC_PLAYBACK_JUMP_TIME,
       "0930", [this] { return QString::number(store().SimClock); }, QString::number(86400 + (9 * 60 + 30) * 60)},
      {"train sheet, General", sheetOn(res::CM_TRAIN_VIEW_GENERAL), res::IDC_TRAIN_ID, "77",
       [this, mill] { return QString::fromStdString(FieldText(store().GetTrainData(mill).TrainId)); }, "77"},
      {"train sheet, Multiple Entries",
       sheetOn(res::CM_TRAIN_VIEW_MULTIPLE),
       res::IDC_MULTIPLE_ENTRANCES[0],
       {},
       [this, mill] { return QString::fromStdString(FieldText(store().GetTrainData(mill).Multiple[0].NextEntrance)); },
       QString()},
      {"train sheet, Local Work Schedule",
       sheetOn(res::CM_TRAIN_VIEW_WORK),
       res::IDC_WORK_AREAS[0],
       {},
       [this, mill] {
         const std::string area = FieldText(store().GetTrainData(mill).LocalWork[0].AreaName);
         return area.empty() ? QString(kNoneChoice) : QString::fromStdString(area);
       },
       QString()},
      {"train sheet, Passenger Schedule", sheetOn(res::CM_TRAIN_VIEW_PASSENGER), res::IDC_PASSENGER_DEPARTURES[0],
       "0930",
       [this, mill, platform] { return QString::number(store().GetTrainData(mill).Stations[platform].Minutes); },
       QString::number(9 * 60 + 30)},
      {"Call Crew from the train pop-up",
       [this] {
         // A train standing in a block of no platform, on a run going at 07:00 on Monday.
         int block = 0;
         // Finds the first block in use whose platform name is empty.
         while (!(store().GetBlockData(block).InUse == 1 && store().GetBlockData(block).PlatformName[0] == '\0')) {
           ++block;
         }
         // Monday 07:00 is 86400 + 25200 = 111600 seconds, with the run started and not stopped.
         store().SetSimClock(86400 + 7 * 3600);
         store().Run.SimStopped = 0;
         store().Run.RunStarted = 1;
         TrainStatus train = store().GetTrainStatus(0);
         train.InUse = 1;
         train.State = TrainState::Stopped;
         train.Reason = StopReason::WaitSignal;
         train.HeadBlock = train.RearBlock = static_cast<int16_t>(block);
         train.HeadDirection = 1;
         train.MergeNext = -1;
         train.StopInBlock = -1;
         train.CrewChangeLocation = -1;
         train.CrewChangeOrdered = 0;
         // The crew expiry is set one hour past the clock: 111600 + 3600 = 115200.
         train.CrewExpiry = store().SimClock + 3600;
         store().UpdateTrainStatus(0, train, 1);
         // Train 0 is put first in the popup's trains before the Change Crew command runs.
         store().Run.PopupTrains[0] = 0;
         TheLayoutWindow->PopupCommand(train_menu::kChangeCrew);
       },
       res::IDC_CREW_LOCATIONS, QString(),
       [this] {
         // Locations from kCrewPlatformLocation up are platforms offset by it. Lower ones are
         // blocks written with four digits, so block 12 reads "Block-0012".
         const int location = store().GetTrainStatus(0).CrewChangeLocation;
         return location >= kCrewPlatformLocation
                    ? "Platform-" + QString::fromStdString(
                                        FieldText(store().GetPlatformData(location - kCrewPlatformLocation).Name))
                    : QString::asprintf("Block-%04d", location);
       },
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Copied because a drop list or list box case replaces it with the item moved to.
    QString expected = c.Expected;
    const bool opened = OnOpened(c.Open, [&](QWidget* dialog) {
      QWidget* focus = dialog->focusWidget();
      ASSERT_NE(focus, nullptr);
      // Controls carry their id as object name, so this checks that the dialog gave focus to the
      // case's first field.
      EXPECT_EQ(focus->objectName(), QString::number(c.FirstField));
      if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        // The shown value must be empty or wholly selected, so the first typed key replaces it
        // instead of adding to it.
        EXPECT_TRUE(field->text().isEmpty() || field->selectedText() == field->text()) << field->text().toStdString();
        TypeKeys(dialog, c.Typed);
        EXPECT_EQ(field->text(), c.Typed);
      } else if (auto* list = qobject_cast<QComboBox*>(focus)) {
        expected = MovedTo(list);
        Key(dialog, MovingKey(list));
      } else if (auto* box = qobject_cast<QListWidget*>(focus)) {
        // Uses the same one-key move as for a drop list: End from any row but the last, Up from
        // the last.
        const int last = box->count() - 1;
        expected = box->item(box->currentRow() < last ? last : last - 1)->text();
        Key(dialog, box->currentRow() < last ? Qt::Key_End : Qt::Key_Up);
      }
      // Enter must close the dialog as its OK would. If the dialog stays open, the last message
      // shown is printed to say why.
      Key(dialog, Qt::Key_Return);
      EXPECT_FALSE(dialog->isVisible()) << (messages.Calls.empty() ? "" : messages.Calls.back().Text);
    });
    EXPECT_TRUE(opened);
    // Only cases with a stored value are checked here. For the others the dialog only shows the
    // value, and the typed text was checked above.
    if (c.Stored) {
      EXPECT_EQ(c.Stored(), expected);
    }
    messages.Calls.clear();
    // List and data windows this case opened are closed, so the next case's command opens them
    // anew.
    TheMainFrame->CloseDataWindows();
  }
}

// Every control of every page of the sheet: the page keys go to the next page and back, and no field, list,
// box or button changes.
TEST_F(DialogKeyboardTest, ThePageKeysTurnPagesFromEveryControlAndChangeNoField) {
  const int mill = MillLocal();
  // A byte copy of the train taken before the sheet opens, compared with memcmp at the end.
  const TrainData before = store().GetTrainData(mill);
  const bool opened = OnOpened(
      [&] { FindControl<QPushButton>(TrainWindow(res::CM_TRAIN_VIEW_GENERAL, mill), res::CM_TRAIN_EDIT)->click(); },
      [&](QWidget* modal) {
        auto* sheet = qobject_cast<TTrainSheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        // What every control of the sheet shows.
        auto shown = [sheet] {
          std::map<const QWidget*, QString> state;  // by control: the sheet brings its current page to the top
          // Line edits give their text, drop lists their current text, and buttons, check boxes
          // and radio buttons their checked state as 0 or 1.
          for (QWidget* control : sheet->findChildren<QWidget*>()) {
            if (auto* field = qobject_cast<QLineEdit*>(control)) state[control] = field->text();
            if (auto* list = qobject_cast<QComboBox*>(control)) state[control] = list->currentText();
            if (auto* box = qobject_cast<QAbstractButton*>(control)) state[control] = QString::number(box->isChecked());
          }
          QStringList values;
          // The map orders by pointer, so the joined string does not depend on the order
          // findChildren returns after a page is raised.
          for (const auto& [control, value] : state) values << control->objectName() + "=" + value;
          return values.join('|').toStdString();
        };
        // Each page is selected once before the state is taken, so the snapshot is of pages that
        // have all been shown.
        for (int page = 0; page < sheet->PageCount(); ++page) sheet->SelectPage(page);
        const std::string state = shown();
        const int pages = sheet->PageCount();
        // Ctrl+Tab and Ctrl+PageDown go one page on; Ctrl+Shift+Backtab and Ctrl+PageUp go one
        // page back.
        const struct {
          int Key;
          Qt::KeyboardModifiers Modifiers;
          int Step;
        } keys[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                    {Qt::Key_PageDown, Qt::ControlModifier, 1},
                    {Qt::Key_PageUp, Qt::ControlModifier, -1}};
        int controls = 0;
        for (int page = 0; page < pages; ++page) {
          ASSERT_TRUE(sheet->SelectPage(page));
          std::vector<QWidget*> here;
          for (QWidget* control : sheet->findChildren<QWidget*>()) {
            // Keeps only controls the user could Tab to on this page: visible, enabled and taking
            // Tab focus.
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
              here.push_back(control);
            }
          }
          for (QWidget* control : here) {
            for (const auto& key : keys) {
              SCOPED_TRACE(sheet->Page(page)->Title().toStdString() + ", control " +
                           control->objectName().toStdString() + " " + control->metaObject()->className() + ", key " +
                           std::to_string(key.Key));
              // The page is selected again before each key, since the previous key moved the sheet
              // off it.
              ASSERT_TRUE(sheet->SelectPage(page));
              control->setFocus();
              ++controls;
              Key(sheet, key.Key, key.Modifiers);
              // Wraps both ways. With four pages, back from page 0 is ((0 - 1) % 4 + 4) % 4 = 3,
              // and on from page 3 is 4 % 4 = 0.
              const int to = ((page + key.Step) % pages + pages) % pages;
              EXPECT_EQ(sheet->CurrentPage(), sheet->Page(to));
              // The focus must land in the new page or on the tab bar, not stay on a control of
              // the hidden page.
              EXPECT_TRUE(sheet->Page(to)->isAncestorOf(sheet->focusWidget()) ||
                          qobject_cast<QTabBar*>(sheet->focusWidget()))
                  << "the focus goes with the page";
              EXPECT_EQ(shown(), state);
            }
          }
        }
        // controls counts control-and-key pairs, four per control, so this asks for more than 100
        // controls over the pages.
        EXPECT_GT(controls, 4 * 100) << "every control of four pages";
        // OK with nothing changed must close the sheet with no message and leave the train's bytes
        // as they were.
        FindControl<QPushButton>(sheet, kOk)->click();
        EXPECT_FALSE(sheet->isVisible());
      });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
  const TrainData after = store().GetTrainData(mill);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "no field changed, nothing new is stored";
}

// A description changed on General and a wrong time on a Passenger Schedule page: OK is refused and stores
// neither, and Cancel then leaves the track file as it was. Mended, the same OK stores both.
TEST_F(DialogKeyboardTest, ARefusedOkStoresNoPageAndCancelLeavesTheFileAsItWas) {
  const int mill = MillLocal();
  // The track file as loaded is written first, as the reference for the refused pass.
  ASSERT_EQ(TrackFile(store()).Write(In("before.trk"), 0), file_result::kDone);
  // The change count before any edit, put back before after.trk is written.
  const int32_t changes = store().ChangeCount;

  // The refused pass runs first, then the same edits with the time mended.
  for (const bool mend : {false, true}) {
    SCOPED_TRACE(mend ? "mended" : "refused");
    const bool opened = OnOpened(
        [&] { FindControl<QPushButton>(TrainWindow(res::CM_TRAIN_VIEW_GENERAL, mill), res::CM_TRAIN_EDIT)->click(); },
        [&](QWidget* modal) {
          auto* sheet = qobject_cast<TTrainSheet*>(modal);
          ASSERT_NE(sheet, nullptr);
          // Set directly on page 0, with no key events, while that page is current.
          FindControl<QLineEdit>(sheet->Page(0), res::IDC_TRAIN_DESCRIPTION)->setText("Night mill local");
          // The last page is the Passenger Schedule page.
          const int passenger = sheet->PageCount() - 1;
          ASSERT_TRUE(sheet->SelectPage(passenger));
          QLineEdit* time = FindControl<QLineEdit>(sheet->Page(passenger), res::IDC_PASSENGER_DEPARTURES[0]);
          ASSERT_TRUE(time->isEnabled());
          // The sheet refuses 25:00, while 23:00 below is accepted.
          time->setText("25:00");
          // Back on General, so the check that the refusing page comes to the front cannot pass
          // just by staying put.
          ASSERT_TRUE(sheet->SelectPage(0));
          FindControl<QPushButton>(sheet, kOk)->click();
          ASSERT_TRUE(sheet->isVisible());
          // One message, naming Scheduled Arrival, explains the refusal.
          ASSERT_EQ(messages.Calls.size(), 1u);
          EXPECT_NE(messages.Calls[0].Text.find("Scheduled Arrival"), std::string::npos) << messages.Calls[0].Text;
          EXPECT_EQ(sheet->CurrentPage(), sheet->Page(passenger)) << "the refusing page comes to the front";
          // Neither page's change reached the store; the description is still the demonstration's.
          EXPECT_EQ(FieldText(store().GetTrainData(mill).Description), "Millbrook mill local");
          if (mend) {
            time->setText("23:00");
            FindControl<QPushButton>(sheet, kOk)->click();
            EXPECT_FALSE(sheet->isVisible());
          } else {
            FindControl<QPushButton>(sheet, kCancel)->click();
          }
        });
    EXPECT_TRUE(opened);
    messages.Calls.clear();
    TheMainFrame->CloseDataWindows();
    if (!mend) {
      // With the count back to its value when before.trk was written, the two files must match
      // byte for byte.
      store().ChangeCount = changes;
      ASSERT_EQ(TrackFile(store()).Write(In("after.trk"), 0), file_result::kDone);
      EXPECT_TRUE(file_bytes::ReadBytes(In("after.trk")) == file_bytes::ReadBytes(In("before.trk")));
    }
  }
  // Only the mended pass's OK stored the new description.
  EXPECT_EQ(FieldText(store().GetTrainData(mill).Description), "Night mill local");
}

}  // namespace
