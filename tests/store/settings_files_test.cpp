/*
 * Tests the settings files kept beside the program and beside each track file. Every file is
 * framed by the same 16-byte guard at both ends, with a 32-bit layout version behind the leading
 * guard. The option file packs a fixed run of blocks: random-event data, alert options, options,
 * column widths, window places, recent files and a playback name. The window-column file and each
 * territory's settings file repeat parts of that run. Load results are 0 on success, 1 for a
 * guarded file that fails its checks, and 3 for a file that cannot be opened. Loading mends
 * out-of-range values one field at a time, and saving writes back what was loaded.
 */
#include "store/settings_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/fixed_text.h"
#include "tests/support/huge_files.h"
#include "tests/support/store_fixture.h"

namespace {

namespace fs = std::filesystem;

// Four 32-bit values, 16 bytes, written at the start and end of every settings file.
constexpr uint32_t kGuard[4] = {3456, 19234, 5678, 23445};
// Guard, version, 20 bytes, a 10-byte version text, a 255-byte track path, 178 bytes of random
// data, 5165 of alerts, 1000, 633 of options, 4002 four-byte widths, 25 sixteen-byte window
// places, ten 255-byte recent files, 1000, a 255-byte playback name and the trailing guard: 27510
// bytes in all.
constexpr size_t kOptionFileBytes =
    16 + 4 + 20 + 10 + 255 + 178 + 5165 + 1000 + 633 + 16008 + 400 + 2550 + 1000 + 255 + 16;

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}
void AppendFill(Bytes& out, size_t size, uint8_t value) { out.insert(out.end(), size, value); }
template <class T>
void AppendValue(Bytes& out, T value) {
  Append(out, &value, sizeof value);
}
// Copies at most width - 1 bytes into a zero-filled field, so the text always keeps a terminator.
void AppendText(Bytes& out, const std::string& text, size_t width) {
  Bytes field(width, 0);
  std::memcpy(field.data(), text.data(), std::min(text.size(), width - 1));
  Append(out, field.data(), width);
}

// Reads the whole file as bytes; a missing file gives an empty vector.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Options whose every switch is `flag` (0 or 1), with numbers the program writes and no default has.
OptionData FilledOptions(uint8_t flag) {
  // A byte of 0 or 1 is in range for every switch, but the numeric fields need values their bounds
  // accept. Setting12 at 3000 lies in 30..9999, and Setting16 at 3 is one of the train list
  // orders.
  OptionData options;
  std::memset(&options, flag, sizeof options);
  options.Setting12 = 3000;
  options.Setting14 = 4000;
  options.Setting16 = 3;
  options.EIOLastReceived = 77;
  options.EIONextOutgoing = 78;
  options.CTCLastReceived = -1;
  options.CTCNextOutgoing = 9999;
  return options;
}

// An option file as a program of `version` wrote it: every alert table and
// option block of that version, the options the front of `options`.
Bytes OldOptionFile(uint32_t version, const OptionData& options) {
  // Blocks are appended in file order, with some dropped or resized by version, so each upgrade
  // path of the loader sees the layout it expects.
  Bytes out;
  Append(out, kGuard, sizeof kGuard);
  AppendValue(out, version);
  AppendFill(out, 20, 0x20);
  AppendText(out, "V2.10", 10);
  // Track paths were 80 bytes before version 41.
  AppendText(out, "old/track.trk", version < 41 ? 80 : 255);
  AppendFill(out, 178, 0);  // random data
  if (version < 37) {       // ten alerts: enable, bells, wave files
    AppendFill(out, 10, 0);
    for (int i = 0; i < 10; ++i) AppendValue(out, uint16_t(9 - i));
    for (int i = 0; i < 10; ++i) AppendText(out, "ten" + std::to_string(i) + ".wav", 255);
  }
  // The ten-alert table of a file before 37 is followed by the twenty-alert table. The newer
  // 5165-byte block is 5 bytes longer than the twenty-alert table, which is where the late-minutes
  // byte at offset 5160 lives.
  if (version < 40) {  // twenty alerts
    AppendFill(out, 20, 1);
    for (int i = 0; i < 20; ++i) AppendValue(out, uint16_t(i % 10));
    for (int i = 0; i < 20; ++i) AppendText(out, "twenty" + std::to_string(i) + ".wav", 255);
  } else {
    AppendFill(out, 5165, 0);
  }
  AppendFill(out, 1000, 0x30);
  // Before version 45 only the first 104 option bytes were written, so later option fields keep
  // their defaults on load.
  Append(out, &options, version < 45 ? 104 : sizeof options);
  // 4002 column widths.
  for (int i = 0; i < 4002; ++i) AppendValue(out, uint32_t(i % 97));
  // 25 window places of four int32 edges.
  for (int i = 0; i < 25 * 4; ++i) AppendValue(out, int32_t(i));
  if (version >= 34)
    for (int i = 0; i < 10; ++i) AppendText(out, "recent" + std::to_string(i) + ".trk", 255);
  if (version >= 35) AppendFill(out, 1000, 0x40);
  if (version >= 36) AppendText(out, "old.ply", 255);
  Append(out, kGuard, sizeof kGuard);
  return out;
}

class SettingsFilesTest : public StoreFixture {
 protected:
  fs::path OptionPath() const { return folder() / "CV3 option.tds"; }
  fs::path ColumnPath() const { return folder() / "CV3 window column.tds"; }

  // A store whose every option-file field differs from the defaults.
  void SetEveryField() {
    // Each value below sits inside the range LoadOptions accepts, so a round trip must give back
    // every byte unchanged.
    SetFieldText(store().TrackFilePath, kPathChars, "lines/east.trk");
    // Every byte set, to a value its dialog accepts.
    RandomData random;
    // 0x11 fills the fields not set one by one; as 16-bit percentages it reads 0x1111, so those
    // are set to 0x11 again.
    std::memset(&random, 0x11, sizeof random);
    for (int i = 0; i < 10; ++i) {
      random.Values0[i] = 1000;
      random.FalseAlarmPercent[i] = random.PerformanceSpread[i] = random.LateStartPercent[i] = 0x11;
      random.LocoProblemPercent[i] = random.TrainProblemPercent[i] = random.RunPastChance[i] = 0x11;
      random.Bytes60[i] = 1;
    }
    // 0x111 is 273 failures per 1000, inside 0..1000.
    random.SwitchFailuresPer1000 = random.SignalFailuresPer1000 = 0x111;
    random.MaintainerRepairMinutes = 999;
    random.MaintainerVariationPercent = 0x11;
    store().UpdateRandomData(random);  // no file: the start-up flag is still set
    AlertData alerts;
    std::memset(&alerts, 0x22, sizeof alerts);
    for (int i = 0; i < kAlertKinds; ++i) {
      alerts.Enabled[i] = static_cast<uint8_t>(i % 2);
      // The bells of alert 0 are 65535, which the bounds test accepts beside 0..9.
      alerts.Bells[i] = i == 0 ? 65535 : static_cast<uint16_t>(i % 10);
    }
    // The name field is filled with 0x22, so its last byte is cleared to end the text inside the
    // field.
    alerts.WaveFiles[3][254] = '\0';
    store().UpdateAlertData(alerts);
    OptionData options = FilledOptions(1);
    std::memset(options.EIOFolder, 0x33, sizeof options.EIOFolder);
    std::memset(options.Reserved244, 0x33, sizeof options.Reserved244);
    store().UpdateOptionData(options);
    // Widths run up to 39 × 25 + 24 = 999, each telling its list and column apart.
    for (int list = 0; list < kColumnLists; ++list)
      for (int column = 0; column < kColumnsPerList; ++column)
        store().UpdateColumnSize(list, column, uint32_t(list * 25 + column % 25));
    store().UpdateWindowSize(24, WindowSize{1, 2, 3, 4});
    SetFieldText(store().OldFileList[9], kPathChars, "ninth.trk");
    SetFieldText(store().PlaybackFileName, kPathChars, "run.ply");
    store().OptionReserved20.fill(0x44);
    store().OptionReservedA.fill(0x55);
    store().OptionReservedB.fill(0x66);
  }
};

// Saves every field, checks the frame of the file, then reloads over defaults and compares each
// block byte for byte.
TEST_F(SettingsFilesTest, OptionFileHasItsSizeGuardsAndVersionAndReadsBackEveryField) {
  store().SetDefaultOptions();
  SetEveryField();
  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);

  const Bytes bytes = ReadAll(OptionPath());
  ASSERT_EQ(bytes.size(), kOptionFileBytes);
  EXPECT_EQ(std::memcmp(bytes.data(), kGuard, 16), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 16, kGuard, 16), 0);
  uint32_t version;
  std::memcpy(&version, bytes.data() + 16, 4);
  // The version sits right after the 16-byte leading guard.
  EXPECT_EQ(version, 46u);
  EXPECT_TRUE(fs::exists(ColumnPath())) << "saving the options also saves the column widths";
  // No temporary file is left behind once the save has finished.
  EXPECT_FALSE(fs::exists(OptionPath().string() + ".tmp"));

  const OptionData options = store().GetOptionData();
  const AlertData alerts = store().GetAlertData();
  const RandomData random = store().GetRandomData();
  // OptionReserved20 is zeroed separately, so the 0x44 read back can only come from the file.
  store().SetDefaultOptions();
  store().OptionReserved20.fill(0);
  ASSERT_EQ(SettingsFiles(store()).LoadOptions(), 0);

  EXPECT_STREQ(store().TrackFilePath, "lines/east.trk");
  const RandomData randomRead = store().GetRandomData();
  EXPECT_EQ(std::memcmp(&random, &randomRead, sizeof random), 0);
  const AlertData alertsRead = store().GetAlertData();
  EXPECT_EQ(std::memcmp(&alerts, &alertsRead, sizeof alerts), 0);
  const OptionData optionsRead = store().GetOptionData();
  EXPECT_EQ(std::memcmp(&options, &optionsRead, sizeof options), 0);
  EXPECT_EQ(store().GetColumnSize(39, 23), 39u * 25 + 23) << "the 4,002nd width is the last one stored";
  EXPECT_EQ(store().GetColumnSize(39, 24), 0u) << "widths past the 4,002nd are not in the file";
  EXPECT_EQ(+store().GetWindowSize(24).Bottom, 4);
  EXPECT_STREQ(store().OldFileList[9], "ninth.trk");
  EXPECT_STREQ(store().PlaybackFileName, "run.ply");
  EXPECT_EQ(store().OptionReserved20[19], 0x44);
  EXPECT_EQ(store().OptionReservedA[999], 0x55);
  EXPECT_EQ(store().OptionReservedB[0], 0x66);
  EXPECT_STREQ(store().ProgramVersion, "X3.00");
}

TEST_F(SettingsFilesTest, MissingOrDamagedOptionFileLeavesTheDefaults) {
  store().SetDefaultOptions();
  SetEveryField();
  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
  const Bytes good = ReadAll(OptionPath());

  struct Case {
    const char* Name;
    int Damage;  // byte to change, -1 remove the file, -2 cut the file short, -4 far too long
    int Result;
  };
  // Cases run in order: the first removes the file, and each later case writes its damaged copy
  // again. Case -4 builds a sparse 40 GB file whose start is the good file.
  for (const Case& c : {Case{"missing", -1, 3}, Case{"leading guard", 3, 1}, Case{"trailing guard", -3, 1},
                        Case{"cut short", -2, 1}, Case{"40 GB behind a good file", -4, 1}}) {
    Bytes bytes = good;
    if (c.Damage == -1) fs::remove(OptionPath());
    if (c.Damage == -2) bytes.resize(bytes.size() / 2);
    if (c.Damage >= 0) bytes[c.Damage] ^= 0xFF;
    if (c.Damage == -3) bytes.back() ^= 0xFF;
    // Case -1 has removed the file and case -4 writes its own, so only the remaining cases write
    // the damaged bytes here.
    if (c.Damage >= -3 && c.Damage != -1) WriteAll(OptionPath(), bytes);
    if (c.Damage == -4) {
      ASSERT_TRUE(huge_files::MakeSparse(OptionPath(), huge_files::kFortyGB, std::string(good.begin(), good.end())));
    }
    // TrackFilePath is set before each load; finding "default.trk" after it shows every failure,
    // missing file included, resets to defaults instead of leaving the store as it was.
    SetFieldText(store().TrackFilePath, kPathChars, "before.trk");

    EXPECT_EQ(SettingsFiles(store()).LoadOptions(), c.Result) << c.Name;
    EXPECT_STREQ(store().TrackFilePath, "default.trk") << c.Name;
    EXPECT_EQ(store().GetOptionData().AlertSoundsOn, 1) << c.Name;
    EXPECT_EQ(+store().GetAlertData().Bells[0], 0) << c.Name;
    EXPECT_EQ(store().GetColumnSize(0, 0), 60u) << c.Name;
    EXPECT_EQ(store().OldFileList[9][0], '\0') << c.Name;
  }
}

TEST_F(SettingsFilesTest, DefaultsFollowTheirTables) {
  store().SetDefaultOptions();
  const OptionData o = store().GetOptionData();
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&o);
  // Pairs of byte offset in OptionData and expected default byte.
  const int expected[][2] = {{0, 1},  {1, 0},  {2, 1},   {4, 1},   {5, 1},   {6, 1},   {7, 1},   {8, 1},  {9, 1},
                             {10, 0}, {11, 1}, {12, 60}, {14, 90}, {16, 4},  {17, 1},  {18, 0},  {21, 0}, {22, 0},
                             {23, 0}, {27, 0}, {31, 0},  {32, 0},  {233, 1}, {234, 1}, {235, 0}, {239, 0}};
  for (const auto& [offset, value] : expected) EXPECT_EQ(b[offset], value) << "option +" << offset;
  // The folder fields default to the program's folder.
  EXPECT_EQ(FieldText(o.EIOFolder), folder().string());
  EXPECT_EQ(FieldText(o.CTCFolder), folder().string());

  const AlertData a = store().GetAlertData();
  const char* waves[] = {"tr_arrived.wav",
                         "tr_stopped_signal.wav",
                         "tr_st_det_alarm.wav",
                         "",
                         "tr_st_derailed.wav",
                         "block_per_active.wav",
                         "late_stat_depart.wav",
                         "loco_probl.wav",
                         "block_per_complete.wav",
                         "slow_order_active.wav",
                         "",
                         "crew_exp_2_hr_warning.wav",
                         "crew_expired.wav",
                         "",
                         ""};
  // The first 15 alert kinds have these wave files, and an empty name means no sound.
  for (int k = 0; k < 15; ++k) EXPECT_EQ(FieldText(a.WaveFiles[k], 255), waves[k]) << k;
  for (int k = 0; k < kAlertKinds; ++k) EXPECT_EQ(a.Enabled[k], 1) << k;
  EXPECT_EQ(a.LateArrivalMinutes, 5);
  EXPECT_EQ(+store().GetRandomData().MaintainerRepairMinutes, 120);
  EXPECT_EQ(+store().GetRandomData().SwitchFailuresPer1000, 0);
  EXPECT_EQ(store().OptionFileVersion, 46u);
  EXPECT_STREQ(store().PlaybackFileName, "playback.ply");

  // Column widths: list, column, width ("then" lists repeat their last width to column 101).
  const int widths[][3] = {{0, 15, 66}, {0, 16, 0},     {1, 6, 82},    {1, 7, 0},    {2, 2, 82},  {2, 101, 82},
                           {4, 0, 60},  {4, 1, 0},      {5, 4, 136},   {8, 101, 50}, {9, 1, 146}, {9, 101, 76},
                           {10, 7, 0},  {11, 101, 116}, {12, 101, 50}, {13, 0, 0},   {39, 101, 0}};
  // Each row is list, column and expected width; 0 marks a column with no default width.
  for (const auto& [list, column, width] : widths)
    EXPECT_EQ(store().GetColumnSize(list, column), uint32_t(width)) << list << "/" << column;
  EXPECT_EQ(+store().GetWindowSize(6).Bottom, 463);
  // Window slot 24's default place is copied from slot 0.
  EXPECT_EQ(+store().GetWindowSize(24).Right, 922) << "slots past the seventh copy the first";
}

TEST_F(SettingsFilesTest, OlderOptionFilesUpgrade) {
  // Version 36: the ten-alert table, then the twenty-alert table over it.
  WriteAll(OptionPath(), OldOptionFile(36, FilledOptions(1)));
  // Version 36 has both alert tables, so Bells[9] is 9 % 10 = 9 from the twenty-alert table and
  // not 9 - 9 = 0 from the ten-alert table.
  ASSERT_EQ(SettingsFiles(store()).LoadOptions(), 0);
  AlertData a = store().GetAlertData();
  EXPECT_EQ(a.Enabled[0], 1);
  EXPECT_EQ(+a.Bells[9], 9) << "the twenty-alert table comes last";
  EXPECT_EQ(FieldText(a.WaveFiles[19], 255), "twenty19.wav");
  EXPECT_EQ(a.LateArrivalMinutes, 5);
  EXPECT_STREQ(store().TrackFilePath, "old/track.trk");
  EXPECT_STREQ(store().PlaybackFileName, "old.ply");
  EXPECT_STREQ(store().OldFileList[3], "recent3.trk");
  EXPECT_STREQ(store().ProgramVersion, "X3.00");
  OptionData o = store().GetOptionData();
  EXPECT_EQ(o.Flag10, 1) << "known from version 36";
  EXPECT_EQ(o.StackMessage, 1);
  // The file held 3000, but for version 36 this setting keeps its default.
  EXPECT_EQ(+o.Setting12, 60);
  EXPECT_EQ(+o.Setting14, 90);
  EXPECT_EQ(o.Setting16, 4);
  EXPECT_EQ(o.Flag17, 1);
  EXPECT_EQ(o.Flags18[3], 0);
  EXPECT_EQ(o.AutoScroll, 0);
  EXPECT_EQ(o.CTCControlOn, 0);
  EXPECT_EQ(+o.EIONextOutgoing, 0);
  EXPECT_EQ(FieldText(o.CTCFolder), folder().string());

  // Version 44: the 104-byte options; everything behind them keeps its default.
  WriteAll(OptionPath(), OldOptionFile(44, FilledOptions(1)));
  // Version 44 carries Setting12 and the mode flags from its 104 bytes, but not the folders,
  // EIOLogOn or CTCNextOutgoing that lie beyond them.
  ASSERT_EQ(SettingsFiles(store()).LoadOptions(), 0);
  o = store().GetOptionData();
  EXPECT_EQ(o.AutoScroll, 1);
  EXPECT_EQ(o.CTCControlOn, 1) << "mode flags came with version 44";
  EXPECT_EQ(+o.EIOLastReceived, 77);
  EXPECT_EQ(+o.Setting12, 3000);
  EXPECT_EQ(FieldText(o.EIOFolder), folder().string());
  EXPECT_EQ(FieldText(o.CTCFolder), folder().string());
  EXPECT_EQ(o.EIOLogOn, 1);
  EXPECT_EQ(+o.CTCNextOutgoing, 0);

  // Version 30: eighty-character track path, and the function switches all on.
  WriteAll(OptionPath(), OldOptionFile(30, FilledOptions(0)));
  // Version 30 files store no playback name and no recent files, so those keep their defaults.
  ASSERT_EQ(SettingsFiles(store()).LoadOptions(), 0);
  o = store().GetOptionData();
  EXPECT_STREQ(store().TrackFilePath, "old/track.trk");
  // These switches are set on regardless of the zeros the file holds.
  for (uint8_t flag : {o.SlowOrdersActive, o.BlockPermitsActive, o.HelperRequirementActive, o.PermissionToEnterActive,
                       o.YardCapacityLimitActive, o.CrewExpirationActive})
    EXPECT_EQ(flag, 1);
  EXPECT_EQ(o.AlertSoundsOn, 0) << "read from the file";
  EXPECT_STREQ(store().PlaybackFileName, "playback.ply") << "not in a version-30 file";
  EXPECT_EQ(store().OldFileList[0][0], '\0');
}

// The steps a user would take: Classic Display set and saved at exit, the train list's sort byte changed to 1 by
// hand, the program started again. The guards hold, so the file is the user's: the one value no list writes gives
// way to its default, Classic Display and everything else stand, and the next exit writes them back.
TEST_F(SettingsFilesTest, OneValueOutOfRangeFallsBackAloneAndTheExitKeepsTheRest) {
  store().SetDefaultOptions();
  SetEveryField();
  OptionData options = store().GetOptionData();
  options.ClassicDisplay = 1;
  options.Setting16 = 3;
  store().UpdateOptionData(options);
  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);

  // The options block starts at byte 6648: guard, version, 20 bytes, version text, track path,
  // random data, alerts and 1000 bytes.
  constexpr size_t kOptionsAt = 16 + 4 + 20 + 10 + 255 + 178 + 5165 + 1000;
  Bytes file = ReadAll(OptionPath());
  ASSERT_EQ(file[kOptionsAt + 1], 1) << "Classic Display as saved";
  ASSERT_EQ(file[kOptionsAt + 16], 3) << "the sort byte as saved";
  // A sort byte of 1 is out of range, while 0, 3 and 4 are accepted.
  file[kOptionsAt + 16] = 1;
  WriteAll(OptionPath(), file);

  store().SetDefaultOptions();
  EXPECT_EQ(SettingsFiles(store()).LoadOptions(), 0);
  EXPECT_EQ(store().GetOptionData().ClassicDisplay, 1);
  // Only the bad byte falls back; the file is still accepted, so the result stays 0.
  EXPECT_EQ(store().GetOptionData().Setting16, 4) << "the sort byte's default";
  EXPECT_EQ(+store().GetOptionData().Setting12, 3000);
  EXPECT_STREQ(store().TrackFilePath, "lines/east.trk");
  EXPECT_EQ(+store().GetRandomData().MaintainerRepairMinutes, 999);

  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);  // the exit
  Bytes expected = file;
  // The rewritten file equals the edited one except for this byte.
  expected[kOptionsAt + 16] = 4;
  EXPECT_EQ(ReadAll(OptionPath()), expected) << "the exit writes the user's settings back, the sort byte mended";
}

// Every field the random-event parameter and alert options dialogs, the option menus and the windows bound, at
// its bound and beyond, in the territory settings file and in the option file. A value the program never writes
// (a hand-edited file, whose repair times a saved run could never be opened with, whose mode switch of 2 would
// leave the clock standing) gives way to its default alone: every other value of the file is kept, and saved again.
TEST_F(SettingsFilesTest, AValueBeyondWhatItsDialogAcceptsFallsBackAlone) {
  // At is the byte offset of the value, Bytes its width, Inside a value that must load as written
  // and Outside one that must fall back. Equal Inside and Outside mark bytes that are only carried
  // through.
  struct Case {
    const char* Name;
    size_t At;  // in the record
    int Bytes;  // 1, 2 or 4
    int32_t Inside, Outside;
    int Whole = 0;  // the bytes that fall back together when more than the value's own: a window's rectangle
  };
  // Offsets are within RandomData; the option-file cases below reuse them shifted by kRandomAt.
  const Case randomCases[] = {{"detector alarms", 0, 2, 1000, 1001},
                              {"last detector's alarms", 18, 2, 0, 65535},
                              {"false alarms", 20, 2, 100, 101},
                              {"false alarms below 0", 38, 2, 0, -1},
                              {"run time deviation", 40, 2, 100, 101},
                              {"run time deviation below 0", 58, 2, 0, -1},
                              {"start-up delays", 60, 1, 1, 2},
                              {"late arrivals", 70, 2, 100, 101},
                              {"locomotive problems", 90, 2, 100, 101},
                              {"train problems", 128, 2, 100, -1},
                              {"dropped signal derailments", 130, 2, 100, 101},
                              {"switch failures", 150, 2, 1000, 1001},
                              {"signal failures", 152, 2, 1000, -1},
                              {"maintainer minutes", 154, 2, 999, 1000},
                              {"maintainer minutes of a hand-edited file", 154, 2, 0, 32767},
                              {"maintainer variation", 156, 2, 100, 101},
                              {"maintainer variation of a hand-edited file", 156, 2, 0, -32768},
                              {"reserved bytes, carried through", 158, 2, -1, -1}};
  // Writes the value at its width in native byte order. Two-byte fields take the low 16 bits, so
  // -1 writes 65535.
  const auto poke = [](Bytes& bytes, size_t at, int width, int32_t value) {
    if (width == 1) {
      bytes[at] = static_cast<uint8_t>(value);
    } else if (width == 2) {
      const auto word = static_cast<uint16_t>(value);
      std::memcpy(&bytes[at], &word, 2);
    } else {
      std::memcpy(&bytes[at], &value, 4);
    }
  };
  // What the loaded file must read back as: the file, with the value beyond its bound put back to its default.
  const auto expect = [](Bytes file, const Bytes& defaults, const Case& c, size_t at, bool inside) {
    // A window rectangle falls back as 16 bytes, every other value as its own width.
    const size_t whole = c.Whole != 0 ? c.Whole : c.Bytes;
    // A carried-through case has Inside equal to Outside, so its file is expected back unchanged.
    if (!inside && c.Inside != c.Outside) std::memcpy(&file[at], &defaults[at], whole);
    return file;
  };

  // The territory settings file: a record whose every value differs from its default, inside its bounds.
  const auto defaultRandom = [&] {
    // The defaults are captured once; every later loop compares against these bytes.
    store().SetDefaultRandomData();
    return store().GetRandomData();
  }();
  // 0x5A fills the record and the fields with bounds are then set inside them, so any byte that
  // changes on load shows a fallback.
  RandomData own;
  std::memset(&own, 0x5A, sizeof own);
  for (int i = 0; i < 10; ++i) {
    own.Values0[i] = static_cast<uint16_t>(900 + i);
    own.FalseAlarmPercent[i] = own.PerformanceSpread[i] = own.LateStartPercent[i] = static_cast<int16_t>(7 + i);
    own.LocoProblemPercent[i] = own.TrainProblemPercent[i] = own.RunPastChance[i] = static_cast<int16_t>(70 + i);
    own.Bytes60[i] = 1;
  }
  own.SwitchFailuresPer1000 = 999;
  own.SignalFailuresPer1000 = 998;
  own.MaintainerRepairMinutes = 45;
  own.MaintainerVariationPercent = 9;
  const auto bytesOf = [](const RandomData& r) {
    Bytes b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
  };
  const std::string track = (folder() / "east.trk").string();
  // Each territory file is guard, version 46, the 178-byte record and guard, the layout
  // SaveTerritory writes.
  for (const Case& c : randomCases) {
    for (const bool inside : {true, false}) {
      Bytes record = bytesOf(own);
      poke(record, c.At, c.Bytes, inside ? c.Inside : c.Outside);
      Bytes file;
      Append(file, kGuard, 16);
      AppendValue(file, uint32_t{46});
      Append(file, record.data(), record.size());
      Append(file, kGuard, 16);
      WriteAll(folder() / "east.tds", file);
      // Loaded over another territory's settings: a value beyond its bound takes the default, not what the
      // store held.
      store().UpdateRandomData(own);
      // The store holds `own` before each load, so a fallback to the default is told apart from
      // keeping the store's value.
      EXPECT_EQ(SettingsFiles(store()).LoadTerritory(track), 0) << c.Name << (inside ? " at" : " beyond");
      EXPECT_EQ(bytesOf(store().GetRandomData()), expect(record, bytesOf(defaultRandom), c, c.At, inside))
          << c.Name << (inside ? " at" : " beyond");
    }
  }

  // The option file: the same record, the alert options, the options and the windows' places.
  store().SetDefaultOptions();
  // A save of pure defaults gives, for each offset, the bytes a fallback must restore.
  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
  const Bytes defaults = ReadAll(OptionPath());
  SetEveryField();
  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
  const Bytes good = ReadAll(OptionPath());
  // The random data begins at byte 305, after guard, version, 20 bytes, version text and track
  // path.
  constexpr size_t kRandomAt = 16 + 4 + 20 + 10 + 255;
  constexpr size_t kAlertsAt = kRandomAt + sizeof(RandomData);
  std::vector<Case> optionCases;
  for (Case c : randomCases) {
    c.At += kRandomAt;
    optionCases.push_back(c);
  }
  // Late departure minutes lie at byte 5160 of the alert block, past the 20 enable bytes and 20
  // two-byte bells.
  for (const Case& c :
       {Case{"alert enabled", 0, 1, 0, 2}, Case{"last alert enabled", 19, 1, 1, 255}, Case{"bells", 20, 2, 9, 10},
        Case{"last alert's bells", 58, 2, 65535, 65534}, Case{"late departure minutes", 5160, 1, 99, 100}}) {
    optionCases.push_back({c.Name, c.At + kAlertsAt, c.Bytes, c.Inside, c.Outside});
  }
  // The options follow the alert block and 1000 further bytes.
  constexpr size_t kOptionsAt = kAlertsAt + sizeof(AlertData) + 1000;
  for (const Case& c : {Case{"alert sounds", 0, 1, 0, 2},
                        Case{"classic display", 1, 1, 0, 2},
                        Case{"help messages", 2, 1, 1, 7},
                        Case{"display last alert", 3, 1, 0, 2},  // no default: it keeps the one the store held
                        Case{"crew expiration", 9, 1, 0, 255},
                        Case{"recording", 10, 1, 1, 2},
                        Case{"OS spacing", 12, 2, 30, 29},
                        Case{"OS spacing of five digits", 12, 2, 9999, 10000},
                        Case{"hour spacing", 14, 2, 50, 49},
                        Case{"train list order", 16, 1, 0, 1},
                        Case{"train list order by arrival", 16, 1, 4, 5},
                        Case{"last train list filter", 21, 1, 1, 2},
                        Case{"automatic scroll", 22, 1, 1, 2},
                        Case{"External I/O number received", 23, 4, -1, -2},
                        Case{"External I/O number received of five digits", 23, 4, 9999, 10000},
                        Case{"External I/O next number", 27, 4, 0, -1},
                        Case{"External I/O next number of any size", 27, 4, 9999, INT32_MAX},
                        Case{"CTC control mode", 31, 1, 1, 2},
                        Case{"External I/O mode", 32, 1, 1, 2},
                        Case{"External I/O log", 233, 1, 0, 2},
                        Case{"CTC log", 234, 1, 1, 2},
                        Case{"CTC number received", 235, 4, 9999, INT32_MIN},
                        Case{"CTC next number", 239, 4, 9999, 10000},
                        Case{"bytes behind the options, carried through", 400, 1, 0xAB, 0xAB}}) {
    optionCases.push_back({c.Name, c.At + kOptionsAt, c.Bytes, c.Inside, c.Outside});
  }
  // A window's place: the first slot's left edge, the last slot's bottom edge; the rectangle falls back whole.
  constexpr size_t kRectsAt = kOptionsAt + sizeof(OptionData) + 4002 * 4;
  // A window's place is four int32 edges inside -32768..32767. The bottom edge of slot 24 lies at
  // 24 × 16 + 12 bytes into the places.
  optionCases.push_back({"window left edge", kRectsAt, 4, -32768, -32769, 16});
  optionCases.push_back({"window bottom edge", kRectsAt + 24 * 16 + 12, 4, 32767, 32768, 16});
  optionCases.push_back(
      {"left edge of a window with a default place of its own", kRectsAt + 3 * 16, 4, -32768, -32769, 16});
  // Each case loads the poked file and saves it again, so the check sees exactly what the loader
  // kept.
  for (const Case& c : optionCases) {
    for (const bool inside : {true, false}) {
      Bytes file = good;
      poke(file, c.At, c.Bytes, inside ? c.Inside : c.Outside);
      WriteAll(OptionPath(), file);
      store().SetDefaultOptions();
      OptionData held = store().GetOptionData();
      held.DisplayLastAlert = 0;  // as a fresh store holds it, and as the defaults were saved
      store().UpdateOptionData(held);
      EXPECT_EQ(SettingsFiles(store()).LoadOptions(), 0) << c.Name << (inside ? " at" : " beyond");
      ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
      // Rounds down to the start of the rectangle: for the bottom edge at offset 396, 396 % 16 =
      // 12, so the 16 bytes from offset 384 are restored.
      const size_t at = c.Whole != 0 ? c.At - (c.At - kRectsAt) % 16 : c.At;
      EXPECT_EQ(ReadAll(OptionPath()), expect(file, defaults, c, at, inside)) << c.Name << (inside ? " at" : " beyond");
    }
  }
}

TEST_F(SettingsFilesTest, AFolderTooLongForTheOptionFieldLeavesItEmpty) {
  // The folder fields of this version-45 file are zero-filled, so the program folder is what would
  // fill them.
  WriteAll(OptionPath(), OldOptionFile(45, FilledOptions(0)));
  const std::string folderText = store().ProgramFolder;
  fs::create_directory(folder() / std::string(120, 'x'));
  // The trailing "/.." leads back to the same folder through a 120-character name that exists, but
  // the path text is too long for a folder field.
  SetFieldText(store().ProgramFolder, kPathChars, folderText + "/" + std::string(120, 'x') + "/..");
  ASSERT_EQ(SettingsFiles(store()).LoadOptions(), 0);
  // Both fields are left empty rather than holding a cut path.
  EXPECT_EQ(store().GetOptionData().EIOFolder[0], '\0');
  EXPECT_EQ(store().GetOptionData().CTCFolder[0], '\0');
}

TEST_F(SettingsFilesTest, OptionFileThatCannotBeWrittenIsReported) {
  // The option and column files are written into the program folder, so a folder that does not
  // exist makes both saves fail with 3.
  SetFieldText(store().ProgramFolder, kPathChars, (folder() / "no such folder").string());
  EXPECT_EQ(SettingsFiles(store()).SaveOptions(), 3);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Could not open or create Options File!");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
  // Only the option file reports its failure; the column file fails without a message.
  EXPECT_EQ(SettingsFiles(store()).SaveWindowColumns(), 3);
  EXPECT_EQ(messages.Calls.size(), 1u) << "the column file fails silently";
}

TEST_F(SettingsFilesTest, WindowColumnFileRoundTripsAndMendsWidths) {
  store().SetDefaultOptions();
  // 5000 is a width the loader mends, back to 80, while 1000 is kept.
  store().UpdateColumnSize(3, 4, 5000);
  store().UpdateColumnSize(7, 1, 1000);
  store().UpdateWindowSize(2, WindowSize{5, 6, 7, 8});
  ASSERT_EQ(SettingsFiles(store()).SaveWindowColumns(), 0);
  // Guard, version, 4002 widths, 25 window places and guard: 16444 bytes.
  EXPECT_EQ(ReadAll(ColumnPath()).size(), 16u + 4 + 16008 + 400 + 16);

  store().SetDefaultWindowColumns();
  ASSERT_EQ(SettingsFiles(store()).LoadWindowColumns(), 0);
  EXPECT_EQ(store().GetColumnSize(3, 4), 80u);
  EXPECT_EQ(store().GetColumnSize(7, 1), 1000u);
  EXPECT_EQ(+store().GetWindowSize(2).Left, 5);

  // A byte more than the writer ever writes: no file of this program, refused unread and changing nothing.
  Bytes longer = ReadAll(ColumnPath());
  // One byte past the writer's size is refused with 1 before any field is read.
  longer.push_back(0);
  WriteAll(ColumnPath(), longer);
  store().UpdateColumnSize(7, 1, 999);
  EXPECT_EQ(SettingsFiles(store()).LoadWindowColumns(), 1);
  EXPECT_EQ(store().GetColumnSize(7, 1), 999u);
  longer.pop_back();
  WriteAll(ColumnPath(), longer);

  Bytes bytes = ReadAll(ColumnPath());
  // Byte 20 is the first width after guard and version; the last byte breaks the trailing guard.
  bytes[20] ^= 0xFF;
  bytes.back() ^= 0xFF;
  WriteAll(ColumnPath(), bytes);
  store().UpdateColumnSize(7, 1, 999);
  EXPECT_EQ(SettingsFiles(store()).LoadWindowColumns(), 1);
  // With the leading guard intact but the trailing one broken, the widths reset to defaults, here
  // 40 for list 7, column 1.
  EXPECT_EQ(store().GetColumnSize(7, 1), 40u) << "a damaged end brings the defaults back";
  bytes[0] ^= 0xFF;
  WriteAll(ColumnPath(), bytes);
  store().UpdateColumnSize(7, 1, 999);
  EXPECT_EQ(SettingsFiles(store()).LoadWindowColumns(), 1);
  EXPECT_EQ(store().GetColumnSize(7, 1), 999u) << "a bad leading guard changes nothing";
  // A missing column file gives 3.
  fs::remove(ColumnPath());
  EXPECT_EQ(SettingsFiles(store()).LoadWindowColumns(), 3);
}

// A window's place beyond the display's coordinates gives way to that window's default place in the window-column
// file, as it does in the option file, and the other windows keep theirs; a column width no list could show is
// mended in either file, so that the option file's widths are held when no window-column file follows.
TEST_F(SettingsFilesTest, WindowPlacesAndWidthsAreHeldInBothFiles) {
  struct Case {
    const char* Name;
    WindowSize Rect;
    bool Loads;
  };
  // The display's coordinates span -32768..32767; all -1 stands for a window not yet placed, and
  // loads as it is.
  const Case cases[] = {{"the display's corners", {-32768, -32768, 32767, 32767}, true},
                        {"no window yet", {-1, -1, -1, -1}, true},
                        {"right edge beyond", {0, 0, 32768, 400}, false},
                        {"top edge of any size", {0, INT32_MIN, 400, 400}, false},
                        {"left edge beyond", {INT32_MAX - 5, 0, INT32_MAX, 400}, false}};
  for (const Case& c : cases) {
    store().SetDefaultOptions();
    // Window 9 falls back to the place it shares with window 0, window 3 to one of its own.
    for (const int window : {3, 9}) store().UpdateWindowSize(window, c.Rect);
    // Window 10 has a valid place and must keep it while 3 and 9 fall back.
    store().UpdateWindowSize(10, WindowSize{11, 12, 13, 14});
    store().UpdateColumnSize(3, 4, 77);
    ASSERT_EQ(SettingsFiles(store()).SaveWindowColumns(), 0);
    store().SetDefaultWindowColumns();
    EXPECT_EQ(SettingsFiles(store()).LoadWindowColumns(), 0) << c.Name;
    for (const int window : {3, 9}) {
      const WindowSize held = store().GetWindowSize(window);
      const WindowSize expected = c.Loads ? c.Rect : DefaultWindowSize(window);
      EXPECT_EQ(std::memcmp(&held, &expected, sizeof held), 0) << c.Name << ", window " << window;
    }
    EXPECT_EQ(+store().GetWindowSize(10).Bottom, 14) << c.Name << ": another window keeps its place";
    EXPECT_EQ(store().GetColumnSize(3, 4), 77u) << c.Name << ": the widths are kept";
  }

  store().SetDefaultOptions();
  // 4000000000 is mended to 80 as it loads from the option file, while 1000 is kept.
  store().UpdateColumnSize(3, 4, 4000000000u);
  store().UpdateColumnSize(7, 1, 1000);
  ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
  // Without a column file, the widths the option file held are the ones that stay.
  fs::remove(ColumnPath());
  ASSERT_EQ(SettingsFiles(store()).LoadOptions(), 0);
  EXPECT_EQ(store().GetColumnSize(3, 4), 80u);
  EXPECT_EQ(store().GetColumnSize(7, 1), 1000u);
}

TEST_F(SettingsFilesTest, TerritorySettingsLiveBesideTheTrackFile) {
  fs::create_directory(folder() / "lines.v2");
  // The folder name holds a dot, so only the file's own extension may be replaced: east.trk
  // becomes east.tds.
  const std::string track = (folder() / "lines.v2" / "east.trk").string();
  const fs::path settings = folder() / "lines.v2" / "east.tds";
  SetFieldText(store().TrackFilePath, kPathChars, track);
  RandomData random = store().GetRandomData();
  random.SignalFailuresPer1000 = 7;

  store().UpdateRandomData(random);  // still loading the first territory
  EXPECT_FALSE(fs::exists(settings));

  // With NoTerritorySettings cleared, each UpdateRandomData writes the territory file.
  store().NoTerritorySettings = 0;
  store().UpdateRandomData(random);
  ASSERT_TRUE(fs::exists(settings));
  const Bytes written = ReadAll(settings);
  // Guard, version, the 178-byte record and guard.
  ASSERT_EQ(written.size(), 16u + 4 + 178 + 16);
  EXPECT_EQ(written[16], 46) << "the version of the layout written, whatever the store was given";

  // The store is reset before the load so the 9 read back can only come from the file.
  store().UpdateRandomData(RandomData{});
  WriteAll(settings, [&] {
    Bytes b;
    Append(b, kGuard, 16);
    AppendValue(b, uint32_t{46});
    RandomData r{};
    r.SignalFailuresPer1000 = 9;
    Append(b, &r, sizeof r);
    Append(b, kGuard, 16);
    return b;
  }());
  EXPECT_EQ(SettingsFiles(store()).LoadTerritory(track), 0);
  EXPECT_EQ(+store().GetRandomData().SignalFailuresPer1000, 9);

  // A dot in a folder name is no extension.
  const std::string noExtension = (folder() / "lines.v2" / "east").string();
  // A path with no extension gets no settings file. Cutting at the dot in "lines.v2" would have
  // made "lines.tds" beside the folder.
  SetFieldText(store().TrackFilePath, kPathChars, noExtension);
  EXPECT_EQ(SettingsFiles(store()).SaveTerritory(), 3);
  EXPECT_EQ(SettingsFiles(store()).LoadTerritory(noExtension), 3);
  EXPECT_FALSE(fs::exists(folder() / "lines.tds"));

  Bytes bytes = ReadAll(settings);
  // A broken trailing guard gives 1 and the random data falls back to its defaults: 0 signal
  // failures and 120 repair minutes.
  bytes.back() ^= 0xFF;
  WriteAll(settings, bytes);
  EXPECT_EQ(SettingsFiles(store()).LoadTerritory(track), 1);
  EXPECT_EQ(+store().GetRandomData().SignalFailuresPer1000, 0);
  EXPECT_EQ(+store().GetRandomData().MaintainerRepairMinutes, 120);
  bytes[0] ^= 0xFF;
  WriteAll(settings, bytes);
  // Setting the flag again keeps the update below from rewriting the damaged file.
  store().NoTerritorySettings = 1;
  random.SignalFailuresPer1000 = 5;
  store().UpdateRandomData(random);
  EXPECT_EQ(SettingsFiles(store()).LoadTerritory(track), 1);
  EXPECT_EQ(+store().GetRandomData().SignalFailuresPer1000, 5) << "a bad leading guard changes nothing";
  // A missing settings file gives 3.
  fs::remove(settings);
  EXPECT_EQ(SettingsFiles(store()).LoadTerritory(track), 3);
}

}  // namespace
