// The demonstration territory as the build writes it is what the running program saves of it: saved
// straight after it opens, and saved after each list and dialog it can open was opened and closed (a
// dialog answered with OK untouched, every row of a list with an editor opened in it and answered so),
// File > Save Territory Track File writes the built file again, byte for byte but for its comments file, which
// the load names by the path it was loaded by.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "resources/permit_slow_ids.h"
#include "resources/resource_ids.h"
#include "resources/territory_list_ids.h"
#include "resources/train_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_folder.h"
#include "tools/territory/demo_territory.h"

namespace {

namespace fs = std::filesystem;

// Where a track file keeps its change count (and its copy after it), and the path of its comments file.
constexpr size_t kChangeCount = 20;
constexpr size_t kCommentsField = 28 + sizeof(CountData) + offsetof(TerritoryData, CommentsFile);

class DemonstrationUnchangedTest : public ::testing::Test {
 protected:
  DemonstrationUnchangedTest() {
    // Written here as the build writes it beside the program.
    Corvane3Data builder;
    EXPECT_EQ(territory::WriteDemonstrationTerritory(builder, folder_.In("default.trk")), "");
    // The alert sounds beside the program, as the build puts them.
    for (const auto& sound : fs::directory_iterator(CORVANE_SOUNDS_DIR))
      if (sound.path().extension() == ".wav") fs::copy_file(sound.path(), folder_.In(sound.path().filename().string()));
    EnsureQApplication();
    // Started as `corvane3 <folder>/default.trk` is: the start-up's posted load opens it.
    app_ = std::make_unique<TCorvane3App>(
        QStringList{QString::fromStdString(folder_.In("corvane3")), QString::fromStdString(folder_.In("default.trk"))},
        &messages);
    app_->InitMainWindow();
    TheStore = &app_->Store();
    QCoreApplication::processEvents();
  }

  Corvane3Data& store() { return *TheStore; }
  bool Run(int command) {
    EXPECT_TRUE(TheMainFrame->Commands().IsEnabled(command)) << command;
    return TheMainFrame->Commands().Dispatch(command);
  }

  // File > Save Territory Track File, the file dialog answered with a path in the test's folder; the saved
  // file's bytes.
  file_bytes::Bytes Save() {
    const std::string path = folder_.In("saved.trk");
    std::filesystem::remove(path);
    bool asked = false;
    OnModal<QFileDialog>([&asked, path](QFileDialog* dialog) {
      asked = true;
      AnswerFileDialog(dialog, QString::fromStdString(path));
    });
    EXPECT_TRUE(Run(res::CM_SAVE_TRACK_FILE));
    EXPECT_TRUE(asked);
    return file_bytes::ReadBytes(path);
  }

  // The next modal dialog answered untouched with its OK button, or closed with Cancel where it only shows.
  static void OkWhenItOpens(const std::string& what) {
    WhenModalOpens([what](QWidget* dialog) {
      if (!dialog) {
        ADD_FAILURE() << what << ": no dialog opened";
        return;
      }
      auto* button = FindControl<QPushButton>(dialog, 1);
      if (!button) button = FindControl<QPushButton>(dialog, 2);
      ASSERT_NE(button, nullptr) << what;
      button->click();
    });
  }

  // A list opened from its command, then closed.
  void OpenAndClose(int command, QPointer<QWidget>& slot, const std::function<void(QTableView*)>& inside = {}) {
    ASSERT_TRUE(Run(command));
    QWidget* window = slot.data();
    ASSERT_NE(window, nullptr) << command;
    QCoreApplication::processEvents();
    if (inside) {
      auto* view = window->findChild<QTableView*>();
      ASSERT_NE(view, nullptr);
      inside(view);
    }
    window->close();
    QCoreApplication::processEvents();
  }

  // Each row of the list selected and its editor opened by the button, answered with OK untouched.
  static void EditEachRow(QTableView* view, int button) {
    QWidget* list = view->window();
    const int rows = view->model()->rowCount();
    EXPECT_GT(rows, 0);
    for (int row = 0; row < rows; ++row) {
      view->selectRow(row);
      OkWhenItOpens("row " + std::to_string(row));
      FindControl<QPushButton>(list, button)->click();
    }
  }

  // A modal dialog opened from its command and answered with OK untouched.
  void OkDialog(int command) {
    OkWhenItOpens("command " + std::to_string(command));
    EXPECT_TRUE(Run(command));
  }

  // Beside the build's own, so that its comments file's path fits its field whatever the temporary folder.
  ShortFolder folder_{fs::path(CORVANE_DEFAULT_TRK).parent_path()};
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(DemonstrationUnchangedTest, EveryListAndDialogOpenedAndClosedSavesTheBuiltFile) {
  file_bytes::Bytes built = file_bytes::ReadBytes(folder_.In("default.trk"));
  ASSERT_FALSE(built.empty());
  ASSERT_EQ(FieldText(store().TrackFilePath), folder_.In("default.trk"));
  // The build's own file is this one, written in another folder: its comments file is named without one.
  EXPECT_TRUE(file_bytes::ReadBytes(CORVANE_DEFAULT_TRK) == built);
  // A load names the comments file by the path it was loaded by: what a save then writes there.
  char loadedComments[sizeof(TerritoryData::CommentsFile)] = {};
  SetFieldText(loadedComments, folder_.In("default.txt"));
  std::copy_n(reinterpret_cast<const uint8_t*>(loadedComments), sizeof loadedComments, built.begin() + kCommentsField);
  DataWindows& w = TheDataWindows;

  // An editor's OK stores its record and counts a change of the track data, as any edit does: after those the
  // saved file differs in its change count alone, which has gone up.
  const struct {
    const char* Name;
    std::function<void()> OpenAndClose;
    bool CountsAChange = false;
  } cases[] = {
      {"nothing opened", [] {}},
      {"Data > About Territory", [&] { OkDialog(res::CM_ABOUT_TERRITORY); }},
      {"Data > Block Permits, each edited",
       [&] {
         OpenAndClose(res::CM_BLOCK_PERMITS, w.BlockPermits, [](QTableView* v) { EditEachRow(v, res::IDC_LIST_EDIT); });
       },
       true},
      {"Data > Entrance/Exit Locations", [&] { OpenAndClose(res::CM_ENTRANCE_EXIT, w.EntranceExit); }},
      {"Data > OS Points", [&] { OpenAndClose(res::CM_OS_POINTS, w.OSData); }},
      {"Data > Start Time, each viewed",
       [&] {
         OpenAndClose(res::CM_START_TIME, w.StartTimes, [](QTableView* v) { EditEachRow(v, res::CM_LIST_EDIT); });
       }},
      {"Data > Slow Orders, each edited",
       [&] {
         OpenAndClose(res::CM_SLOW_ORDERS, w.SlowOrders, [](QTableView* v) { EditEachRow(v, res::IDC_LIST_EDIT); });
       },
       true},
      {"Data > Train Schedule, each view and train",
       [&] {
         OpenAndClose(res::CM_TRAIN_SCHEDULE, w.TrainData, [](QTableView* v) {
           for (int view : {res::CM_TRAIN_VIEW_PASSENGER, res::CM_TRAIN_VIEW_WORK, res::CM_TRAIN_VIEW_MULTIPLE,
                            res::CM_TRAIN_VIEW_GENERAL})
             FindControl<QPushButton>(v->window(), view)->click();
           // Each train's sheet, as a double click opens it.
           for (int row = 0; row < v->model()->rowCount(); ++row) {
             v->selectRow(row);
             OkWhenItOpens("train row " + std::to_string(row));
             emit v->doubleClicked(v->model()->index(row, 0));
           }
         });
       },
       true},
      {"Data > Train Type Descriptions, each edited",
       [&] {
         OpenAndClose(res::CM_TRAIN_TYPES, w.TrainTypes, [](QTableView* v) { EditEachRow(v, res::CM_LIST_EDIT); });
       }},
      {"Data > Wayside Detectors", [&] { OpenAndClose(res::CM_WAYSIDE_DETECTORS, w.Detectors); }},
      {"Trains", [&] { OpenAndClose(res::CM_ACTIVE_TRAINS, w.ActiveTrains); }},
      {"Permits", [&] { OpenAndClose(res::CM_ACTIVE_PERMITS, w.ActivePermits); }},
      {"Slow Orders", [&] { OpenAndClose(res::CM_ACTIVE_SLOW_ORDERS, w.ActiveSlowOrders); }},
      {"View > Display Performance", [&] { OpenAndClose(res::CM_PERFORMANCE, w.Performance); }},
      {"Random > each",
       [&] {
         for (int command : {res::CM_RANDOM_DETECTORS, res::CM_RANDOM_FAILURES, res::CM_RANDOM_TRAINS})
           OkDialog(command);
       }},
      {"Options > Alert Parameters", [&] { OkDialog(res::CM_ALERT_PARAMETERS); }},
      {"Options > Function Activation", [&] { OkDialog(res::CM_FUNCTION_ACTIVATION); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each from the territory as it opens, so that a case that changes it is the one that fails.
    ASSERT_EQ(FileCommands(store()).ReloadTerritory(), 0);
    messages.Calls.clear();
    c.OpenAndClose();
    // Notices (the train type editor's word about when new pictures take effect) are no refusals.
    for (const MessageCall& call : messages.Calls)
      if (call.Icon != MessageIcon::Information) ADD_FAILURE() << call.Text;
    messages.Calls.clear();
    file_bytes::Bytes saved = Save();
    if (saved.size() != built.size()) {
      ADD_FAILURE() << saved.size() << " bytes saved, " << built.size() << " built";
      continue;
    }
    const int32_t count = file_bytes::Peek<int32_t>(built, kChangeCount);
    if (c.CountsAChange) {
      EXPECT_GT(file_bytes::Peek<int32_t>(saved, kChangeCount), count);
      for (size_t at : {kChangeCount, kChangeCount + 4}) file_bytes::Poke(saved, at, count);
    }
    const auto differ = std::mismatch(built.begin(), built.end(), saved.begin());
    EXPECT_TRUE(differ.first == built.end())
        << "byte " << differ.first - built.begin() << " was " << +*differ.first << ", is " << +*differ.second;
  }
}

}  // namespace
