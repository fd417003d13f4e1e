// The External I/O indications and their log under a file-size limit, in the running program (which sets the
// signal of a write past the limit aside at start-up): the writes fail, the user is told once for each file, the
// run and the peer's commands go on, and every line waits; once the files can be written again every line goes
// out, in order, none lost.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "interface/interface_log.h"
#include "interface/xfer_msg.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/peer_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sequence number of an indication line ("KIND,nnnn,...").
int Sequence(const std::string& line) {
  const size_t comma = line.find(',');
  return comma == std::string::npos ? -1 : std::stoi(line.substr(comma + 1, 4));
}

void Tick(int ticks = 1) {
  for (int i = 0; i < ticks; ++i) TheLayoutWindow->EvTimer(res::TIMER_TICK);
}

TEST(InterfaceWriteFailureTest, UnderAFileSizeLimitTheIndicationsAndTheirLogWaitAndTheUserIsToldOnce) {
  ShortTempDir folder;
  const std::string io = folder.filePath("io").toStdString() + "/";
  std::filesystem::create_directories(io);
  const std::string track = folder.filePath("demo.trk").toStdString();
  {
    const auto writer = std::make_unique<Corvane3Data>();
    territory::BuildDemonstrationTerritory(*writer);
    ASSERT_EQ(TrackFile(*writer).Write(track, 0), 0);
  }
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app = StartShownProgram(folder, &messages);
  Corvane3Data& store = *TheStore;
  store.FirstRunHints = 0;
  peer::UseExternalIO(store, io);
  OptionData options = store.GetOptionData();
  options.EIOLogOn = 1;  // the log is one of the files whose writes fail
  store.UpdateOptionData(options);
  const std::string commands = io + xfer::kEIOCommandFile, indications = io + xfer::kEIOIndicationFile,
                    log = io + xfer::kEIOLogFile;
  const auto command = [&](const std::string& lines) { std::ofstream(commands, std::ios::binary) << lines; };

  // The peer loads the demonstration and starts it; the tick is driven by hand.
  command("control,0001,load,w," + track + ",mo,05:00\ncontrol,0002,start,w\n");
  Tick();
  TheMainFrame->Timers().Kill(res::TIMER_TICK);
  Tick(60);
  const std::vector<std::string> before = Lines(indications);
  ASSERT_FALSE(before.empty());
  messages.Calls.clear();

  // Written before the limit is set, read under it: every device's line three times over (more than the queue's
  // 200 slots), then the clock's.
  command("control,0003,alldata,w\ncontrol,0004,alldata,w\ncontrol,0005,alldata,w\ncontrol,0006,time,w\n");
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit kept = limit;
  limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(indications)) + 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int32_t limited = store.SimClock;
  Tick(30);
  const uintmax_t heldSize = std::filesystem::file_size(indications);
  const bool commandTaken = !std::filesystem::exists(commands);
  setrlimit(RLIMIT_FSIZE, &kept);

  EXPECT_TRUE(commandTaken) << "the peer's commands were read";
  EXPECT_EQ(store.SimClock, limited + 300) << "the run went on";
  EXPECT_LE(heldSize, static_cast<uintmax_t>(limit.rlim_cur)) << "no half batch left in the file";
  std::vector<std::string> told;
  for (const MessageCall& call : messages.Calls) told.push_back(call.Text);
  const std::vector<std::string> once = {xfer::WriteFailedText(indications), xfer::WriteFailedText(log)};
  EXPECT_EQ(told.size(), 2u);
  for (const std::string& text : once) EXPECT_EQ(std::count(told.begin(), told.end(), text), 1) << text;
  EXPECT_GT(store.EIOQueue.Overflow.size(), 0u) << "the lines past the queue's slots wait";

  // Writable again: every line goes out with the next flush, in order, each number once.
  Tick();
  EXPECT_EQ(store.EIOQueue.Count, 0);
  EXPECT_TRUE(store.EIOQueue.Overflow.empty());
  const std::vector<std::string> after = Lines(indications);
  ASSERT_GT(after.size(), before.size() + 200);
  for (size_t i = 1; i < after.size(); ++i)
    ASSERT_EQ(Sequence(after[i]), Sequence(after[i - 1]) + 1) << after[i - 1] << " then " << after[i];
  EXPECT_TRUE(std::any_of(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(),
                          [](const std::string& line) { return line.starts_with("TIME,"); }));
  // The log holds every line sent, the waiting ones too.
  const std::vector<std::string> logged = Lines(log);
  size_t outputs = 0;
  for (const std::string& line : logged) outputs += line.starts_with("Output ") ? 1 : 0;
  EXPECT_EQ(outputs, after.size());
  EXPECT_EQ(messages.Calls.size(), 2u) << "told once for each failure";
  app.reset();
}

}  // namespace
