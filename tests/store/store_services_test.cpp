/*
 * Tests the store's shared services through a fixture that records message boxes, menu edits, list
 * refreshes and dialog closes: the one-dialog lock, the recent-file list and its menu, bitmap
 * header checks, window refreshes and the track-name list. Each test drives store() and then reads
 * the fixture's recorders (messages, shell, lists, dialogs) to see what the store asked for.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "tests/support/short_folder.h"
#include "tests/support/store_fixture.h"

namespace {

using StoreServicesTest = StoreFixture;

// The lock admits one dialog: a second OpenDialog returns 0 and shows one warning, and after
// CloseDialog the next open succeeds with no further message.
TEST_F(StoreServicesTest, DialogLockAdmitsOneDialogAndNamesWhatIsRefused) {
  EXPECT_EQ(store().OpenDialog(), 1);
  EXPECT_EQ(store().OpenDialog(), 0);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "You cannot open a new Dialog Box until all open Dialog Boxes are closed");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Warning);
  EXPECT_EQ(messages.Calls[0].Caption, "Corvane Version ");
  store().CloseDialog();
  EXPECT_EQ(store().OpenDialog(), 1);
  EXPECT_EQ(messages.Calls.size(), 1u);
}

// CloseDialog with no dialog open reports an internal error that names the lock's value, "0", and
// leaves DialogOpen at 0.
TEST_F(StoreServicesTest, UnlockingAFreeLockIsAnInternalError) {
  store().CloseDialog();
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Caption, "Internal Error Trap");
  EXPECT_EQ(
      messages.Calls[0].Text.rfind("Trying to unlock dialog boxes when aleady unlocked - CloseDialog value \"0\". ", 0),
      0u);
  EXPECT_EQ(store().Run.DialogOpen, 0);
}

// Reads every slot from 0 to kMaxOldFiles - 1 through a fresh FileCommands, so empty slots come
// back as "".
std::vector<std::string> OldFiles(Corvane3Data& store) {
  std::vector<std::string> files;
  for (int i = 0; i < kMaxOldFiles; ++i) files.push_back(FileCommands(store).GetOldFile(i));
  return files;
}

TEST_F(StoreServicesTest, AddingAListedPathMovesItToTheTopWithoutAHole) {
  // Adding e first and a last leaves the newest at the top: a in slot 0, e in slot 4.
  for (const char* path : {"e.trk", "d.trk", "c.trk", "b.trk", "a.trk"}) FileCommands(store()).AddOldFile(path);
  EXPECT_EQ(OldFiles(store()),
            (std::vector<std::string>{"a.trk", "b.trk", "c.trk", "d.trk", "e.trk", "", "", "", "", ""}));
  // Cleared so that only the menu rebuild caused by the re-add below is checked.
  shell.MenuItemsRemoved.clear();
  shell.MenuItemsInserted.clear();

  FileCommands(store()).AddOldFile("c.trk");  // third in the list

  EXPECT_EQ(OldFiles(store()),
            (std::vector<std::string>{"c.trk", "a.trk", "b.trk", "d.trk", "e.trk", "", "", "", "", ""}));
  // All five listed items, ids 2000 to 2004, are removed and reinserted in the new order before
  // item 125; empty slots get no menu item.
  EXPECT_EQ(shell.MenuItemsRemoved, (std::vector<int>{2000, 2001, 2002, 2003, 2004}));
  ASSERT_EQ(shell.MenuItemsInserted.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(shell.MenuItemsInserted[i].Id, 2000 + i);
    EXPECT_EQ(shell.MenuItemsInserted[i].Text, OldFiles(store())[i]);
    EXPECT_EQ(shell.MenuItemsInserted[i].Before, 125);
  }
}

TEST_F(StoreServicesTest, AFullListDropsItsOldestEntry) {
  // Eleven adds into ten slots: t0 drops out, leaving t10 first and t1 last.
  for (int i = 0; i < 11; ++i) FileCommands(store()).AddOldFile("t" + std::to_string(i) + ".trk");
  const auto files = OldFiles(store());
  EXPECT_EQ(files.front(), "t10.trk");
  EXPECT_EQ(files.back(), "t1.trk");
  FileCommands(store()).AddOldFile("t1.trk");  // the last slot moves up and nothing drops out
  EXPECT_EQ(OldFiles(store())[0], "t1.trk");
  EXPECT_EQ(OldFiles(store())[9], "t2.trk");
  // An empty path changes nothing, so t1 stays first.
  FileCommands(store()).AddOldFile("");
  EXPECT_EQ(OldFiles(store())[0], "t1.trk");
}

// Index 10 is one past the last of the ten slots, so it shows an error and returns slot 0's path.
TEST_F(StoreServicesTest, BadOldFileIndexIsReportedAndGivesSlotZero) {
  FileCommands(store()).AddOldFile("a.trk");
  EXPECT_EQ(FileCommands(store()).GetOldFile(10), "a.trk");
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text.rfind("Old File index error - GetOldFile value \"10\". ", 0), 0u);
}

class BitmapFileTest : public StoreServicesTest {
 protected:
  // A short folder of its own: the bitmap's path goes into fixed-length fields.
  BitmapFileTest() : dir_(folder_.Path()) {}

  // Written in binary so the header's zero bytes reach the file unchanged.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A bitmap file header and the start of its info header with the given size.
  static std::string Bitmap(const char* magic, int32_t width, int32_t height) {
    // 54 zero bytes cover the 14-byte file header and a 40-byte info header; width goes
    // little-endian at offset 18 and height at offset 22.
    std::string bytes(54, '\0');
    bytes[0] = magic[0];
    bytes[1] = magic[1];
    for (int k = 0; k < 4; ++k) {
      // Byte k takes bits 8k to 8k+7, so 288 is stored as 0x20, 0x01, 0, 0.
      bytes[18 + k] = static_cast<char>(width >> (8 * k));
      bytes[22 + k] = static_cast<char>(height >> (8 * k));
    }
    return bytes;
  }

  ShortFolder folder_;
  std::filesystem::path dir_;
};

TEST_F(BitmapFileTest, ChecksMagicAndSize) {
  // Results seen here: 0 passes, 1 is a wrong magic or a file too short to hold the size, 3 is a
  // missing file, 4 is a size mismatch. The magic is matched without regard to case, and width -1
  // skips the size check, so even a two-byte "BM" passes.
  const struct {
    std::string bytes;
    int width, height, result;
  } cases[] = {
      {Bitmap("BM", 32, 14), 32, 14, 0},
      {Bitmap("bm", 32, 14), 32, 14, 0},
      {Bitmap("bM", 32, 14), 32, 14, 0},
      {Bitmap("BM", 32, 20), 32, 14, 4},
      {Bitmap("BM", 288, 14), 32, 14, 4},  // 288 = 256 + 32: the whole width counts
      {Bitmap("BM", 300, 400), 300, 400, 0},
      {Bitmap("BM", 5, 5), -1, 0, 0},
      {Bitmap("GI", 32, 14), 32, 14, 1},
      {"BM", -1, 0, 0},
      {"BM", 32, 14, 1},  // too short to hold a size
      {Bitmap("BM", 32, 14).substr(0, 25), 32, 14, 1},
      {"B", 32, 14, 1},
      {"", 32, 14, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = Write("case" + std::to_string(n++) + ".bmp", c.bytes);
    // n was already advanced when the path was built, so n - 1 labels a failure with its case's
    // index.
    EXPECT_EQ(Corvane3Data::CheckBitmapFile(path, c.width, c.height), c.result) << n - 1;
  }
  EXPECT_EQ(Corvane3Data::CheckBitmapFile((dir_ / "missing.bmp").string(), 32, 14), 3);
}

// Lists come back refreshed as TrainTypes, OSPoints, CTCActivePermits, not in the order they were
// opened in. Arrival and platform windows are refreshed by index, and the graph and both kinds of
// dialog are closed once each.
TEST_F(StoreServicesTest, RefreshAllWindowsRefillsOnlyOpenWindowsThenClosesGraphAndRequests) {
  lists.OpenLists = {ListWindow::TrainTypes, ListWindow::CTCActivePermits, ListWindow::OSPoints};
  lists.OpenArrivalWindows = {0, 199};
  lists.OpenPlatformWindows = {42};
  store().RefreshAllWindows();
  EXPECT_EQ(lists.Refreshed,
            (std::vector<ListWindow>{ListWindow::TrainTypes, ListWindow::OSPoints, ListWindow::CTCActivePermits}));
  EXPECT_EQ(lists.ArrivalRefreshes, (std::vector<int>{0, 199}));
  EXPECT_EQ(lists.PlatformRefreshes, (std::vector<int>{42}));
  EXPECT_EQ(lists.CloseTrainGraphCalls, 1);
  EXPECT_EQ(dialogs.CloseTrainEntryDialogsCalls, 1);
  EXPECT_EQ(dialogs.ClosePermitRequestDialogsCalls, 1);
}

// Record 8 has a window open but is named WEST, and "NONE" matches no record, so only 5 is
// refreshed, and only once.
TEST_F(StoreServicesTest, ArrivalWindowOfTheFirstMatchingOpenLocationIsRefilled) {
  for (const int i : {3, 5, 8}) {
    OrgData org{};
    org.InUse = 1;
    SetFieldText(org.Name, i == 8 ? "WEST" : "EAST");
    store().UpdateOrgData(i, org);
  }
  OrgData unused{};
  SetFieldText(unused.Name, "EAST");
  store().UpdateOrgData(1, unused);
  lists.OpenArrivalWindows = {1, 5, 8};
  store().RefreshArrivalWindow("EAST");  // 1 is not in use, 3 has no window open
  store().RefreshArrivalWindow("NONE");
  EXPECT_EQ(lists.ArrivalRefreshes, (std::vector<int>{5}));
}

// Writes one block record at index, setting only the fields the track-name list reads; the rest
// stay zero.
void SetBlock(Corvane3Data& store, int index, const char* first, const char* second, const char* part,
              uint8_t passThrough = 0, uint8_t inUse = 1) {
  BlockData block{};
  block.InUse = inUse;
  block.PassThrough = passThrough;
  SetFieldText(block.TrackStation1, first);
  SetFieldText(block.TrackStation2, second);
  SetFieldText(block.TrackPart, part);
  store.UpdateBlockData(index, block);
}

TEST_F(StoreServicesTest, TrackNameListHoldsEachNamedTrackOnceInBlockOrder) {
  SetBlock(store(), 0, "AB", "CD", "Main 1");
  SetBlock(store(), 1, "AB", "CD", "Main 2");
  SetBlock(store(), 2, "AB", "CD", "Main 1");      // a duplicate
  SetBlock(store(), 3, "AB", "CD", "Yard", 1);     // pass-through
  SetBlock(store(), 4, "", "", "Siding");          // no station part
  SetBlock(store(), 5, "AB", "CD", "");            // no track part
  SetBlock(store(), 6, "AB", "CD", "Spur", 0, 0);  // not in use
  SetBlock(store(), 7, "", "EF", "Siding");
  SetBlock(store(), 1999, "XY", "ZZ", "Longest 10");
  TrackNameList names;
  // Slot 1500 starts full of 'x', so its 0 and 19 positions ending as '\0' show that stale entries
  // are cleared.
  names[1500].fill('x');
  store().BuildTrackNameList(names);
  // Names read "first-second part". Blocks 2 to 6 are left out as a duplicate, a pass-through, no
  // stations, no track part and not in use, while block 7, with only a second station, keeps its
  // leading dash.
  EXPECT_STREQ(names[0].data(), "AB-CD Main 1");
  EXPECT_STREQ(names[1].data(), "AB-CD Main 2");
  EXPECT_STREQ(names[2].data(), "-EF Siding");
  // Block 1999's name comes straight after block 7's, so names are packed in block order with no
  // gaps.
  EXPECT_STREQ(names[3].data(), "XY-ZZ Longest 10");
  for (size_t i = 4; i < names.size(); ++i) ASSERT_EQ(names[i][0], '\0') << i;
  EXPECT_EQ(names[1500][19], '\0');
}

}  // namespace
