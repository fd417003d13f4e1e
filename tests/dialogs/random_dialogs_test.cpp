// The random-event parameter dialogs: bounds and their messages one at a time,
// rows by the in-use rule, the whole record stored and written to the
// territory settings file, and a failed write kept open.
#include "dialogs/random_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/random_dialog_ids.h"
#include "store/fixed_text.h"
#include "store/settings_files.h"
#include "tests/shell/gui_app.h"
#include "tests/support/store_fixture.h"

namespace {

class RandomDialogsTest : public StoreFixture {
 protected:
  // Every test gets default options and a track path in the fixture's folder, so an OK writes the
  // territory settings file beside it.
  RandomDialogsTest() {
    EnsureQApplication();
    store().SetDefaultOptions();
    // A loaded territory whose settings file lands beside its track file.
    SetFieldText(store().TrackFilePath, (folder() / "east.trk").string());
    store().NoTerritorySettings = 0;
    RandomData random = store().GetRandomData();
    // Reserved bytes 1 to 20 let tests prove that the record is stored whole, including bytes no
    // dialog shows.
    for (int i = 0; i < 20; ++i) random.Reserved158[i] = static_cast<uint8_t>(i + 1);
    store().UpdateRandomData(random);
  }

  template <class Dialog>
  Dialog* Open() {
    // Assigning destroys the previous dialog. Showing the new one lets visibility and focus be
    // checked.
    dialog_ = std::make_unique<Dialog>(nullptr, store());
    dialog_->show();
    return static_cast<Dialog*>(dialog_.get());
  }
  QLineEdit* Field(int id) { return FindControl<QLineEdit>(dialog_.get(), id); }
  void Type(int id, const QString& text) { Field(id)->setText(text); }
  void Click(int id) { FindControl<QPushButton>(dialog_.get(), id)->click(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }
  // The record as the territory settings file holds it, read by a store of its own.
  RandomData ReadBack() {
    Corvane3Data other;
    // The read-back record is used only after LoadTerritory returns 0.
    EXPECT_EQ(SettingsFiles(other).LoadTerritory((folder() / "east.trk").string()), 0);
    return other.GetRandomData();
  }
  // Only a mark of 1 puts a type in use, and its name becomes its row's label.
  void UseTrainType(int slot, const char* name, uint8_t mark = 1) {
    TrainType type = store().GetTrainType(slot);
    type.InUse = mark;
    SetFieldText(type.Name, name);
    store().UpdateTrainType(slot, type);
  }

  std::unique_ptr<QDialog> dialog_;
};

TEST_F(RandomDialogsTest, SwitchFailuresTakeTheirBoundsOneMessageAtATime) {
  Open<TRandomSwitchDialog>();
  EXPECT_EQ(dialog_->windowTitle(), "Random Switch and Signal Failure Parameters");
  EXPECT_EQ(dialog_->objectName(), "67");
  EXPECT_EQ(Field(res::IDC_RANDOM_MAINTAINER_TIME)->text(), "120");
  const struct {
    int id;
    int digits;
  } limits[] = {{2038, 4}, {109, 4}, {111, 3}, {104, 3}};
  for (const auto& limit : limits) EXPECT_EQ(FieldLimitOf(Field(limit.id)), limit.digits) << limit.id;

  // Four values are typed but only three are wrong, because 999 fits the maintainer time. Each OK
  // reports just the first wrong field, focuses it and stores nothing. The loop then corrects that
  // field so the next OK reaches the next one.
  Type(res::IDC_RANDOM_SWITCH_FAILURES, "1001");
  Type(res::IDC_RANDOM_SIGNAL_FAILURES, "1001");
  Type(res::IDC_RANDOM_MAINTAINER_TIME, "999");
  Type(res::IDC_RANDOM_MAINTAINER_DEVIATION, "101");
  const char* expected[] = {"The switch failure parameter cannot be greater than 1000.",
                            "The signal failure parameter cannot be greater than 1000.",
                            "The random maintenance arrival time parameter cannot be greater than 100%."};
  const int fields[] = {res::IDC_RANDOM_SWITCH_FAILURES, res::IDC_RANDOM_SIGNAL_FAILURES,
                        res::IDC_RANDOM_MAINTAINER_DEVIATION};
  for (int i = 0; i < 3; ++i) {
    Click(1);
    ASSERT_EQ(messages.Calls.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(messages.Calls[i].Text, expected[i]);
    EXPECT_EQ(messages.Calls[i].Icon, MessageIcon::Error);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(dialog_->focusWidget(), Field(fields[i]));
    EXPECT_EQ(+store().GetRandomData().SwitchFailuresPer1000, 0) << "nothing stored while a field is refused";
    Type(fields[i], i < 2 ? "1000" : "100");
  }

  // With every field in bounds, OK stores and closes. The emptied signal field is read as 0, and
  // the reserved bytes come back as set, both in the store and in the file.
  Type(res::IDC_RANDOM_SIGNAL_FAILURES, "");  // an emptied field is 0
  Click(1);
  EXPECT_EQ(messages.Calls.size(), 3u);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  for (const RandomData& random : {store().GetRandomData(), ReadBack()}) {
    EXPECT_EQ(+random.SwitchFailuresPer1000, 1000);
    EXPECT_EQ(+random.SignalFailuresPer1000, 0);
    EXPECT_EQ(+random.MaintainerRepairMinutes, 999);
    EXPECT_EQ(+random.MaintainerVariationPercent, 100);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(+random.Reserved158[i], i + 1) << "reserved byte " << i;
  }
}

TEST_F(RandomDialogsTest, TrainRowsFollowTheTypesInUseAndHiddenRowsAreCarriedThrough) {
  UseTrainType(0, "Through freight");
  UseTrainType(2, "Commuter");
  UseTrainType(5, "Work train");
  UseTrainType(7, "Half made", 2);  // a mark other than 1 is not in use
  RandomData random = store().GetRandomData();
  // Slot 7's late start must survive though its row stays hidden. The slot 2 flag and the slot 0
  // run-past chance seed the controls checked below.
  random.LateStartPercent[7] = 77;
  random.Bytes60[2] = 1;
  random.RunPastChance[0] = 12;
  store().UpdateRandomData(random);

  Open<TRandomTrainDialog>();
  EXPECT_EQ(dialog_->windowTitle(), "Random Train Parameters");
  // Each control of a row shares the row's visibility: shown for slots 0, 2 and 5 only.
  for (int slot = 0; slot < res::kRandomRows; ++slot) {
    const res::RandomTrainRowIds& ids = res::kRandomTrainRows[slot];
    const bool shown = slot == 0 || slot == 2 || slot == 5;
    for (int id : {ids.Name, ids.RunTime, ids.StartupDelays, ids.LateArrivals, ids.LocomotiveProblems,
                   ids.TrainProblems, ids.Derailments}) {
      QWidget* control = FindControl(dialog_.get(), id);
      ASSERT_NE(control, nullptr) << id;
      EXPECT_EQ(control->isVisible(), shown) << "slot " << slot << " control " << id;
    }
  }
  // Label 182 shows slot 2's name, field 2022 shows slot 0's run-past chance, and box 2013 is
  // checked from slot 2's flag.
  EXPECT_EQ(FindControl<QLabel>(dialog_.get(), 182)->text(), "Commuter");
  EXPECT_EQ(Field(2022)->text(), "12");
  EXPECT_TRUE(FindControl<QCheckBox>(dialog_.get(), 2013)->isChecked());

  // Two bad fields: the first in walking order (slot by slot, column by column) is reported, then the next.
  Type(2028, "101");  // slot 2 late arrivals
  Type(150, "101");   // slot 5 locomotive problems
  // Fields are walked slot by slot, so slot 2's late arrivals is reported before slot 5's
  // locomotive problems.
  Click(1);
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"The late train arrival performance parameter cannot be greater than 100%."});
  EXPECT_EQ(dialog_->focusWidget(), Field(2028));
  Type(2028, "100");
  Click(1);
  EXPECT_EQ(messages.Calls.back().Text, "The locomotive problem parameter cannot be greater than 100%.");
  EXPECT_EQ(dialog_->focusWidget(), Field(150));
  Type(150, "40");
  // Moving the check from box 2013 to box 139 reads back as slot 2's byte cleared and slot 5's
  // set.
  FindControl<QCheckBox>(dialog_.get(), 2013)->setChecked(false);
  FindControl<QCheckBox>(dialog_.get(), 139)->setChecked(true);
  Click(1);
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_FALSE(dialog_->isVisible());

  const RandomData stored = ReadBack();
  EXPECT_EQ(+stored.LateStartPercent[2], 100);
  EXPECT_EQ(+stored.LocoProblemPercent[5], 40);
  EXPECT_EQ(+stored.Bytes60[2], 0);
  EXPECT_EQ(+stored.Bytes60[5], 1);
  EXPECT_EQ(+stored.LateStartPercent[7], 77) << "a hidden row keeps its values";
  EXPECT_EQ(+stored.RunPastChance[0], 12);
}

TEST_F(RandomDialogsTest, DetectorAlarmsAcceptTheirBoundsAndCancelStoresNothing) {
  DetectorData detector = store().GetDetectorData(1);
  detector.InUse = 1;
  SetFieldText(detector.Description, "Milepost 12 hot box");
  store().UpdateDetectorData(1, detector);

  Open<TRandomDetectorDialog>();
  EXPECT_EQ(dialog_->windowTitle(), "Random Defect Detector Parameters");
  // Only detector 1 is in use, so field 7313 is hidden, field 110 is shown and the detector's
  // description is its label.
  EXPECT_FALSE(Field(7313)->isVisible());
  EXPECT_TRUE(Field(110)->isVisible());
  EXPECT_EQ(FindControl<QLabel>(dialog_.get(), 101)->text(), "Milepost 12 hot box");
  EXPECT_EQ(FieldLimitOf(Field(110)), 4);
  EXPECT_EQ(FieldLimitOf(Field(126)), 3);

  // Alarms above 1000 and false alarms above 100 are refused, each with its own message.
  Type(110, "1001");
  Click(1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"The detector alarm parameter cannot be greater than 1000."});
  Type(110, "1000");
  Type(126, "101");
  Click(1);
  EXPECT_EQ(messages.Calls.back().Text, "The false alarm parameter cannot be greater than 100%.");
  Type(126, "100");
  // Help reports no viewer. Cancel then rejects, and neither the store nor the file keeps the
  // typed values.
  Click(res::IDC_RANDOM_HELP);
  EXPECT_EQ(shell.HelpNotAvailableCalls, 1);
  Click(2);
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_EQ(+store().GetRandomData().Values0[1], 0);
  EXPECT_EQ(+ReadBack().Values0[1], 0);

  Open<TRandomDetectorDialog>();
  Type(110, "1000");
  Type(126, "100");
  Click(1);
  // A fresh dialog's OK writes field 110 to Values0[1] and field 126 to FalseAlarmPercent[1].
  EXPECT_EQ(+ReadBack().Values0[1], 1000);
  EXPECT_EQ(+ReadBack().FalseAlarmPercent[1], 100);
}

// Every field of the three dialogs at its largest and at its smallest, every row shown: what the dialogs store is
// read back whole, by a program run of its own, from the territory settings file and from the option file.
TEST_F(RandomDialogsTest, EveryFieldAtItsLargestAndSmallestReadsBackFromBothFiles) {
  // Every slot is put in use, so every row is shown and typed.
  for (int slot = 0; slot < res::kRandomRows; ++slot) {
    UseTrainType(slot, ("Type " + std::to_string(slot)).c_str());
    DetectorData detector = store().GetDetectorData(slot);
    detector.InUse = 1;
    SetFieldText(detector.Description, "Detector " + std::to_string(slot));
    store().UpdateDetectorData(slot, detector);
  }
  // The largest pass runs first, so the smallest pass proves that zeros overwrite stored maxima.
  // Each dialog writes the whole record, so each must carry the values the earlier dialogs stored.
  for (const bool largest : {true, false}) {
    SCOPED_TRACE(largest ? "largest" : "smallest");
    Open<TRandomTrainDialog>();
    for (const res::RandomTrainRowIds& ids : res::kRandomTrainRows) {
      for (const int id : {ids.RunTime, ids.LateArrivals, ids.LocomotiveProblems, ids.TrainProblems, ids.Derailments})
        Type(id, largest ? "100" : "0");
      FindControl<QCheckBox>(dialog_.get(), ids.StartupDelays)->setChecked(largest);
    }
    Click(1);
    Open<TRandomDetectorDialog>();
    for (const res::RandomDetectorRowIds& ids : res::kRandomDetectorRows) {
      Type(ids.Alarms, largest ? "1000" : "0");
      Type(ids.FalseAlarms, largest ? "100" : "0");
    }
    Click(1);
    Open<TRandomSwitchDialog>();
    Type(res::IDC_RANDOM_SWITCH_FAILURES, largest ? "1000" : "0");
    Type(res::IDC_RANDOM_SIGNAL_FAILURES, largest ? "1000" : "0");
    Type(res::IDC_RANDOM_MAINTAINER_TIME, largest ? "999" : "0");
    Type(res::IDC_RANDOM_MAINTAINER_DEVIATION, largest ? "100" : "0");
    Click(1);
    // No message means every value was within bounds.
    ASSERT_EQ(Texts(), std::vector<std::string>{});

    const RandomData written = store().GetRandomData();
    EXPECT_EQ(+written.Values0[9], largest ? 1000 : 0);
    EXPECT_EQ(+written.RunPastChance[9], largest ? 100 : 0);
    EXPECT_EQ(+written.MaintainerRepairMinutes, largest ? 999 : 0);
    const RandomData fromTerritory = ReadBack();
    // The whole record is compared byte for byte, reserved bytes included.
    EXPECT_EQ(std::memcmp(&fromTerritory, &written, sizeof written), 0) << "the territory settings file";
    ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
    auto held = std::make_unique<Corvane3Data>();  // too large for the stack
    Corvane3Data& other = *held;
    // The second store looks in the fixture's folder, where SaveOptions is expected to have
    // written the option file.
    SetFieldText(other.ProgramFolder, kPathChars, folder().string());
    ASSERT_EQ(SettingsFiles(other).LoadOptions(), 0);
    const RandomData fromOptions = other.GetRandomData();
    EXPECT_EQ(std::memcmp(&fromOptions, &written, sizeof written), 0) << "the option file";
  }
}

TEST_F(RandomDialogsTest, AFailedWriteIsReportedAndTheDialogStaysOpenWithNothingStored) {
  // The folder gone does not exist, so the settings file, named for the track file with a .tds
  // ending, cannot be written.
  const std::string track = (folder() / "gone" / "west.trk").string();
  SetFieldText(store().TrackFilePath, track);
  Open<TRandomSwitchDialog>();
  Type(res::IDC_RANDOM_SWITCH_FAILURES, "500");
  Click(1);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "The random event parameters were not saved: the territory settings file \"" +
                                        (folder() / "gone" / "west.tds").string() + "\" could not be written.");
  EXPECT_TRUE(dialog_->isVisible());
  // Neither the file nor the in-memory record takes the 500.
  EXPECT_EQ(+store().GetRandomData().SwitchFailuresPer1000, 0);

  // Once the folder is there, OK goes through.
  std::filesystem::create_directory(folder() / "gone");
  // The same dialog, still holding 500, now writes and closes.
  Click(1);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(+store().GetRandomData().SwitchFailuresPer1000, 500);
}

// The message box reads a message as record texts unless it is marked UTF-8: the settings file's path, in a
// folder named beyond ASCII, reads in it as the file system names it.
TEST_F(RandomDialogsTest, AFailedWriteNamesAFolderBeyondAsciiAsItIsNamed) {
  // The folder name holds UTF-8 bytes beyond ASCII. MessageText gives the text as the box shows
  // it, and it must match the path's own bytes.
  const std::string track = (folder() / "Z\xC3\xBCrich" / "west.trk").string();
  SetFieldText(store().TrackFilePath, track);
  Open<TRandomSwitchDialog>();
  Click(1);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(MessageText(messages.Calls[0].Text).toStdString(),
            "The random event parameters were not saved: the territory settings file \"" +
                (folder() / "Z\xC3\xBCrich" / "west.tds").string() + "\" could not be written.");
}

// Tab runs from the last field along the buttons in the order they stand, left to right.
TEST_F(RandomDialogsTest, TabGoesFromTheLastFieldAlongTheButtonsAsTheyStand) {
  UseTrainType(0, "Passenger");
  DetectorData detector = store().GetDetectorData(0);
  detector.InUse = 1;
  store().UpdateDetectorData(0, detector);
  // Slot 0's train type and detector are put in use so that every dialog has a field before its
  // buttons.
  const std::function<void()> opens[] = {[this] { Open<TRandomSwitchDialog>(); },
                                         [this] { Open<TRandomTrainDialog>(); },
                                         [this] { Open<TRandomDetectorDialog>(); }};
  for (const auto& open : opens) {
    open();
    SCOPED_TRACE(dialog_->windowTitle().toStdString());
    std::vector<QWidget*> buttons;
    for (int id : {1, 2, static_cast<int>(res::IDC_RANDOM_HELP)})
      buttons.push_back(FindControl<QPushButton>(dialog_.get(), id));
    // Sorted by x, the buttons stand in the left-to-right order that Tab is expected to follow.
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    // The last field the focus reaches before a button.
    QWidget* last = nullptr;
    // Walks the whole focus chain back to the dialog, keeping the last visible, enabled,
    // Tab-reachable widget that is not a button.
    for (QWidget* w = dialog_->nextInFocusChain(); w != dialog_.get(); w = w->nextInFocusChain()) {
      if (std::find(buttons.begin(), buttons.end(), w) != buttons.end()) continue;
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) last = w;
    }
    ASSERT_NE(last, nullptr);
    last->setFocus();
    for (QWidget* button : buttons) {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      // Each Tab goes to whichever widget holds focus now, one step per button.
      QCoreApplication::sendEvent(dialog_->focusWidget(), &tab);
      EXPECT_EQ(dialog_->focusWidget(), button) << button->objectName().toStdString();
    }
    // Closed so the next open replaces a dialog that is no longer shown.
    dialog_->reject();
  }
}

}  // namespace
