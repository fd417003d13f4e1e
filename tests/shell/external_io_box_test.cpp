// The running program driven as an outside program drives it in External I/O
// mode: command files written into the folder while the tick runs, replies read
// back from the indication file, and the program's real message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/operating_mode.h"
#include "store/playback_format.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/peer_fixture.h"
#include "tests/support/short_folder.h"
#include "tools/territory/demo_territory.h"

namespace {

// One expiry of the program's tick, driven by hand: the interface reads its command file and answers.
void Tick() { TheLayoutWindow->EvTimer(res::TIMER_TICK); }

QMessageBox* ShownBox(const QString& text) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible() && box->text() == text) return box;
  }
  return nullptr;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A damaged file named by a load or a simload brings up its box, and the interface goes on while it
// is up: the replies of the batch are in the indication file, and a command file written meanwhile
// is read and answered, before anybody answers the box.
TEST(ExternalIOBoxTest, ADamagedLoadShowsItsBoxWhileTheInterfaceGoesOnAnswering) {
  EnsureQApplication();
  struct Case {
    const char* command;
    const char* file;
    QString box;
    std::string refusal;
  };
  const Case cases[] = {
      {"load", "damaged.trk", "Illegal track territory file!",
       "The track file name in the fifth field of the message could not be loaded"},
      {"simload", "damaged.ssm", "Illegal simulation file!",
       "The simulation file name in the fifth field of the message could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Short: the interface folder is kept in 98 characters.
    const ShortFolder folder;
    const std::string io = folder.In("io") + "/";
    std::filesystem::create_directories(io);
    auto app =
        std::make_unique<TCorvane3App>(QStringList{QString::fromStdString(folder.In("corvane3"))});  // real boxes
    app->InitMainWindow();
    app->ShowFrame();
    Corvane3Data& store = app->Store();
    TheStore = &store;
    peer::UseExternalIO(store, io);

    const std::string damaged = io + c.file;
    Write(damaged, "no territory here");
    const std::string indications = io + "cv3indications.txt";
    Write(io + "CV3commands.txt", "switch,0001,NoSuchSwitch,x,normal\ncontrol,0002," + std::string(c.command) +
                                      ",12:00:00," + damaged + ",mo,08:00\nswitch,0003,NoSuchSwitch,x,normal\n");
    // The tick runs by hand alone.
    TheMainFrame->Timers().Kill(res::TIMER_TICK);
    Tick();
    QMessageBox* box = ShownBox(c.box);
    ASSERT_NE(box, nullptr);

    const std::string before = Read(indications);
    const size_t refused = before.find("\"" + c.refusal + "\"");
    EXPECT_NE(refused, std::string::npos) << before;
    EXPECT_NE(before.find("\"switch,0001,NoSuchSwitch,x,normal\""), std::string::npos) << before;
    EXPECT_NE(before.find("\"switch,0003,NoSuchSwitch,x,normal\""), std::string::npos) << before;

    Write(io + "CV3commands.txt", "switch,0004,OtherSwitch,x,normal\n");
    Tick();
    EXPECT_NE(Read(indications).find("OtherSwitch"), std::string::npos);
    EXPECT_TRUE(box->isVisible()) << "answered while the box was up";
    box->button(QMessageBox::Ok)->click();
    EXPECT_EQ(ShownBox(c.box), nullptr);
    app.reset();
  }
}

// The user at the desk: every box and file dialog the program brings up is written down in the order it
// comes (a box by its text, a file dialog as "Save As") and answered, a box with Yes or Ok, a file dialog
// with the next of its answers (an empty one cancels).
class Desk {
 public:
  explicit Desk(std::vector<QString> files) : files_(std::move(files)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
    poll_.start(5);
  }
  // Lets the program show what it still has to show, until nothing is up.
  void Settle() {
    const QDeadlineTimer failing(30000);
    QCoreApplication::processEvents();
    while (QApplication::activeModalWidget() && !failing.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the desk's poll comes
  }
  std::vector<std::string> Seen;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    for (const QPointer<QWidget>& done : answered_)
      if (done == modal) return;
    answered_.emplace_back(modal);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Seen.push_back(box->text().toStdString());
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes ? yes : box->button(QMessageBox::Ok))->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      Seen.emplace_back("Save As");
      const QString file = files_.empty() ? QString() : files_.front();
      if (!files_.empty()) files_.erase(files_.begin());
      if (file.isEmpty()) {
        dialog->reject();
      } else {
        AnswerFileDialog(dialog, file);
      }
    } else {
      Seen.push_back("another window: " + modal->windowTitle().toStdString());
      modal->close();
    }
  }

  std::vector<QString> files_;
  std::vector<QPointer<QWidget>> answered_;
  QTimer poll_;
};

// Mode > Simulation (with playback), Mode > External I/O, and a load in the command file: the run is
// prepared as the Start button prepares it, told first and asked after. The box that says a dialog comes
// is up and answered before the dialog, and so is the box that says why the dialog asks again; the
// question about going on without a recording follows a cancelled dialog. Nothing is left to come up
// after the batch.
TEST(ExternalIOBoxTest, ALoadWhileRecordingTellsOfThePlaybackFileBeforeAskingForIt) {
  EnsureQApplication();
  const std::string tell = "The next dialog will ask for the name of the playback file.";
  const std::string without =
      "A playback file could not be created.  Do you want to continue without recording a playback file?";
  struct Case {
    const char* name;
    std::vector<std::string> files;  // the Save As answers, in the folder; "" cancels
    std::vector<std::string> seen;
    int32_t mode;
  };
  const Case cases[] = {
      {"cancelled", {""}, {tell, "Save As", without}, operating_mode::kSimulation},
      {"named", {"morning.ply"}, {tell, "Save As"}, operating_mode::kRecording},
      {"not created, then cancelled",
       {"missing/morning.ply", ""},
       {tell, "Save As", "Could not create playback file.", "Save As", without},
       operating_mode::kSimulation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShortFolder folder;
    const std::string io = folder.In("io") + "/";
    std::filesystem::create_directories(io);
    const std::string track = folder.In("default.trk");
    {
      Corvane3Data writer;
      territory::BuildDemonstrationTerritory(writer);
      ASSERT_EQ(TrackFile(writer).Write(track, 0), 0);
    }
    auto app =
        std::make_unique<TCorvane3App>(QStringList{QString::fromStdString(folder.In("corvane3"))});  // real boxes
    app->InitMainWindow();
    app->ShowFrame();
    Corvane3Data& store = app->Store();
    TheStore = &store;
    TheMainFrame->Timers().Kill(res::TIMER_TICK);
    OptionData options = store.GetOptionData();
    options.EIOLogOn = 0;
    options.EIOLastReceived = -1;
    SetFieldText(options.EIOFolder, io);
    store.UpdateOptionData(options);

    std::vector<QString> files;
    for (const std::string& file : c.files)
      files.push_back(file.empty() ? QString() : QString::fromStdString(folder.In(file)));
    Desk desk(files);
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_MODE_RECORDING));
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_MODE_EXTERNAL_IO));
    ASSERT_EQ(+store.GetOptionData().ExternalIOOn, 1);
    Write(io + "CV3commands.txt", "control,0005,load,w," + track + ",mo,05:00\n");
    Tick();
    desk.Settle();

    EXPECT_EQ(desk.Seen, c.seen);
    EXPECT_EQ(store.Run.AwaitingStart, 0) << "the run is prepared";
    EXPECT_EQ(store.OperatingMode, c.mode);
    EXPECT_EQ(TheMainFrame->Commands().IsChecked(res::CM_MODE_RECORDING), c.mode == operating_mode::kRecording);
    if (c.mode == operating_mode::kRecording) {
      EXPECT_GE(std::filesystem::file_size(folder.In("morning.ply")), sizeof(PlaybackHeader));
    }
    EXPECT_EQ(Read(io + "cv3indications.txt").find("CMDERROR"), std::string::npos) << Read(io + "cv3indications.txt");
    app.reset();
  }
}

}  // namespace
