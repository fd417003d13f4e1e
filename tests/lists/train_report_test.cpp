// The train data report printed to a PDF file and read back: its four
// sections and their titles, the line of a train that becomes another, the
// platform groups, whole entry blocks on a page, and a full schedule.
#include "lists/train_report.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <regex>
#include <string>

#include "engine/movement_common.h"
#include "store/fixed_text.h"
#include "tests/lists/pdf_printer_fixture.h"

namespace {

// Plain substring test on a page's text, so "NB-7" would also match inside "NB-7-3"; checks that
// must not hit a longer ID add a trailing space.
bool Has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

// Builds train and platform records in the fixture's store, prints a TTPrintTrain through the PDF
// printer and inspects each page's text, with PageSections telling which section a page belongs
// to.
class TrainReportTest : public PdfPrinterFixture {
 protected:
  // Writes an in-use train into the slot with the given ID and fixed defaults, reads it back into
  // edited_ and returns a reference to that copy. Changes made through the reference reach the
  // store only when Save is called for the same slot. Each call overwrites edited_, so a reference
  // kept from an earlier call sees the later train.
  TrainData& Train(int slot, const std::string& id) {
    TrainData train = store().GetTrainData(slot);
    train.InUse = 1;
    SetFieldText(train.TrainId, id);
    train.Type = 0xFF;
    train.EntryDirection = 1;
    train.Length = 800;
    train.CrewMinutesWorked = 30;
    SetFieldText(train.Entrance, "E1");
    SetFieldText(train.Exit, "X1");
    train.EntranceMinutes = 6 * 60 + 5;
    // -1 means no linked, becoming or split train; the tests that set BecomesTrain or SplitTrain
    // override it before Save.
    train.LinkedTrain = train.BecomesTrain = train.SplitTrain = -1;
    // Every station's Minutes is set to 0xFFFF, the value the tests use for no departure there; a
    // train left like this gets no schedule line.
    for (TrainStationEntry& stop : train.Stations) stop.Minutes = 0xFFFF;
    // Every NextEntrance and AreaName is cleared, so only the entries and local work a test fills
    // in afterwards carry data.
    for (TrainMultipleEntry& leg : train.Multiple) SetFieldText(leg.NextEntrance, "");
    for (TrainLocalWork& work : train.LocalWork) SetFieldText(work.AreaName, "");
    store().UpdateTrainData(slot, train);
    edited_ = store().GetTrainData(slot);
    return edited_;
  }
  // Stores edited_ in the slot. It only makes sense right after Train for that same slot, because
  // edited_ holds only the last train built.
  void Save(int slot) { store().UpdateTrainData(slot, edited_); }
  void Platform(int slot, const std::string& name) {
    PlatformData platform = store().GetPlatformData(slot);
    platform.InUse = 1;
    SetFieldText(platform.Name, name);
    store().UpdatePlatformData(slot, platform);
  }
  // Fills multiple entry i with the given entrance, exit "X2" and a 12-minute reentry. Entries not
  // filled keep the empty NextEntrance that Train gave them.
  static void Entry(TrainData& train, int i, const std::string& entrance) {
    SetFieldText(train.Multiple[i].NextEntrance, entrance);
    SetFieldText(train.Multiple[i].LegExit, "X2");
    train.Multiple[i].ReentryMinutes = 12;
    train.Multiple[i].Word19 = 0xFFFF;
  }
  // Lines per page of the train table, measured on a printout whose order holds only the -1
  // terminator, so no train's data affects it.
  int Lines() {
    TTPrintTrain probe(store(), {-1});
    return LinesPerPage(probe);
  }

  TrainData edited_{};
};

TEST_F(TrainReportTest, EverySectionWithDataPrintsUnderItsTitleAndABecomingTrainGetsItsLine) {
  Platform(0, "Alder");
  Train(3, "NB-7");
  TrainData& first = Train(1, "SB-2");
  // Slot 1 becomes slot 3. The report names that train as its ID joined to its slot, hence
  // "NB-7-3" below.
  first.BecomesTrain = 3;
  first.BecomeMinutes = 15;
  first.ChangePlaceKind = 'P';
  SetFieldText(first.ChangePlaceName, "Alder");
  first.Stations[0].Minutes = 7 * 60 + 30;
  first.Stations[0].DwellSeconds = 45;
  Entry(first, 2, "E5");
  SetFieldText(first.LocalWork[0].AreaName, "Mill Spur");
  first.LocalWork[0].Minutes = 20;
  Save(1);

  // The order lists train slots and ends at -1. Train 1 has data for each of the four sections, so
  // each section takes one page here.
  TTPrintTrain printout(store(), {1, 3, -1});
  const auto pages = Print(printout);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(Has(pages[0], "Train Data"));
  EXPECT_TRUE(Has(pages[0], "SB-2"));
  // Train set Type to 0xFF, and the table is expected to show that as Unknown.
  EXPECT_TRUE(Has(pages[0], "Unknown"));
  EXPECT_TRUE(Has(pages[0], "NB-7-3")) << "the To Train column names the train it becomes";
  EXPECT_TRUE(Has(pages[0], "becomes \"NB-7-3\" at location \"Alder\" after 15 minutes"));
  // The trailing space finds NB-7's own row rather than the "NB-7-3" in SB-2's row; SB-2 must come
  // first, as in the order {1, 3}.
  EXPECT_LT(pages[0].find("SB-2"), pages[0].find("NB-7 ")) << "the window's order";
  EXPECT_TRUE(Has(pages[1], "Train Data - Station Schedules"));
  EXPECT_TRUE(Has(pages[1], "Alder"));
  // Minutes 7 * 60 + 30 = 450 prints as 07:30, and the 45 dwell seconds print as three digits,
  // 045.
  EXPECT_TRUE(Has(pages[1], "07:30-045"));
  EXPECT_FALSE(Has(pages[1], "NB-7")) << "a train without departures has no schedule line";
  EXPECT_TRUE(Has(pages[2], "Train Data - Multiple Entries"));
  EXPECT_TRUE(Has(pages[2], "E5"));
  EXPECT_TRUE(Has(pages[2], "Forward"));
  EXPECT_TRUE(Has(pages[3], "Train Data - Local Work Schedule"));
  EXPECT_TRUE(Has(pages[3], "Mill Spur"));
  EXPECT_TRUE(Has(pages[3], "Page 4"));
  EXPECT_TRUE(errors.empty());
}

// The Direction column: L for a train that enters heading left, R for one heading right.
TEST_F(TrainReportTest, TheDirectionColumnSaysWhichWayEachTrainEnters) {
  // Train returns a reference to edited_, so the changed direction is stored only by the Save that
  // follows.
  Train(0, "WB-1").EntryDirection = 0;
  Save(0);
  Train(1, "EB-2").EntryDirection = 1;
  Save(1);
  TTPrintTrain printout(store(), {0, 1, -1});
  const auto pages = Print(printout);
  ASSERT_EQ(pages.size(), 1u);
  // The ID, one or more spaces, then L: a train entering with EntryDirection 0. EntryDirection 1
  // prints R.
  EXPECT_TRUE(std::regex_search(pages[0], std::regex("WB-1 +L ")));
  EXPECT_TRUE(std::regex_search(pages[0], std::regex("EB-2 +R ")));
  EXPECT_TRUE(errors.empty());
}

TEST_F(TrainReportTest, SectionsWithoutDataAreLeftOutAndAnEmptyListHasNoPages) {
  TrainData& only = Train(0, "Local");
  // The train splits into itself, slot 0, which prints as "Local-0". BecomesTrain stays -1, so the
  // "becomes" sentence must be absent.
  only.SplitTrain = 0;
  only.BecomeMinutes = 5;
  SetFieldText(only.ChangePlaceName, "Yard");
  Save(0);
  TTPrintTrain printout(store(), {0, -1});
  const auto pages = Print(printout);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(Has(pages[0], "Station Schedules"));
  EXPECT_TRUE(Has(pages[0], "at location \"Yard\" after 5 minutes splits into \"Local-0\""));
  EXPECT_FALSE(Has(pages[0], "becomes"));

  // An order holding only the terminator. LinesPerPage is called on it first, as Lines does,
  // before HasPage is asked; with no trains there must be no first page.
  TTPrintTrain empty(store(), {-1});
  LinesPerPage(empty);
  EXPECT_FALSE(empty.HasPage(1));
}

TEST_F(TrainReportTest, PlatformsComeSevenToAGroupAndGapsAmongTheSlotsLoseNone) {
  // Nine platforms, two of them far apart: two groups, each repeating the train.
  for (int slot : {0, 1, 2, 3, 4, 5, 40, 41, 99}) Platform(slot, "P" + std::to_string(slot));
  TrainData& train = Train(0, "Local");
  // Slot 99 is the ninth platform, so the 23:59 stop belongs to the second group only.
  train.Stations[99].Minutes = 23 * 60 + 59;
  train.Stations[99].DwellSeconds = 5;
  Save(0);
  TTPrintTrain printout(store(), {0, -1});
  const auto pages = Print(printout);
  // One entry per printed page, in page order, naming the section that page prints.
  const auto sections = printout.PageSections();
  ASSERT_EQ(sections, (std::vector<TTPrintTrain::Section>{TTPrintTrain::TrainTable, TTPrintTrain::StationSchedules,
                                                          TTPrintTrain::StationSchedules}));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(Has(pages[1], "P40"));
  // With seven to a group, the first schedule page covers slots 0 to 5 and 40. Slot 99's time must
  // wait for the page holding 41 and 99.
  EXPECT_FALSE(Has(pages[1], "23:59"));
  EXPECT_TRUE(Has(pages[1], "Local"));
  EXPECT_TRUE(Has(pages[2], "P41"));
  EXPECT_TRUE(Has(pages[2], "P99"));
  EXPECT_TRUE(Has(pages[2], "23:59-005"));
}

TEST_F(TrainReportTest, ATrainsEntriesStayTogetherOnOnePage) {
  const int lines = Lines();
  // Trains of one entry fill the page to two lines short of full; the next train has three entries.
  const int fillers = lines - 2;
  std::vector<int16_t> order;
  for (int slot = 0; slot < fillers; ++slot) {
    Entry(Train(slot, "F" + std::to_string(slot)), 0, "E1");
    Save(slot);
    order.push_back(static_cast<int16_t>(slot));
  }
  TrainData& three = Train(fillers, "Three");
  Entry(three, 0, "Q1");
  // Entries 0, 4 and 9 leave gaps in the array. Only the filled ones count as the train's three
  // entries.
  Entry(three, 4, "Q2");
  Entry(three, 9, "Q3");
  Save(fillers);
  order.push_back(static_cast<int16_t>(fillers));
  order.push_back(-1);

  TTPrintTrain printout(store(), order);
  const auto pages = Print(printout);
  const auto sections = printout.PageSections();
  ASSERT_EQ(pages.size(), sections.size());
  int withThree = -1;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Finds the multiple-entries page that starts the three-entry train; ASSERT_GE below fails if
    // no such page exists.
    if (sections[i] == TTPrintTrain::MultipleEntries && Has(pages[i], "Q1")) withThree = static_cast<int>(i);
  }
  ASSERT_GE(withThree, 0);
  EXPECT_TRUE(Has(pages[static_cast<size_t>(withThree)], "Q3"));
  EXPECT_TRUE(Has(pages[static_cast<size_t>(withThree)], "Three"));
  // If the block had been split, Q1 would share the first page with the fillers, F0 among them.
  EXPECT_FALSE(Has(pages[static_cast<size_t>(withThree)], "F0 ")) << "the train went on to a page of its own";
}

TEST_F(TrainReportTest, AFullPageOfTrainsIsOnePageAndOneMoreLineStartsTheNext) {
  const int lines = Lines();
  // First exactly one page's worth of trains, then one more. The second pass rewrites the same
  // slots and adds one.
  for (const int trains : {lines, lines + 1}) {
    std::vector<int16_t> order;
    for (int slot = 0; slot < trains; ++slot) {
      Train(slot, "T" + std::to_string(slot));
      order.push_back(static_cast<int16_t>(slot));
    }
    order.push_back(-1);
    TTPrintTrain printout(store(), order);
    const auto pages = Print(printout);
    std::vector<size_t> table;
    for (size_t i = 0; i < pages.size(); ++i) {
      if (printout.PageSections()[i] == TTPrintTrain::TrainTable) table.push_back(i);
    }
    ASSERT_EQ(table.size(), trains == lines ? 1u : 2u) << trains << " trains, " << lines << " lines a page";
    // The last train that fits a page; the trailing space keeps "T1" from matching inside "T10".
    const std::string last = "T" + std::to_string(lines - 1) + " ";
    EXPECT_TRUE(Has(pages[table[0]], last)) << "the page's last line is on it";
    if (trains > lines) {
      EXPECT_TRUE(Has(pages[table[1]], "T" + std::to_string(lines) + " "));
    }
  }
}

TEST_F(TrainReportTest, EntriesLongerThanAPageGoOnToTheNextPage) {
  // A 150 by 70 mm page holds fewer lines than a train has multiple entries, so one train's block
  // cannot fit on one page.
  printer.Device().setPageSize(QPageSize(QSizeF(150, 70), QPageSize::Millimeter));
  ASSERT_LT(Lines(), kTrainMultipleEntries) << "the page must be short for this test";
  TrainData& train = Train(0, "Long");
  for (int i = 0; i < kTrainMultipleEntries; ++i) Entry(train, i, "N" + std::to_string(i));
  Save(0);
  TTPrintTrain printout(store(), {0, -1});
  const auto pages = Print(printout);
  std::string entries;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (printout.PageSections()[i] == TTPrintTrain::MultipleEntries) entries += pages[i];
  }
  // Every entry must appear exactly once across all multiple-entries pages together: none lost and
  // none repeated at a page break.
  for (int i = 0; i < kTrainMultipleEntries; ++i)
    EXPECT_EQ(Occurrences(entries, " N" + std::to_string(i) + " "), 1) << i;
}

TEST_F(TrainReportTest, AThousandTrainsAllPrint) {
  std::vector<int32_t> rows;
  for (int slot = 0; slot < kMaxTrains; ++slot) {
    Train(slot, "T" + std::to_string(slot));
    rows.push_back(slot);
    rows.push_back(slot);  // a train over two rows of the window
  }
  // The rows are padded with -1 to 10000 entries; TrainOrderOf below turns them into one slot per
  // train plus the terminator.
  rows.resize(10000, -1);
  TTPrintTrain printout(store(), TrainOrderOf(rows));
  const auto pages = Print(printout);
  std::string all;
  for (const auto& page : pages) all += page + "\n";
  for (int slot = 0; slot < kMaxTrains; ++slot) {
    ASSERT_TRUE(Has(all, " T" + std::to_string(slot) + " ")) << slot;
  }
  // The last page's footer carries its own number, which equals the page count.
  EXPECT_TRUE(Has(pages.back(), "Page " + std::to_string(pages.size())));
}

TEST(TrainOrderOfTest, EachTrainOnceInRowOrder) {
  // Repeats keep only their first place. The -1 among the rows is skipped rather than ending the
  // list, since 7 still follows it. 2000 is left out, and one -1 is appended.
  EXPECT_EQ(TrainOrderOf({5, 5, 2, -1, 5, 7, 2000}), (std::vector<int16_t>{5, 2, 7, -1}));
  // No rows give only the terminator.
  EXPECT_EQ(TrainOrderOf({}), (std::vector<int16_t>{-1}));
}

}  // namespace
