// The Random menu's three parameter dialogs and Options > Alert Parameters in
// the running program: each opens from its menu item over a held clock, works
// through its own widgets and writes its settings file, which a restart reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/alert_dialog_ids.h"
#include "resources/random_dialog_ids.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/settings_files.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"

namespace {

// Each test gets its own short temporary folder holding default.trk, built from the demonstration
// territory; Start launches the program as if its executable lived in that folder, so the settings
// files it writes and reads are there too.
class RandomAlertMenuTest : public ::testing::Test {
 protected:
  // The track file is written before any program starts, and a write result of 0 is required here.
  RandomAlertMenuTest() {
    EnsureQApplication();
    Corvane3Data writer;
    territory::BuildDemonstrationTerritory(writer);  // three train types and a wayside detector
    EXPECT_EQ(TrackFile(writer).Write(folder_.filePath("default.trk").toStdString(), 0), 0);
  }
  // The program is released in the destructor body, while the message service and the folder it
  // was handed still exist.
  ~RandomAlertMenuTest() override { app_.reset(); }

  // The program starts on the demonstration territory, and a run goes.
  void Start() {
    // Any earlier program is torn down first, so only one TCorvane3App is alive when the globals
    // are repointed below.
    app_.reset();
    app_ = std::make_unique<TCorvane3App>(QStringList{folder_.filePath("corvane3")}, &messages);
    app_->InitMainWindow();
    // TheStore is the global store that the dialogs and these tests read, so it must follow the
    // new program.
    TheStore = &app_->Store();
    QCoreApplication::processEvents();  // the start-up load
    // Messages from start-up are dropped, so each test counts only the ones its own actions raise.
    messages.Calls.clear();
    RunState& run = TheStore->Run;
    // A run is marked as going with the clock at 3600, so Choose can tick the engine and see
    // whether the clock moves.
    run.SimStopped = 0;
    run.RunStarted = 1;
    TheStore->SimClock = 3600;
  }
  void Restart() {
    // Closing the main frame asks a question, and the scripted Yes lets CanClose succeed; the next
    // Start then reads back whatever the last program saved.
    messages.ScriptAnswers({MessageResult::Yes});
    ASSERT_TRUE(TheMainFrame->CanClose());
    Start();
  }

  // Chooses the menu item and acts on the dialog it opens; checks the clock holds while it is open.
  void Choose(int command, std::function<void(QDialog*)> act) {
    // The command number is put into the failure text, so a disabled item shows which one it was.
    ASSERT_TRUE(TheMainFrame->Commands().IsEnabled(command)) << command;
    bool opened = false;
    // The callback runs while the dialog is modal, which is inside Dispatch, so the pause and the
    // held clock are checked as the user would see them.
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      opened = true;
      EXPECT_EQ(+TheStore->Run.SimPaused, 1);
      EXPECT_EQ(RunStateField->text(), "Stop");
      const int32_t clock = TheStore->SimClock;
      TheLayoutWindow->TheEngine().Tick();
      EXPECT_EQ(TheStore->SimClock, clock) << "the clock holds while the dialog is open";
      act(dialog);
      // If act left the dialog open, it is rejected so that the modal loop ends and Dispatch can
      // return.
      if (dialog->isVisible()) dialog->reject();
    });
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(command));
    EXPECT_TRUE(opened);
    // Once the dialog has closed, the pause must be lifted and the bar field must read Run again.
    EXPECT_EQ(+TheStore->Run.SimPaused, 0);
    EXPECT_EQ(RunStateField->text(), "Run");
  }
  static QLineEdit* Field(QDialog* dialog, int id) { return FindControl<QLineEdit>(dialog, id); }
  static void Click(QDialog* dialog, int id) { FindControl<QPushButton>(dialog, id)->click(); }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// Button 1 is the OK button, as the file's own comments show. A refused value must raise exactly
// one message and leave the dialog open. The boundary value 1000 must close it and be kept.
TEST_F(RandomAlertMenuTest, SwitchFailuresRefuse1001AndKeep1000AcrossARestart) {
  Start();
  Choose(res::CM_RANDOM_FAILURES, [this](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Random Switch and Signal Failure Parameters");
    Field(dialog, res::IDC_RANDOM_SWITCH_FAILURES)->setText("1001");
    Click(dialog, 1);
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, "The switch failure parameter cannot be greater than 1000.");
    EXPECT_TRUE(dialog->isVisible());
    Field(dialog, res::IDC_RANDOM_SWITCH_FAILURES)->setText("1000");
    Click(dialog, 1);
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_EQ(+TheStore->GetRandomData().SwitchFailuresPer1000, 1000);

  Restart();
  // The value must also survive a save-and-restart, and the dialog must show it again when it
  // reopens.
  EXPECT_EQ(+TheStore->GetRandomData().SwitchFailuresPer1000, 1000) << "read back from the territory settings file";
  Choose(res::CM_RANDOM_FAILURES,
         [](QDialog* dialog) { EXPECT_EQ(Field(dialog, res::IDC_RANDOM_SWITCH_FAILURES)->text(), "1000"); });
}

TEST_F(RandomAlertMenuTest, TrainAndDetectorDialogsShowTheTerritorysRows) {
  Start();
  int trainRows = 0;
  // Ten slots are scanned, and the demonstration territory must fill exactly three of them.
  for (int slot = 0; slot < 10; ++slot) trainRows += TheStore->GetTrainType(slot).InUse == 1;
  ASSERT_EQ(trainRows, 3);
  Choose(res::CM_RANDOM_TRAINS, [this](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Random Train Parameters");
    int shown = 0;
    // A row's name control is counted only when it is visible, so the three shown rows must match
    // the three in-use train types.
    for (const res::RandomTrainRowIds& ids : res::kRandomTrainRows) shown += FindControl(dialog, ids.Name)->isVisible();
    EXPECT_EQ(shown, 3);
    Field(dialog, res::kRandomTrainRows[0].LateArrivals)->setText("101");
    Click(dialog, 1);
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, "The late train arrival performance parameter cannot be greater than 100%.");
    Field(dialog, res::kRandomTrainRows[0].LateArrivals)->setText("25");
    Click(dialog, 1);
    EXPECT_FALSE(dialog->isVisible());
  });
  // The value typed into row 0's LateArrivals field must land in LateStartPercent[0].
  EXPECT_EQ(+TheStore->GetRandomData().LateStartPercent[0], 25);

  Choose(res::CM_RANDOM_DETECTORS, [](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Random Defect Detector Parameters");
    const DetectorData detector = TheStore->GetDetectorData(0);
    ASSERT_EQ(+detector.InUse, 1);
    // Row 0's label must carry detector 0's description, which is read straight from the store.
    EXPECT_EQ(FindControl<QLabel>(dialog, res::kRandomDetectorRows[0].Name)->text().toStdString(),
              FieldText(detector.Description));
    Field(dialog, res::kRandomDetectorRows[0].Alarms)->setText("1000");
    Click(dialog, 1);
    EXPECT_FALSE(dialog->isVisible());
  });
  // Row 0's Alarms field is expected in Values0[0].
  EXPECT_EQ(+TheStore->GetRandomData().Values0[0], 1000);
}

TEST_F(RandomAlertMenuTest, AlertParametersTurnTheDetectorAlarmPairOffInTheOptionFile) {
  Start();
  Choose(res::CM_ALERT_PARAMETERS, [](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Alerts Parameters");
    // The default sound files are not installed here.
    for (const res::AlertRowIds& row : res::kAlertRows) Field(dialog, row.WaveFile)->clear();
    FindControl<QCheckBox>(dialog, 113)->setChecked(false);
    Click(dialog, 1);
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_TRUE(messages.Calls.empty());

  // OK wrote the option file at once.
  Corvane3Data reader;
  // A fresh store is pointed only at the folder, so any alert value it loads can have come only
  // from the option file written by OK.
  SetFieldText(reader.ProgramFolder, folder_.path().toStdString());
  ASSERT_EQ(SettingsFiles(reader).LoadOptions(), 0);
  const AlertData alerts = reader.GetAlertData();
  // Unchecking the one box is expected to clear both entry 2 and entry 10, while entry 0 stays on.
  EXPECT_EQ(+alerts.Enabled[2], 0);
  EXPECT_EQ(+alerts.Enabled[10], 0);
  EXPECT_EQ(+alerts.Enabled[0], 1);
}

// The shipped sounds are copied in with no option file present, and OK on the unchanged dialog
// must then raise no message and write the option file.
TEST_F(RandomAlertMenuTest, TheUntouchedAlertParametersOKOnAFreshInstall) {
  // A fresh install: the program folder holds the shipped sounds and no option file.
  for (const QString& sound : QDir(CORVANE_SOUNDS_DIR).entryList({"*.wav"}, QDir::Files)) {
    ASSERT_TRUE(QFile::copy(QString(CORVANE_SOUNDS_DIR) + sound, folder_.filePath(sound))) << sound.toStdString();
  }
  Start();
  ASSERT_EQ(TheStore->FirstRunHints, 1);
  Choose(res::CM_ALERT_PARAMETERS, [](QDialog* dialog) {
    EXPECT_EQ(Field(dialog, res::kAlertRows[0].WaveFile)->text(), "tr_arrived.wav");
    Click(dialog, 1);
    EXPECT_FALSE(dialog->isVisible()) << "OK closes";
  });
  // Any message at all fails the test, with its text shown.
  for (const MessageCall& call : messages.Calls) ADD_FAILURE() << call.Text;

  Corvane3Data reader;
  SetFieldText(reader.ProgramFolder, folder_.path().toStdString() + "/");
  ASSERT_EQ(SettingsFiles(reader).LoadOptions(), 0) << "OK wrote the option file";
  // The second wave entry must come back from the option file that OK wrote.
  EXPECT_EQ(FieldText(reader.GetAlertData().WaveFiles[1]), "tr_stopped_signal.wav");
}

}  // namespace
