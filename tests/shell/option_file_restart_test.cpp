// The option file across the program's own exits and starts, edited by hand in between as a user might.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/list_window_helpers.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_temp_dir.h"

namespace {

// Where the option record starts in the file: guard, version, reserved bytes, version text, track path, random
// data, alert data, reserved bytes.
constexpr size_t kOptionsAt = 16 + 4 + 20 + 10 + 255 + 178 + 5165 + 1000;
constexpr size_t kClassicDisplayAt = kOptionsAt + 1;
constexpr size_t kTrainSortAt = kOptionsAt + 16;

// Classic Display set and the program left; the train list's sort byte changed from 4 to 1 by hand; the program
// started again: the layout is black as it was left, the one value no list writes is back at its default, and the
// next exit writes the user's settings back, not the defaults.
TEST(OptionFileRestartTest, ASortByteEditedOutOfRangeFallsBackAloneAndTheRestSurvivesTheNextExit) {
  ShortTempDir folder;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app = StartShownProgram(folder, &messages);
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_CLASSIC_DISPLAY));
  ASSERT_EQ(TheStore->GetOptionData().ClassicDisplay, 1);
  ExitProgram(messages, app);

  const std::filesystem::path options = folder.filePath("CV3 option.tds").toStdString();
  file_bytes::Bytes bytes = file_bytes::ReadBytes(options);
  ASSERT_GT(bytes.size(), kTrainSortAt);
  ASSERT_EQ(bytes[kClassicDisplayAt], 1);
  ASSERT_EQ(bytes[kTrainSortAt], 4);
  bytes[kTrainSortAt] = 1;
  file_bytes::WriteBytes(options, bytes);

  app = StartShownProgram(folder, &messages);
  EXPECT_EQ(TheStore->GetOptionData().ClassicDisplay, 1) << "the layout stays black";
  EXPECT_EQ(TheStore->GetOptionData().Setting16, 4);
  EXPECT_EQ(TheStore->FirstRunHints, 0) << "the file was read: no first-run hints";
  ExitProgram(messages, app);

  const file_bytes::Bytes after = file_bytes::ReadBytes(options);
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after[kClassicDisplayAt], 1) << "the exit kept Classic Display";
  EXPECT_EQ(after[kTrainSortAt], 4);
}

// Started under a file-size limit smaller than the option file, with the signal of a write past it left as the
// program sets it: File > Exit > Yes says the option file could not be written, the program ends as asked, and
// the option file of the exit before stays whole, with no temporary file beside it.
TEST(OptionFileRestartTest, AnExitUnderAFileSizeLimitSaysTheOptionsWereNotWrittenAndKeepsTheFileBefore) {
  ShortTempDir folder;
  FakeMessageService messages;
  std::signal(SIGXFSZ, SIG_DFL);
  std::unique_ptr<TCorvane3App> app = StartShownProgram(folder, &messages);
  ExitProgram(messages, app);
  const std::filesystem::path options = folder.filePath("CV3 option.tds").toStdString();
  const file_bytes::Bytes before = file_bytes::ReadBytes(options);
  ASSERT_GT(before.size(), 3000u);

  app = StartShownProgram(folder, &messages);
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_CLASSIC_DISPLAY));
  messages.Calls.clear();
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit kept = limit;
  limit.rlim_cur = 3000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  ExitProgram(messages, app);
  setrlimit(RLIMIT_FSIZE, &kept);
  ASSERT_EQ(messages.Calls.size(), 2u);
  EXPECT_EQ(messages.Calls[1].Text, "Could not open or create Options File!");
  EXPECT_TRUE(file_bytes::ReadBytes(options) == before) << "the option file of the exit before";
  for (const auto& entry : std::filesystem::directory_iterator(options.parent_path()))
    EXPECT_EQ(entry.path().string().find("CV3 option.tds."), std::string::npos) << entry.path();
}

}  // namespace
