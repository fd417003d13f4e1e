/*
 * Tests of THollinData built on the HollinTest fixture, which supplies data_, the program_ and
 * shared_ folders, a clock value now_ the tests can move, and helpers to read and write files. The
 * tests cover the options file (defaults when it is missing, a fixed 648-byte image, clamping of
 * damaged fields, failed saves), the indication queue written to the shared folder, the list of
 * incoming lines, and the stamped log with its size trimming. A restart is played by building a
 * fresh THollinData on the same folder and calling LoadOptions, so what one object saved is read
 * back by another.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/hollin/hollin_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using OptionsTest = HollinTest;

TEST_F(OptionsTest, MissingFileGivesDefaultsAnErrorLineAndIsWrittenOnTheFirstChange) {
  const std::string folder = (root_ / "fresh").string() + "/";
  std::filesystem::create_directories(folder);
  THollinData data(folder);
  data.SetClock([this] { return now_; });
  EXPECT_EQ(data.LoadOptions(), hollin::LoadResult::Missing);
  const HollinOptions options = data.GetOptions();
  EXPECT_EQ(+options.Interval, 10);
  EXPECT_EQ(+options.OwnSequence, 0);
  EXPECT_EQ(+options.LastReceivedSequence, -1);
  EXPECT_EQ(std::string(options.TestFileFolder), folder);
  EXPECT_EQ(data.TestFolder(), folder);
  // A missing file is only reported in the error log, stamped with the clock, and nothing is
  // written until the options are set.
  EXPECT_EQ(Read(folder + "log.txt"),
            "03/07/2026 14:05:09 Order (hollin)  Could not open option file \"" + folder + "Order option.tds\"\n");
  EXPECT_FALSE(Exists(folder + "Order option.tds"));

  // Setting even the unchanged defaults is what creates the file, at its fixed image size and
  // readable by others.
  data.SetOptions(options);
  EXPECT_EQ(std::filesystem::file_size(folder + "Order option.tds"), 648u);
  const auto permissions = std::filesystem::status(folder + "Order option.tds").permissions();
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST_F(OptionsTest, FolderIntervalAndOwnSequenceSurviveARestart) {
  HollinOptions options = data_->GetOptions();
  options.Interval = 25;
  options.OwnSequence = 4321;
  options.LastReceivedSequence = 17;
  std::strcpy(options.FileToSend, "/tmp/events.txt");
  data_->SetOptions(options);

  const std::string image = Read(program_ + "Order option.tds");
  ASSERT_EQ(image.size(), 648u);
  // The first five 32-bit words form a fixed header, and the last 16 bytes, from offset 632,
  // repeat the first 16 as a guard.
  uint32_t word[5];
  std::memcpy(word, image.data(), sizeof word);
  EXPECT_THAT(word, ElementsAre(3456u, 19234u, 5678u, 23445u, 1u));
  EXPECT_EQ(image.substr(632), image.substr(0, 16));

  // A second object on the same folder reads what the first saved, as a restarted program would.
  THollinData again(program_);
  EXPECT_EQ(again.LoadOptions(), hollin::LoadResult::Loaded);
  const HollinOptions read = again.GetOptions();
  EXPECT_EQ(std::string(read.TestFileFolder), shared_);
  EXPECT_EQ(+read.Interval, 25);
  EXPECT_EQ(+read.OwnSequence, 4321);
  EXPECT_EQ(+read.LastReceivedSequence, 17);
  EXPECT_EQ(std::string(read.FileToSend), "/tmp/events.txt");
}

TEST_F(OptionsTest, DamagedFilesKeepTheDefaultsOrAreMadeSafe) {
  HollinOptions options = data_->GetOptions();
  options.Interval = 30;
  data_->SetOptions(options);
  const std::string path = program_ + "Order option.tds";
  const std::string good = Read(path);

  // One changed byte in the leading guard makes the whole file be refused, so the interval keeps
  // its default of 10.
  std::string badGuard = good;
  badGuard[0] = 'x';
  Write(path, badGuard);
  THollinData a(program_);
  EXPECT_EQ(a.LoadOptions(), hollin::LoadResult::GuardMismatch);
  EXPECT_EQ(+a.GetOptions().Interval, 10);

  // A short file fails the guard check the same way, and the folder stays the one the object was
  // built with.
  Write(path, good.substr(0, 300));  // cut short: nothing of it is taken
  THollinData b(program_);
  EXPECT_EQ(b.LoadOptions(), hollin::LoadResult::GuardMismatch);
  EXPECT_EQ(+b.GetOptions().Interval, 10);
  EXPECT_EQ(std::string(b.GetOptions().TestFileFolder), program_);

  // Unterminated texts, a zero interval and sequence numbers out of range.
  std::string wild = good;
  // The record starts after the 20-byte header: TestFileFolder takes 100 bytes at 20, the last
  // received sequence sits at 20+100, the interval at 20+104, the own sequence at 20+108, and
  // FileToSend takes 500 bytes at 20+112, ending at 632 where the trailing guard begins; 632 + 16
  // = 648.
  std::memset(wild.data() + 20, 'A', 100);
  std::memset(wild.data() + 20 + 112, 'B', 500);
  const int32_t zero = 0, big = 123456, low = -7;
  std::memcpy(wild.data() + 20 + 104, &zero, 4);
  std::memcpy(wild.data() + 20 + 108, &big, 4);
  std::memcpy(wild.data() + 20 + 100, &low, 4);
  Write(path, wild);
  THollinData c(program_);
  EXPECT_EQ(c.LoadOptions(), hollin::LoadResult::Loaded);
  const HollinOptions read = c.GetOptions();
  // A text that fills its field without a terminator is cut to one less than the field, and
  // TestFolder adds a trailing slash.
  EXPECT_EQ(strnlen(read.TestFileFolder, sizeof read.TestFileFolder), 99u);
  EXPECT_EQ(c.TestFolder(), std::string(99, 'A') + "/");
  EXPECT_EQ(strnlen(read.FileToSend, sizeof read.FileToSend), 499u);
  // A zero interval is raised to 1, the too-large own sequence falls back to 0, and the negative
  // received sequence to -1.
  EXPECT_EQ(+read.Interval, 1);
  EXPECT_EQ(+read.OwnSequence, 0);
  EXPECT_EQ(+read.LastReceivedSequence, -1);
}

// The interval the set-up dialog can write (1-9999 tenths) is read as it is; a longer one is no interval of this
// program and gives way to the default, a shorter one to the shortest.
TEST_F(OptionsTest, TheIntervalIsHeldToWhatTheSetUpWrites) {
  data_->SetOptions(data_->GetOptions());
  const std::string path = program_ + "Order option.tds";
  const std::string good = Read(path);
  struct Case {
    int32_t Stored, Read;
  };
  for (const Case c : {Case{1, 1}, Case{9999, 9999}, Case{10000, 10}, Case{30000000, 10}, Case{INT32_MAX, 10},
                       Case{0, 1}, Case{INT32_MIN, 1}}) {
    std::string bytes = good;
    // Only the interval field changes; both guard copies stay intact, so every case still loads.
    std::memcpy(bytes.data() + 20 + 104, &c.Stored, 4);
    Write(path, bytes);
    THollinData read(program_);
    EXPECT_EQ(read.LoadOptions(), hollin::LoadResult::Loaded) << c.Stored;
    EXPECT_EQ(+read.GetOptions().Interval, c.Read) << c.Stored;
  }
}

TEST_F(OptionsTest, AFailedSaveIsLoggedAndLeavesNoTemporaryFile) {
  // A folder in the options file's place: the new image cannot be renamed over it.
  std::filesystem::remove(program_ + "Order option.tds");
  // With a folder in the way, the rename fails and SaveOptions returns false.
  std::filesystem::create_directory(program_ + "Order option.tds");
  HollinOptions options = data_->GetOptions();
  options.Interval = 99;
  data_->SetOptions(options);
  EXPECT_FALSE(data_->SaveOptions());
  EXPECT_EQ(+data_->GetOptions().Interval, 99);  // kept in memory for the run
  EXPECT_THAT(Read(program_ + "log.txt"), HasSubstr("Order (hollin)  Could not save options file\n"));
  int entries = 0;
  // Counting the folder's entries shows that no temporary image was left behind.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(program_)) ++entries;
  EXPECT_EQ(entries, 2);  // the folder in the way and the error log
}

using QueueTest = HollinTest;

TEST_F(QueueTest, The151stLineWritesAllAtOnceAndLongLinesAreCut) {
  // 150 queued lines stay in memory; the 151st makes the queue write all of them in one go.
  for (int i = 0; i < 150; ++i) data_->QueueIndication("LINE," + std::to_string(i));
  EXPECT_FALSE(Exists(shared_ + "cv3ctcindications.txt"));
  EXPECT_EQ(data_->QueuedCount(), 150);
  // A 250-character line is cut to 199 characters before it is written.
  data_->QueueIndication(std::string(250, 'x'));
  const auto lines = Indications();
  ASSERT_EQ(lines.size(), 151u);
  EXPECT_EQ(lines.front(), "LINE,0");
  EXPECT_EQ(lines[149], "LINE,149");
  EXPECT_EQ(lines.back(), std::string(199, 'x'));
  EXPECT_EQ(data_->QueuedCount(), 0);

  // Every written line is in the log as output, after its stamp.
  const auto log = Lines(program_ + "Test File Log.txt");
  ASSERT_EQ(log.size(), 151u);
  EXPECT_EQ(log.front(), "03/07/2026 14:05:09 Output LINE,0");
}

TEST_F(QueueTest, AFailedFlushKeepsEveryLineAndTellsTheUserOnce) {
  std::vector<std::string> told;
  data_->SetNotice([&told](const std::string& text) { told.push_back(text); });
  // A folder in the indication file's place: it cannot be opened for appending.
  std::filesystem::create_directory(shared_ + "cv3ctcindications.txt");
  // While the flush keeps failing, every line up to 200 is accepted with a non-negative result.
  for (int i = 0; i < 200; ++i) EXPECT_GE(data_->QueueIndication("L" + std::to_string(i)), 0);
  EXPECT_EQ(data_->QueuedCount(), 200);
  EXPECT_EQ(data_->QueueIndication("one more"), -1);  // behind the full queue, not dropped
  EXPECT_THAT(Read(program_ + "log.txt"), Not(HasSubstr("line dropped")));
  // However many lines fail to be written, the user is told only once, through the notice
  // callback.
  data_->FlushIndications();
  EXPECT_EQ(told, std::vector<std::string>{THollinData::WriteFailedText(shared_ + "cv3ctcindications.txt")});

  // Once the folder is gone, the next flush writes all 201 lines in order, and no second notice
  // follows.
  std::filesystem::remove(shared_ + "cv3ctcindications.txt");
  data_->FlushIndications();
  const auto lines = Indications();
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines.front(), "L0");
  EXPECT_EQ(lines[199], "L199");
  EXPECT_EQ(lines.back(), "one more");
  EXPECT_EQ(data_->QueuedCount(), 0);
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(QueueTest, IncomingListKeepsSlotOrderAndIsEmptiedByClear) {
  // AddIncoming returns the slot it filled, and a 300-character text is cut to 199.
  EXPECT_EQ(data_->AddIncoming("first"), 0);
  EXPECT_EQ(data_->AddIncoming(std::string(300, 'y')), 1);
  std::string text;
  EXPECT_EQ(data_->GetIncoming(1, text), 1);
  EXPECT_EQ(text, std::string(199, 'y'));
  // GetIncoming returns 0 for an empty slot and for a negative or too-large index.
  EXPECT_EQ(data_->GetIncoming(2, text), 0);
  EXPECT_EQ(data_->GetIncoming(-1, text), 0);
  EXPECT_EQ(data_->GetIncoming(200, text), 0);
  data_->ClearIncoming();
  EXPECT_EQ(data_->GetIncoming(0, text), 0);
  EXPECT_EQ(data_->IncomingCount(), 0);
}

using LogTest = HollinTest;

TEST_F(LogTest, LinesAreStampedAndMarkedInputOrOutput) {
  // False marks a line as Input, padded with a second space to the width of Output; true marks it
  // as Output.
  data_->LogLine("SWITCH,0001,SW1,14:05:09,REVERSE", false);
  now_ = Time(9, 0, 1);
  data_->LogLine("SWITCH,0000,SW1,09:00:01,REVERSE,UNOCCUPIED", true);
  EXPECT_THAT(Lines(program_ + "Test File Log.txt"),
              ElementsAre("03/07/2026 14:05:09 Input  SWITCH,0001,SW1,14:05:09,REVERSE",
                          "03/07/2026 09:00:01 Output SWITCH,0000,SW1,09:00:01,REVERSE,UNOCCUPIED"));
  // The time text follows the clock as it stands at the call.
  EXPECT_EQ(data_->GetTimeText(), "09:00:01");
}

TEST_F(LogTest, ALogPastOneMillionBytesKeepsItsLastLinesUpTo800000) {
  // 99 characters and a line feed a line: 10,000 lines fill the log to exactly 1,000,000 bytes.
  const std::string path = program_ + "Test File Log.txt";
  {
    std::ofstream log(path, std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
      char line[101];
      // Each line is a number padded to 98 characters, a dot and a line feed, so 100 bytes.
      std::snprintf(line, sizeof line, "%-98d.\n", i);
      log << line;
    }
  }
  ASSERT_EQ(std::filesystem::file_size(path), 1000000u);
  data_->LogLine("", true);  // 27 bytes more: the log is now past its limit
  const auto lines = Lines(path);
  const auto size = std::filesystem::file_size(path);
  EXPECT_LE(size, 800000u);
  EXPECT_GT(size, 800000u - 100u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "03/07/2026 14:05:09 Output ");
  EXPECT_EQ(lines.front().substr(0, 4), "2001");  // whole lines kept, from a line's start
  EXPECT_FALSE(Exists(program_ + "Test File Log.tmp"));
}

TEST_F(LogTest, LinesLoggedInABatchLeaveTheLogThatLoggingEachAtOnceLeaves) {
  // The log starts 100 bytes short of its limit: the second of five 57-byte lines passes it.
  std::string start;
  // 9,999 lines of 100 bytes make 999,900 bytes, 100 short of the limit.
  for (int i = 0; i < 9999; ++i) {
    char line[101];
    std::snprintf(line, sizeof line, "%-98d.\n", i);
    start += line;
  }
  const std::string folder = (root_ / "each").string() + "/";
  std::filesystem::create_directories(folder);
  THollinData each(folder);
  each.SetClock([this] { return now_; });
  Write(folder + "Test File Log.txt", start);
  Write(program_ + "Test File Log.txt", start);
  {
    // data_ logs the five lines inside a SaveBatch, each logs them one at a time, and both files
    // must come out byte for byte the same.
    const THollinData::SaveBatch batch(*data_);
    for (int i = 0; i < 5; ++i) {
      const std::string line = "SIGNAL,000" + std::to_string(i) + ",S1,14:05:09,CLEAR";
      data_->LogLine(line, i % 2 == 0);
      each.LogLine(line, i % 2 == 0);
    }
  }
  const std::string expected = Read(folder + "Test File Log.txt");
  // The 57-byte lines pass the limit at the second line (114 > 100), which leaves 7,998 old lines
  // (799,800 bytes) plus those two, 799,914 bytes, then three more lines.
  EXPECT_EQ(expected.size(), 799914u + 3 * 57u);  // trimmed at the second line, then three more
  EXPECT_EQ(Read(program_ + "Test File Log.txt"), expected);
}

}  // namespace
