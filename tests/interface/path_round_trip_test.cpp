// Every file and folder a user names, through the program's own commands: at a short path, at exactly the
// length its field keeps, one past it, and in folders of non-ASCII letters. Each opens, or is refused with
// the limit message, and whatever the program wrote there opens again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hollin/core/folder_setup.h"
#include "hollin/core/hollin_data.h"
#include "hollin/core/send_file.h"
#include "interface/folders.h"
#include "interface/xfer_msg.h"
#include "store/comments_file.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/playback_file.h"
#include "store/settings_files.h"
#include "store/track_file_format.h"
#include "store/whole_file/path_field.h"
#include "store/whole_file/whole_file.h"
#include "tests/support/store_fixture.h"

namespace {

namespace fs = std::filesystem;

// "é" takes two bytes: a name of them is as many bytes again as it has characters.
std::string Accents(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "\u00e9";
  return text;
}

// A path of `bytes` bytes ending in `tail`, under `base`, through folders made on the way; `letters` ("é" or
// "p") fill the folder names.
std::string PathOfBytes(const std::string& base, std::size_t bytes, const std::string& tail, bool accented) {
  std::string path = base;
  if (path.size() + tail.size() + 2 > bytes) throw std::invalid_argument("the base folder is too long");
  std::size_t rest = bytes - tail.size() - path.size();
  while (rest > 0) {
    std::size_t step = std::min<std::size_t>(rest, 201);
    if (rest - step == 1) --step;
    // An "é" is two bytes: an odd name gets one "p" first.
    std::string name =
        accented ? std::string((step - 1) % 2, 'p') + Accents((step - 1) / 2) : std::string(step - 1, 'p');
    path += "/" + name;
    rest -= step;
  }
  fs::create_directories(path);
  return path + tail;
}

std::string TooLong(const std::string& what, const std::string& path, std::size_t limit) {
  std::size_t characters = 0;
  for (const char c : path) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return "The path of the " + what + " is too long.  It has " +
         (characters == path.size() ? std::to_string(characters) + " characters, and at most " + std::to_string(limit)
                                    : std::to_string(characters) + " characters (" + std::to_string(path.size()) +
                                          " bytes), and at most " + std::to_string(limit) + " bytes") +
         " can be kept.";
}

struct Edge {
  std::size_t Bytes;
  bool Accented;
};

std::string Described(const Edge& edge) {
  return std::to_string(edge.Bytes) + (edge.Accented ? " bytes, accented" : " bytes");
}

// The window's shell gives an emptied territory the program's own train pictures, which a save then carries.
struct PictureShell : FakeShellService {
  explicit PictureShell(Corvane3Data& store) : store_(store) {}
  void LoadTrainIcons() override { store_.AssignInternalTrainIcons(); }
  Corvane3Data& store_;
};

class PathRoundTripTest : public StoreFixture {
 protected:
  PathRoundTripTest() { store().SetShellService(&files); }
  ~PathRoundTripTest() override { store().SetShellService(&shell); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }
  // File > Change Territory, answered with `track`.
  void ChangeTerritory(const std::string& track) {
    messages.Calls.clear();
    files.OpenFileAnswers = {track};
    FileCommands(store()).CmChangeTerritory();
  }
  // The comments as the program finds them for the loaded territory.
  std::string Comments() {
    std::string text;
    const std::string path = CommentsFilePath(store(), FieldText(store().GetTerritoryData().CommentsFile));
    if (whole_file::Read(path, text) != whole_file::Result::Read) return "(none at " + path + ")";
    return text;
  }

  PictureShell files{store()};
  const ShortFolder own_;
};

// The territory (its track file, the comments file and the settings file beside it), a run saved beside it
// and a recording, at every length the store keeps them in and one past.
TEST_F(PathRoundTripTest, ATerritoryItsCommentsARunAndARecordingOpenAtEveryPathTheStoreKeeps) {
  const std::string base = own_.Path().string();
  const std::string demo = own_.In("demo.trk");
  fs::copy_file(CORVANE_DEFAULT_TRK, demo);
  ChangeTerritory(demo);
  ASSERT_EQ(FieldText(store().TrackFilePath), demo);
  const std::string comments = Comments();
  ASSERT_NE(comments.find("Millbrook"), std::string::npos) << comments;

  const Edge edges[] = {{40, false},  {120, false}, {121, false}, {200, false}, {254, false},
                        {255, false}, {60, true},   {121, true},  {254, true},  {255, true}};
  int n = 0;
  for (const Edge& edge : edges) {
    SCOPED_TRACE(Described(edge));
    // Each case in a folder of its own, every file of it named as long as the track file.
    const std::string tail = "/" + std::to_string(n++ % 10) + "a.trk";
    const std::string track = PathOfBytes(base + "/" + std::to_string(n), edge.Bytes, tail, edge.Accented);
    const std::string folder = PathFolder(track);
    const std::string name = PathBaseName(track);
    fs::copy_file(demo, track);
    ChangeTerritory(track);
    if (edge.Bytes > 254) {
      EXPECT_EQ(Texts(), std::vector<std::string>{TooLong("track file", track, 254)});
      EXPECT_NE(FieldText(store().TrackFilePath), track.substr(0, 254));
      continue;
    }
    EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
    ASSERT_EQ(FieldText(store().TrackFilePath), track);
    EXPECT_EQ(Comments(), comments);
    EXPECT_TRUE(fs::exists(folder + name + ".txt"));

    // Saved by the program beside itself, under a name as long: it opens again with its comments.
    const std::string saved = folder + name.substr(0, name.size() - 1) + "b.trk";
    files.SaveFileAnswers = {saved};
    messages.Calls.clear();
    ASSERT_EQ(FileCommands(store()).SaveTrackFileAs(), 0) << ::testing::PrintToString(Texts());
    ChangeTerritory(saved);
    EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
    ASSERT_EQ(FieldText(store().TrackFilePath), saved);
    EXPECT_EQ(Comments(), comments);

    // A run saved beside it opens again, its territory with it.
    const std::string run = folder + name.substr(0, name.size() - 1) + "b.ssm";
    messages.Calls.clear();
    files.SaveFileAnswers = {run};
    FileCommands(store()).CmSaveSimulationAs();
    // A path beyond ASCII is marked as UTF-8 for the windows, which read other messages as record texts.
    EXPECT_EQ(Texts(),
              std::vector<std::string>{path_field::PathMessage("Created new simulation file called \"" + run + "\".")});
    messages.Calls.clear();
    files.OpenFileAnswers = {run};
    FileCommands(store()).CmOpenSavedSimulation();
    EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;
    EXPECT_EQ(FieldText(store().TrackFilePath), saved);
    EXPECT_EQ(FileCommands(store()).GetOldFile(0), run);
    EXPECT_EQ(Comments(), comments);

    // A recording beside it.
    const std::string recording = folder + name + ".ply";
    files.SaveFileAnswers = {recording};
    messages.Calls.clear();
    EXPECT_EQ(PlaybackFile(store()).Create(0), 0);
    EXPECT_TRUE(messages.Calls.empty());
    EXPECT_EQ(FieldText(store().PlaybackFileName), recording);
    EXPECT_TRUE(fs::exists(recording));
  }
}

// The two interface folders and the option file that keeps them; Hollin's folder and file to send and the
// options file that keeps them.
TEST_F(PathRoundTripTest, InterfaceFoldersAndHollinsPathsAreKeptWholeOrToldWithTheirLimit) {
  store().SetDefaultOptions();  // the options the program runs with: a file of other values is damaged
  const std::string base = own_.Path().string();
  const Edge edges[] = {{30, false}, {98, false}, {99, false}, {60, true}, {98, true}, {99, true}};
  int n = 0;
  for (const Edge& edge : edges) {
    SCOPED_TRACE(Described(edge));
    const std::string folder = PathOfBytes(base + "/" + std::to_string(n++), edge.Bytes, "", edge.Accented);
    for (const auto& [channel, what] : {std::pair{xfer::Channel::CTCControl, "CTC folder"},
                                        std::pair{xfer::Channel::ExternalIO, "External I/O folder"}}) {
      messages.Calls.clear();
      const std::string before(xfer::ChannelFolder(store(), channel));
      const bool kept = xfer::CheckInterfaceFolder(store(), channel, folder);
      EXPECT_EQ(kept, edge.Bytes <= 98);
      if (!kept) {
        EXPECT_EQ(Texts(), std::vector<std::string>{TooLong(what, folder, 98)});
        EXPECT_EQ(xfer::ChannelFolder(store(), channel), before);
        continue;
      }
      xfer::StoreInterfaceFolder(store(), channel, folder, true);
      ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);
      Corvane3Data again;
      SetFieldText(again.ProgramFolder, kPathChars, FieldText(store().ProgramFolder));
      again.SetMessageService(&messages);
      ASSERT_EQ(SettingsFiles(again).LoadOptions(), 0);
      EXPECT_EQ(xfer::ChannelFolder(again, channel), folder + "/");
      again.SetMessageService(nullptr);
    }

    // Hollin keeps its folder in the same 98 bytes and its '/', and the file to send in 499.
    const std::string program = own_.In("hollin") + "/";
    fs::create_directories(program);
    THollinData hollin(program);
    hollin.LoadOptions();
    const auto refusal = hollin::StoreFolderSetup(hollin, folder, "5");
    if (edge.Bytes <= 98) {
      EXPECT_EQ(refusal, std::nullopt);
      THollinData restarted(program);
      restarted.LoadOptions();
      EXPECT_EQ(restarted.TestFolder(), folder + "/");
    } else {
      EXPECT_EQ(refusal, TooLong("test file folder", folder, 98));
    }
  }

  const Edge sends[] = {{40, false}, {499, false}, {500, false}, {499, true}, {500, true}};
  for (const Edge& edge : sends) {
    SCOPED_TRACE(Described(edge));
    const std::string file = PathOfBytes(base + "/s" + std::to_string(n++), edge.Bytes, "/e.txt", edge.Accented);
    std::ofstream(file) << "BLOCK,B1,OCCUPIED\n";
    const std::string program = own_.In("hollin") + "/";
    THollinData hollin(program);
    hollin.LoadOptions();
    const HollinOptions options = hollin.GetOptions();
    const std::string before = FieldText(options.FileToSend);
    const auto refusal = hollin::SendFile(hollin, file);
    THollinData restarted(program);
    restarted.LoadOptions();
    if (edge.Bytes <= 499) {
      EXPECT_EQ(refusal, std::nullopt);
      EXPECT_EQ(FieldText(restarted.GetOptions().FileToSend), file);
    } else {
      EXPECT_EQ(refusal, TooLong("file to send", file, 499));
      EXPECT_EQ(FieldText(restarted.GetOptions().FileToSend), before);
    }
  }
}

}  // namespace
