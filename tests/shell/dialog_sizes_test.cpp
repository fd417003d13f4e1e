// Every dialog fits the smallest screen the program runs on, 800 x 600, with room for its title bar: one
// opened wider puts its right-hand buttons out of reach. And each is wide enough for its title.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/alert_dialog.h"
#include "dialogs/crew_dialogs.h"
#include "dialogs/playback_time_dialog.h"
#include "dialogs/property_displays.h"
#include "dialogs/random_dialogs.h"
#include "dialogs/run_dialogs.h"
#include "dialogs/territory_info.h"
#include "dialogs/train_dialog.h"
#include "dialogs/train_entry_dialog.h"
#include "dialogs/train_pickers.h"
#include "dialogs/train_sheet.h"
#include "engine/engine.h"
#include "interface/qt/interface_folder_dialogs.h"
#include "lists/ctc_permit_list.h"
#include "lists/detector_list.h"
#include "lists/permit_list.h"
#include "lists/slow_list.h"
#include "lists/start_list.h"
#include "lists/train_type_list.h"
#include "platform/dialog_focus.h"
#include "shell/about.h"
#include "shell/find_dialogs.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "tests/shell/gui_app.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/territory_builder.h"

namespace {

class DialogSizesTest : public StoreFixture {
 protected:
  DialogSizesTest() {
    EnsureQApplication();
    // A block, a switch and a train of every kind the dialogs show, each with the longest names they take.
    territory::TerritoryBuilder t(store());
    const int a = t.Block({.Name = "AAAAAAAAAAAAAAAAAAAA", .From = {2, 4}, .To = {9, 4}});
    const int sw = t.Switch("SWSWSWSWSWSWSWSWSWSW", {10, 4}, territory::Diverge::DownRight);
    const int b = t.Block({.Name = "BBBBBBBBBBBBBBBBBBBB", .From = {11, 4}, .To = {18, 4}});
    t.Link(a, territory::SwitchDevice(sw));
    t.Link(territory::SwitchDevice(sw), b);
    t.Location("WWW", a, territory::End::Left);
    t.Location("EEE", b, territory::End::Right);
    const int type = t.TrainType("Intermodal freight");
    t.Train({.Id = "1234567890", .Type = type, .Entrance = "WWW", .Exit = "EEE", .EntranceMinutes = 481});
    t.Finish();
    store().InitSimulationStatus();
  }
};

TEST_F(DialogSizesTest, EveryDialogFitsAnEightHundredBySixHundredScreen) {
  Corvane3Data& s = store();
  Engine engine(s);
  const std::vector<std::pair<std::string, std::function<QDialog*()>>> dialogs = {
      {"Alerts Parameters", [&] { return new TAlertData(nullptr, s); }},
      {"About", [&] { return new TAbout(nullptr, s); }},
      {"Find Track", [&] { return new TFindDialog(nullptr, s, find::Kind::Track); }},
      {"Find Train", [&] { return new TFindDialog(nullptr, s, find::Kind::Train); }},
      {"Territory Data", [&] { return new TTerritoryData(nullptr, s, {}); }},
      {"Switch", [&] { return new TSwitchDialog(nullptr, s, 0); }},
      {"Block", [&] { return new TBlockSheet(nullptr, s, 0); }},
      {"Split Train", [&] { return new TSplitTrainDialog(nullptr, s, "Split Train", 0); }},
      {"Stop Train", [&] { return new TStopTrainDialog(nullptr, s, "Stop Train"); }},
      {"Random Switch", [&] { return new TRandomSwitchDialog(nullptr, s); }},
      {"Random Train", [&] { return new TRandomTrainDialog(nullptr, s); }},
      {"Random Detector", [&] { return new TRandomDetectorDialog(nullptr, s); }},
      {"Train Sheet", [&] { return new TTrainSheet(nullptr, s, "Train", 0, 0, false); }},
      {"Train Entry", [&] { return new TTrainEntryDialog(nullptr, s, 0, 0); }},
      {"Train Information", [&] { return new TTrainDialog(nullptr, s, 0); }},
      {"Playback Time",
       [&] { return new TPlayBackTimeDialog(nullptr, s, "/recordings/a-long-recording-name.rec", 0); }},
      {"Select Start", [&] { return new TSelectStart(nullptr, s); }},
      {"Function Active", [&] { return new TFunctionActiveDialog(nullptr, s); }},
      {"Crew Change Location", [&] { return new TCrewChangeLocationDialog(nullptr, s, 0); }},
      {"Crew Call", [&] { return new TCrewCallDialog(nullptr, s, 0); }},
      {"Slow Order", [&] { return new TSlowInfo(nullptr, s, 0); }},
      {"Detector", [&] { return new TDetectorInfo(nullptr, s, 0); }},
      {"Block Permit", [&] { return new TPermitInfo(nullptr, s, 0); }},
      {"Train Type", [&] { return new TTrainType(nullptr, s, 0); }},
      {"Start Time", [&] { return new TStartInfo(nullptr, s, s.GetStartTime(0)); }},
      {"CTC Permit", [&] { return new TCTCPermitInfo(nullptr, s, engine, 0); }},
      {"CTC Folder", [&] { return new TCTCFolder(nullptr, s); }},
      {"External I/O Folder", [&] { return new TExternalIOFolder(nullptr, s); }},
      // The program's questions and notices carry its caption over a text that may be shorter.
      {"Question",
       [] {
         return new QMessageBox(QMessageBox::Question, "Corvane Version 3.5", "Do you want to exit?",
                                QMessageBox::Yes | QMessageBox::No);
       }},
      {"Notice", [] { return new QMessageBox(QMessageBox::Warning, "File Testing Program 3.5", "Done."); }},
  };
  // What a window manager's frame and title bar take around a dialog.
  constexpr int kFrameWidth = 2 * 5, kFrameHeight = 32;
  // The rules the program puts on its dialogs as it starts.
  QObject program;
  OpenDialogsWideEnoughForTheirTitles(&program);
  for (const auto& [name, make] : dialogs) {
    std::unique_ptr<QDialog> dialog(make());
    dialog->show();  // laid out and sized as it opens
    QCoreApplication::processEvents();
    EXPECT_LE(dialog->width() + kFrameWidth, 800) << name;
    EXPECT_LE(dialog->height() + kFrameHeight, 600) << name;
    // Wide enough for its title, which a window manager cuts short in a narrower title bar.
    EXPECT_GE(dialog->width(), TitleBarWidth(dialog.get()))
        << name << ": \"" << dialog->windowTitle().toStdString() << "\" in " << dialog->width();
    dialog->close();
  }
}

}  // namespace
