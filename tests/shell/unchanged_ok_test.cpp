// Every editing dialog and property page opened on a record that holds the
// widest texts and the largest and "none" values its fields can hold, and
// answered with OK untouched: the stored bytes stay as they were, byte for
// byte. A typing limit governs typing, never what a field shows or gives back.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/alert_dialog.h"
#include "dialogs/random_dialogs.h"
#include "dialogs/train_dialog.h"
#include "dialogs/train_sheet.h"
#include "lists/ctc_permit_list.h"
#include "lists/permit_list.h"
#include "lists/slow_list.h"
#include "lists/train_type_list.h"
#include "platform/controls.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/file_results.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/territory_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the record's whole object representation, all sizeof bytes including any padding, so a
// comparison catches a change to any byte; the getters hand back a record, so the bytes come from
// that returned copy.
template <class Record>
Bytes BytesOf(const Record& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return Bytes(p, p + sizeof record);
}

// A text of exactly `chars` characters, starting with `start`.
std::string Widest(const std::string& start, size_t chars) {
  // Takes at most `chars` characters of `start`, then pads with letters chosen by the current
  // length, cycling a to z: Widest("T", 10) appends 'a' + 1 through 'a' + 9 and gives
  // "Tbcdefghij".
  std::string text = start.substr(0, chars);
  while (text.size() < chars) text += static_cast<char>('a' + text.size() % 26);
  return text;
}

// Each test starts the shown program in a fresh short temporary folder, builds a one-block
// territory into its store, and begins with an empty message record.
class UnchangedOkTest : public ::testing::Test {
 protected:
  UnchangedOkTest() {
    // The program must be started before Build, since store() dereferences the global store it
    // sets up; messages from start-up and building are cleared so that only the test's own
    // messages are checked for errors.
    app_ = StartShownProgram(folder_, &messages);
    Build();
    messages.Calls.clear();
  }
  Corvane3Data& store() { return *TheStore; }
  std::string In(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }

  // Builds a path of exactly `chars` characters ending in `name` inside the folder, and checks the
  // helper's length, since the cases rely on 254-character wave and picture paths.
  std::string LongPath(size_t chars, const std::string& name) {
    const std::string path = file_bytes::LongPath(folder_.path().toStdString(), chars, name);
    EXPECT_EQ(path.size(), chars);
    return path;
  }

  // One block between stations AB and CD, with locations W and E at its two ends that the trains
  // use as entrance and exit, two platforms, a train type and a detector, then area 0, territory
  // units and a track file path inside the temporary folder.
  void Build() {
    territory::TerritoryBuilder t(store());
    const int block =
        t.Block({.Name = "B1", .From = {2, 2}, .To = {12, 2}, .Station1 = "AB", .Station2 = "CD", .Track = "Main"});
    t.Location("W", block, territory::End::Left);
    t.Location("E", block, territory::End::Right);
    t.Platform("Central", block);
    t.Platform("North", block);
    t.TrainType("Freight");
    t.Detector("hot box");
    t.Finish();
    AreaData area{};
    std::memcpy(&area, "\x01Quarry", 7);
    store().UpdateAreaData(0, area);
    TerritoryOptions options = store().GetTerritoryOptions();
    options.Units = 1;
    store().UpdateTerritoryOptions(options);
    SetFieldText(store().TrackFilePath, In("bytes.trk"));
  }

  // Members are built in declaration order and destroyed in reverse, so the folder exists before
  // the program starts and outlives it.
  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// A scheduled train at its widest: a description of 31 characters (20 are typed), the longest length, crew
// time, entries and stops with the largest values and with "none".
TrainData WidestTrain(Corvane3Data& store) {
  // Starts from slot 0's stored record, so every field not set here keeps what the store already
  // held.
  TrainData train = store.GetTrainData(0);
  train.InUse = 1;
  SetFieldText(train.TrainId, Widest("T", 10));
  SetFieldText(train.Description, Widest("Through freight", 31));
  train.CrewMinutesWorked = 999;
  train.EntryDirection = 1;
  train.Length = INT32_MAX;
  train.Type = 0;
  SetFieldText(train.Entrance, "W");
  // 23 * 60 + 59 = 1439, the last minute of a day; the same value appears in the station, permit
  // and slow order cases.
  train.EntranceMinutes = 23 * 60 + 59;
  SetFieldText(train.Exit, "E");
  train.Byte50 = 1;
  train.Stations[0] = {23 * 60 + 59, INT32_MAX};
  // The second station, second leg and second local work entry carry the all-ones values 0xFFFF
  // and -1, the "none" side of the record.
  train.Stations[1] = {0xFFFF, -1};
  TrainMultipleEntry& leg = train.Multiple[0];
  SetFieldText(leg.LegExit, "E");
  SetFieldText(leg.NextEntrance, "W");
  leg.ReentryMinutes = 0xFFFE;
  SetFieldText(leg.Text8, Widest("L", 10));
  leg.Word19 = 0;
  leg.Byte21 = 1;
  leg.CrewMinutes = INT16_MAX;
  leg.NewLength = INT16_MAX;
  TrainMultipleEntry& second = train.Multiple[1];
  SetFieldText(second.LegExit, "W");
  SetFieldText(second.NextEntrance, "E");
  second.ReentryMinutes = 0xFFFF;
  // A chained assignment: both the crew minutes and the new length of the second leg become -1.
  second.CrewMinutes = second.NewLength = -1;
  TrainLocalWork& work = train.LocalWork[0];
  SetFieldText(work.AreaName, "Quarry");
  work.Minutes = 0xFFFE;
  work.DirectionAfter = 1;
  work.NewLength = INT16_MAX;
  SetFieldText(train.LocalWork[1].AreaName, "Quarry");
  train.LocalWork[1].Minutes = 0xFFFF;
  return train;
}

// A dialog made on the record and answered with OK as it opened.
template <class Dialog, class... Args>
void AnswerOk(Args&&... args) {
  // The dialog is built with the main frame as parent, and accept() is called without exec();
  // accept() is virtual in QDialog, so the cast still runs any override the dialog has.
  Dialog dialog(TheMainFrame, std::forward<Args>(args)...);
  static_cast<QDialog&>(dialog).accept();  // as its OK button does
  // result() is Accepted only if acceptance went through to QDialog; a dialog that refuses leaves
  // it otherwise, and the window title names which one did.
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.windowTitle().toStdString();
}

TEST_F(UnchangedOkTest, EveryEditorAnsweredWithOkUntouchedLeavesEveryStoredByte) {
  Engine& engine = TheLayoutWindow->TheEngine();
  // Both paths are 254 characters long. The wave file is created with a short header and 28 zero
  // bytes so that it exists; the picture path is never created.
  const std::string wave = LongPath(254, "bell.wav");
  std::ofstream(wave, std::ios::binary) << std::string("RIFF\x24\0\0\0WAVEfmt ", 16) << std::string(28, '\0');
  const std::string picture = LongPath(254, "loco.bmp");

  struct Case {
    const char* Name;
    std::function<void()> Put;        // the record at its widest
    std::function<Bytes()> Stored;    // its bytes in the store
    std::function<void()> OpenAndOk;  // the editor opened on it and answered with OK untouched
  };
  const Case cases[] = {
      {"train property sheet, every page", [&] { store().UpdateTrainData(0, WidestTrain(store())); },
       [&] { return BytesOf(store().GetTrainData(0)); },
       [&] {
         // Every page is selected in turn before the click, so each page has been shown once when
         // the sheet is accepted.
         TTrainSheet sheet(TheMainFrame, store(), "Edit Train", 0, 0, false);
         sheet.show();
         for (int page = 0; page < sheet.PageCount(); ++page) sheet.SelectPage(page);
         FindControl<QPushButton>(&sheet, 1)->click();
         // A sheet that refuses stays open, so still being visible means it was not accepted.
         EXPECT_FALSE(sheet.isVisible());
       }},
      {"CTC train data dialog",
       [&] {
         TrainStatus train = store().GetTrainStatus(0);
         train.InUse = 1;
         SetFieldText(train.TrainId, Widest("C", 10));
         train.Length = INT32_MAX;
         train.Type = 0;
         train.CrewExpiry = 23 * 60 + 59;
         SetFieldText(train.Entrance, "W");
         SetFieldText(train.Exit, "E");
         store().UpdateTrainStatus(0, train, 1);
         // Slot 1 holds the same train with no crew expiry, so the dialog is tried on a set and a
         // none value; Stored joins both slots' bytes for the comparison.
         train.CrewExpiry = -1;  // none set
         store().UpdateTrainStatus(1, train, 1);
       },
       [&] {
         Bytes both = BytesOf(store().GetTrainStatus(0));
         const Bytes second = BytesOf(store().GetTrainStatus(1));
         both.insert(both.end(), second.begin(), second.end());
         return both;
       },
       [&] {
         for (int slot : {0, 1}) AnswerOk<TTrainDialog>(store(), slot);
       }},
      {"block permit dialog",
       [&] {
         PermitData permit = store().GetPermitData(0);
         permit.InUse = 1;
         SetFieldText(permit.TrackName, "AB-CD Main");
         permit.StartMinutes = 23 * 60 + 59;
         // An end of 0 is earlier than the start of 1439, so the stored order of the two times
         // must survive untouched.
         permit.EndMinutes = 0;
         SetFieldText(permit.Requestor, Widest("Track Foreman", 20));
         SetFieldText(permit.Reason, Widest("Rail renewal between the", 30));
         store().UpdatePermitData(0, permit);
       },
       [&] { return BytesOf(store().GetPermitData(0)); }, [&] { AnswerOk<TPermitInfo>(store(), 0); }},
      {"slow order dialog",
       [&] {
         SlowData order = store().GetSlowData(0);
         order.InUse = 1;
         SetFieldText(order.Location, "Block 0000");
         order.StartMinutes = 23 * 60 + 59;
         order.EndMinutes = 0;
         for (int type = 0; type < kMaxTrainTypes; ++type) {
           order.SpeedsFirst[type] = INT16_MAX;
           order.SpeedsSecond[type] = static_cast<int16_t>(type == 0 ? -1 : 7);  // none; kept for types not used
         }
         store().UpdateSlowData(0, order);
       },
       [&] { return BytesOf(store().GetSlowData(0)); }, [&] { AnswerOk<TSlowInfo>(store(), 0); }},
      {"CTC permit dialog",
       [&] {
         PermitStatus permit = store().GetPermitStatus(0);
         permit.InUse = 1;
         permit.State = kCtcPermitIssued;
         SetFieldText(permit.Track, "AB-CD Main");
         // 1440 + 1439 = 2879 and the end 1440 + 1440 + 30 = 2910, both past the first day's 1440
         // minutes.
         permit.StartMinute = 1440 + 23 * 60 + 59;  // tomorrow
         permit.EndMinute = 1440 + 1440 + 30;
         permit.NextMinute = 12345;
         SetFieldText(permit.Requestor, Widest("Signal Maintainer", 20));
         SetFieldText(permit.Reason, Widest("Cable work", 20));
         store().UpdatePermitStatus(0, permit);
       },
       [&] { return BytesOf(store().GetPermitStatus(0)); }, [&] { AnswerOk<TCTCPermitInfo>(store(), engine, 0); }},
      {"alert options",
       [&] {
         AlertData alerts = store().GetAlertData();
         for (int slot = 0; slot < kAlertKinds; ++slot) {
           // Odd slots get 65535 and even slots 9, and slot 3 has an empty wave file, so both bell
           // values and both file states are present.
           alerts.Bells[slot] = slot % 2 ? 65535 : 9;  // 65535 is "no bells"
           SetFieldText(alerts.WaveFiles[slot], slot == 3 ? "" : wave);
         }
         alerts.Enabled[10] = alerts.Enabled[2];
         alerts.LateArrivalMinutes = 99;
         store().UpdateAlertData(alerts);
       },
       [&] { return BytesOf(store().GetAlertData()); }, [&] { AnswerOk<TAlertData>(store()); }},
      {"random dialogs",
       [&] {
         RandomData random = store().GetRandomData();
         // A chained assignment: switch and signal failures are both 1000 per 1000.
         random.SwitchFailuresPer1000 = random.SignalFailuresPer1000 = 1000;
         random.MaintainerRepairMinutes = INT16_MAX;
         random.MaintainerVariationPercent = 100;
         for (int i = 0; i < 10; ++i) {
           random.Values0[i] = 1000;
           random.FalseAlarmPercent[i] = random.PerformanceSpread[i] = random.LateStartPercent[i] = 100;
           random.LocoProblemPercent[i] = random.TrainProblemPercent[i] = random.RunPastChance[i] = 100;
           random.Bytes60[i] = 1;
         }
         store().UpdateRandomData(random);
       },
       [&] { return BytesOf(store().GetRandomData()); },
       [&] {
         AnswerOk<TRandomSwitchDialog>(store());
         AnswerOk<TRandomTrainDialog>(store());
         AnswerOk<TRandomDetectorDialog>(store());
       }},
      {"train type dialog",
       [&] {
         TrainType type = store().GetTrainType(0);
         SetFieldText(type.Name, Widest("Freight", 20));
         type.StartupSeconds = INT32_MAX;
         type.ReverseSpeed = INT16_MAX;
         // Every bitmap file of the type is given the 254-character picture path.
         for (auto& file : type.BitmapFiles) SetFieldText(file, picture);
         store().UpdateTrainType(0, type);
       },
       [&] { return BytesOf(store().GetTrainType(0)); }, [&] { AnswerOk<TTrainType>(store(), 0); }},
  };
  // Each case stores its record, snapshots its bytes, opens and accepts its editor, snapshots
  // again and reports only the first differing byte. Any error message the editor raised also
  // fails the case, and the record is cleared so the next case starts empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Put();
    const Bytes before = c.Stored();
    c.OpenAndOk();
    const Bytes after = c.Stored();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      if (after[i] != before[i]) {
        // Unary plus promotes the uint8_t bytes to int, so they print as numbers rather than
        // characters.
        ADD_FAILURE() << "byte +" << i << " was " << +before[i] << ", is " << +after[i];
        break;
      }
    }
    for (const MessageCall& call : messages.Calls) {
      if (call.Icon == MessageIcon::Error) ADD_FAILURE() << call.Text;
    }
    messages.Calls.clear();
  }
}

// Every train of the demonstration territory, its sheet opened for editing on every page and answered with OK
// untouched: each is accepted, and the track file saved afterwards is the one saved before, byte for byte, but
// for its count of changes.
TEST_F(UnchangedOkTest, EveryDemonstrationTrainAnsweredWithOkUntouchedSavesTheSameTrackFile) {
  // Loads the default track file; messages from loading are cleared so the refusal reason shown
  // below comes only from a sheet.
  ASSERT_EQ(TrackFile(store()).Load(CORVANE_DEFAULT_TRK, -1), file_result::kDone);
  messages.Calls.clear();
  // The change count after loading is kept, because accepting the sheets may raise it and
  // after.trk must match before.trk byte for byte.
  const int32_t loadedChanges = store().ChangeCount;
  ASSERT_EQ(TrackFile(store()).Write(In("before.trk"), 0), file_result::kDone);

  int trains = 0;
  for (int slot = 0; slot < kMaxTrains; ++slot) {
    // Only slots whose InUse is exactly 1 are opened and counted.
    if (store().GetTrainData(slot).InUse != 1) continue;
    ++trains;
    SCOPED_TRACE(FieldText(store().GetTrainData(slot).TrainId));
    const Bytes before = BytesOf(store().GetTrainData(slot));
    TTrainSheet sheet(TheMainFrame, store(), "Edit Train", slot, 0, false);
    sheet.show();
    for (int page = 0; page < sheet.PageCount(); ++page) sheet.SelectPage(page);
    FindControl<QPushButton>(&sheet, 1)->click();
    EXPECT_FALSE(sheet.isVisible()) << "refused: " << (messages.Calls.empty() ? "" : messages.Calls.back().Text);
    const Bytes after = BytesOf(store().GetTrainData(slot));
    const auto differ = std::mismatch(before.begin(), before.end(), after.begin());
    // The streamed message is built only when the expectation fails, so the mismatch iterators are
    // dereferenced only when a byte actually differs.
    EXPECT_TRUE(differ.first == before.end())
        << "byte +" << differ.first - before.begin() << " was " << +*differ.first << ", is " << +*differ.second;
    messages.Calls.clear();
  }
  EXPECT_EQ(trains, 38);  // 931 too, which enters only as what 131 becomes

  // Restoring the count makes it the one difference the file comparison excludes.
  store().ChangeCount = loadedChanges;
  ASSERT_EQ(TrackFile(store()).Write(In("after.trk"), 0), file_result::kDone);
  const Bytes saved = file_bytes::ReadBytes(In("before.trk"));
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(file_bytes::ReadBytes(In("after.trk")) == saved);
}

}  // namespace
