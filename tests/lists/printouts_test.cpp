// The slow order and block permit reports, printed to PDF files and read
// back: the page's top and foot, the lines per slow order, the page breaks,
// and the printer's refusals.
#include "lists/printouts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>

#include "tests/lists/pdf_printer_fixture.h"
#include "tests/support/pinned_wall_clock.h"

namespace {

// 22:35:05 local time on 7 December 2026.
std::time_t FixedNow() {
  // tm_year counts from 1900 and tm_mon from 0. A tm_isdst of -1 lets mktime decide whether
  // daylight saving applies, so the result reads 22:35:05 on the local clock in either season.
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 7;
  when.tm_hour = 22;
  when.tm_min = 35;
  when.tm_sec = 5;
  when.tm_isdst = -1;
  return std::mktime(&when);
}

// Each test prints through the fixture's PDF printer into text, one string per page. The
// constructor stores the track file path that the report's top line shows, followed by four spaces
// and the pinned date.
class PrintoutTest : public PdfPrinterFixture {
 protected:
  PrintoutTest() { SetFieldText(store().TrackFilePath, kPathChars, "/home/dispatcher/Alder Valley.trk"); }
  // Pinned to FixedNow for the fixture's lifetime, so the printed date is the one the tests search
  // for.
  PinnedWallClock wall_{FixedNow()};

  // Marks a train type slot in use under a name. The slot number matters, because SlowOrder gives
  // type t the speeds 10 + t and 20 + t.
  void TrainType(int slot, const char* name) {
    ::TrainType type = store().GetTrainType(slot);
    type.InUse = 1;
    SetFieldText(type.Name, name);
    store().UpdateTrainType(slot, type);
  }
  // Fills the next free slow order slot and returns that slot. Days is left as stored.
  int SlowOrder(const char* where, bool permanent) {
    const int slot = store().FindFreeSlowData(1);
    SlowData order = store().GetSlowData(slot);
    order.InUse = 1;
    SetFieldText(order.Location, where);
    order.Permanent = permanent ? 1 : 0;
    // 425 and 1080 minutes, which the report shows as 07:05 and 18:00.
    order.StartMinutes = 7 * 60 + 5;
    order.EndMinutes = 18 * 60;
    // Type 0 gets 10 and 20, and type 5 gets 15 and 25, so a speed found on the page tells which
    // type's line it came from.
    for (int type = 0; type < kMaxTrainTypes; ++type) {
      order.SpeedsFirst[type] = static_cast<int16_t>(10 + type);
      order.SpeedsSecond[type] = static_cast<int16_t>(20 + type);
    }
    store().UpdateSlowData(slot, order);
    return slot;
  }
  // Every permit names the same requestor, so counting Track Foreman on a page counts the permits
  // printed there. Its end, 90 minutes, lies before its start, 540.
  int Permit(const std::string& track) {
    const int slot = store().FindFreePermitData(1);
    PermitData permit = store().GetPermitData(slot);
    permit.InUse = 1;
    SetFieldText(permit.TrackName, track);
    permit.StartMinutes = 9 * 60;
    permit.EndMinutes = 1 * 60 + 30;
    permit.Days[1] = permit.Days[3] = 1;
    SetFieldText(permit.Requestor, "Track Foreman");
    SetFieldText(permit.Reason, "Rail grinding");
    store().UpdatePermitData(slot, permit);
    return slot;
  }
  // The lines a report of these fonts has room for on the page.
  int PermitLinesPerPage() {
    // A printout of the empty list {-1} is enough to measure the page, since the count depends on
    // the report's fonts and page, not on its entries.
    TTPrintPermit probe(store(), {-1});
    return LinesPerPage(probe);
  }
};

// The hour has no leading zero and is reduced only after noon: 22 prints as 10 pm, 12 stays 12 pm
// and 0 stays 0 am.
TEST(PrintDateTimeTest, MonthNameDayYearAndATwelveHourClock) {
  struct Case {
    int Hour, Minute, Second;
    const char* Text;
  } cases[] = {{22, 35, 5, "December 7, 2026 10:35:05 pm"},
               {9, 5, 0, "December 7, 2026 9:05:00 am"},
               {12, 0, 59, "December 7, 2026 12:00:59 pm"},
               {0, 15, 0, "December 7, 2026 0:15:00 am"}};
  for (const Case& c : cases) {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_hour = c.Hour;
    when.tm_min = c.Minute;
    when.tm_sec = c.Second;
    EXPECT_EQ(PrintDateTime(when), c.Text);
  }
}

TEST_F(PrintoutTest, SlowOrdersPrintTheTopTheHeadingsALinePerTrainTypeAndTheFooter) {
  TrainType(0, "Passenger");
  TrainType(2, "Freight");
  TrainType(5, "Work Train");
  // The test reads the line with 001 as the permanent order's and the line with 000 as the timed
  // order's, which is made first.
  const int timed = SlowOrder("Block 12", false);
  const int permanent = SlowOrder("Track AA-BB Main", true);
  SlowData noDays = store().GetSlowData(permanent);
  std::fill(std::begin(noDays.Days), std::end(noDays.Days), uint8_t{0});
  store().UpdateSlowData(permanent, noDays);
  SlowData days = store().GetSlowData(timed);
  // Days[0] and Days[6] come out as SuSa on the timed order's line.
  days.Days[0] = days.Days[6] = 1;
  store().UpdateSlowData(timed, days);

  // The list's order, which is not the slot order.
  TTPrintSlow printout(store(), OrderListOf({permanent, timed}, kMaxSlowData));
  const auto pages = Print(printout);
  // Two orders of three lines each fit on one page.
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  EXPECT_NE(page.find("Slow Orders"), std::string::npos);
  EXPECT_NE(page.find("/home/dispatcher/Alder Valley.trk    December 7, 2026 10:35:05 pm"), std::string::npos);
  for (const char* heading : {"No.", "Track/Block/Switch", "Permanent", "From", "To", "Days of Week", "Train Type",
                              "Left", "Right", "Time", "Speed"}) {
    EXPECT_NE(page.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(page.find("Page 1"), std::string::npos);
  // Each order prints one line per type in use, so each type name appears once per order: twice
  // here.
  EXPECT_EQ(Occurrences(page, "Passenger"), 2);
  EXPECT_EQ(Occurrences(page, "Work Train"), 2);
  // Three train types: three lines per order, the first with the order's own fields.
  EXPECT_LT(page.find("001"), page.find("000"));
  const size_t permanentAt = page.find("001");
  const std::string permanentLine = page.substr(permanentAt, page.find('\n', permanentAt) - permanentAt);
  EXPECT_NE(permanentLine.find("Track AA-BB Main"), std::string::npos);
  EXPECT_NE(permanentLine.find("Yes"), std::string::npos);
  EXPECT_EQ(permanentLine.find("07:05"), std::string::npos);  // a permanent order has no times
  EXPECT_NE(permanentLine.find("Passenger"), std::string::npos);
  // 10 is type 0's first speed, on the same line as Passenger.
  EXPECT_NE(permanentLine.find("10"), std::string::npos);
  const size_t timedAt = page.find("000");
  const std::string timedLine = page.substr(timedAt, page.find('\n', timedAt) - timedAt);
  for (const char* text : {"Block 12", "No", "07:05", "18:00", "SuSa", "Passenger"}) {
    EXPECT_NE(timedLine.find(text), std::string::npos) << text;
  }
  // The timed order is printed last, so its Freight and Work Train lines follow its first line.
  const std::string afterTimed = page.substr(timedAt);
  EXPECT_NE(afterTimed.find("Freight"), std::string::npos);
  EXPECT_NE(afterTimed.find("25"), std::string::npos);  // the right speed of type 5
  // The printer recorded no refusal.
  EXPECT_TRUE(errors.empty());
}

TEST_F(PrintoutTest, AnEmptyListPrintsOnePageWithItsTopAndFooter) {
  // No train type in use either: the estimate still comes to one page.
  TTPrintSlow slow(store(), {-1});
  const auto slowPages = Print(slow);
  ASSERT_EQ(slowPages.size(), 1u);
  EXPECT_NE(slowPages[0].find("Track/Block/Switch"), std::string::npos);
  EXPECT_NE(slowPages[0].find("Page 1"), std::string::npos);

  TTPrintPermit permits(store(), {-1});
  const auto permitPages = Print(permits);
  ASSERT_EQ(permitPages.size(), 1u);
  EXPECT_NE(permitPages[0].find("Block Permits"), std::string::npos);
  EXPECT_NE(permitPages[0].find("Requestor"), std::string::npos);
  // No permit line is printed, since Track Foreman comes only from a permit.
  EXPECT_EQ(permitPages[0].find("Track Foreman"), std::string::npos);
}

TEST_F(PrintoutTest, WithoutATrainTypeEachSlowOrderStillTakesALine) {
  std::vector<int32_t> order;
  // No train type is in use in this store, yet each order still gets one numbered line.
  for (const char* where : {"Block 1", "Block 2", "Block 3"}) order.push_back(SlowOrder(where, true));
  TTPrintSlow printout(store(), OrderListOf(order, kMaxSlowData));
  const auto pages = Print(printout);
  ASSERT_EQ(pages.size(), 1u);
  for (const char* line : {"000", "001", "002"}) EXPECT_EQ(Occurrences(pages[0], line), 1) << line;
  EXPECT_LT(pages[0].find("Block 1"), pages[0].find("Block 2"));
  EXPECT_NE(pages[0].find("Block 2"), pages[0].rfind("Block 1"));
}

TEST_F(PrintoutTest, PermitsBreakAfterOneMoreThanTheLinesOfAPage) {
  // Measured from the printout itself, so the cases follow whatever the fonts give.
  const int lines = PermitLinesPerPage();
  ASSERT_GT(lines, 5);
  // All permits must fit in the permit slots.
  ASSERT_LE(lines + 2, kMaxPermitData);
  std::vector<int32_t> all;
  // Four-digit numbers from 1000 keep each track name distinct; the first permit is Track 1000.
  for (int i = 0; i < lines + 2; ++i) all.push_back(Permit("Track " + std::to_string(1000 + i)));

  // Page 1 takes one more permit than the measured lines, and a full list still gets a second
  // page. With 40 lines, 40 permits split 40 and 0, 41 split 41 and 0, and 42 split 41 and 1.
  struct Case {
    int Permits;
    size_t Pages;
    int OnPage1;
  } cases[] = {{lines, 2, lines}, {lines + 1, 2, lines + 1}, {lines + 2, 2, lines + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Permits);
    // Printed in the list's order: the last permit of the list first.
    std::vector<int32_t> order(all.begin(), all.begin() + c.Permits);
    std::reverse(order.begin(), order.end());
    TTPrintPermit printout(store(), OrderListOf(order, kMaxPermitData));
    const auto pages = Print(printout);
    ASSERT_EQ(pages.size(), c.Pages);
    EXPECT_EQ(Occurrences(pages[0], "Track Foreman"), c.OnPage1);
    EXPECT_EQ(Occurrences(pages[1], "Track Foreman"), c.Permits - c.OnPage1);
    EXPECT_NE(pages[1].find("Block Permits"), std::string::npos);
    EXPECT_NE(pages[1].find("Page 2"), std::string::npos);
    // The last permit of the slice is printed above Track 1000 on page 1.
    EXPECT_LT(pages[0].find("Track " + std::to_string(1000 + c.Permits - 1)), pages[0].find("Track 1000"));
    // Only at lines + 2 is the list's last entry, Track 1000, pushed to page 2.
    if (c.Permits == lines + 2) {
      EXPECT_NE(pages[1].find("Track 1000"), std::string::npos);
    }
  }
}

TEST_F(PrintoutTest, ASlowOrderPageHoldsTheLinesDividedByTheTrainTypes) {
  TrainType(0, "Passenger");
  TrainType(1, "Freight");
  TrainType(2, "Local");
  const int perPage = PermitLinesPerPage() / 3;  // the same fonts and page: the same lines
  std::vector<int32_t> all;
  // Permanent orders: each is counted by its Yes and by its one Local line as type 2.
  for (int i = 0; i < 2 * perPage + 1; ++i) all.push_back(SlowOrder(("Block " + std::to_string(i)).c_str(), true));
  // Unlike permits, a slow order page holds exactly lines / 3 orders, yet a full page still adds
  // an empty one. With 40 lines, 13 orders split 13 and 0, 14 split 13 and 1, and 27 split 13, 13
  // and 1.
  struct Case {
    int Orders;
    std::vector<int> PerPage;
  } cases[] = {{perPage, {perPage, 0}}, {perPage + 1, {perPage, 1}}, {2 * perPage + 1, {perPage, perPage, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Orders);
    TTPrintSlow printout(store(), OrderListOf({all.begin(), all.begin() + c.Orders}, kMaxSlowData));
    const auto pages = Print(printout);
    ASSERT_EQ(pages.size(), c.PerPage.size());
    for (size_t page = 0; page < pages.size(); ++page) {
      EXPECT_EQ(Occurrences(pages[page], "Yes"), c.PerPage[page]) << page;
      EXPECT_EQ(Occurrences(pages[page], "Local"), c.PerPage[page]) << page;
      EXPECT_NE(pages[page].find("Page " + std::to_string(page + 1)), std::string::npos);
    }
  }
}

TEST_F(PrintoutTest, ThePrinterRefusesWithoutAPrinterAndWhenTheFileCannotBeWritten) {
  TTPrintSlow printout(store(), {-1});
  // An empty output file name gets the no-default-printer refusal.
  printer.Device().setOutputFileName("");
  EXPECT_FALSE(printer.Print(nullptr, printout));
  // A file in a folder that does not exist cannot be written, and the message names the printout's
  // title.
  printer.Device().setOutputFileName(QString::fromStdString((folder() / "missing" / "report.pdf").string()));
  EXPECT_FALSE(printer.Print(nullptr, printout));
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Print Error: Cannot print without a default printer.",
                                      "Print Error: 'Slow Orders' not printed. Error encountered during print."}));
}

// A job is paced by its own clock: its progress box shows once the job has run half a second, and its events
// are served between pages every 50 ms of that clock, however long a page took on the machine.
TEST_F(PrintoutTest, AJobsProgressBoxShowsByItsOwnClock) {
  // A ten-page printout that records, as each page is drawn, whether any visible progress dialog
  // is among the top-level widgets.
  class Pages : public TPrintout {
   public:
    Pages() : TPrintout("Pages") {}
    // Keeps the painter the printer hands over, so PrintPage can draw on it.
    void SetPrintParams(QPainter& dc, QSize) override { dc_ = &dc; }
    bool HasPage(int page) override { return page <= 10; }
    void PrintPage(int page) override {
      dc_->drawText(10, 10, QString::number(page));
      bool shown = false;
      for (QWidget* widget : QApplication::topLevelWidgets())
        shown = shown || (qobject_cast<QProgressDialog*>(widget) && widget->isVisible());
      BoxShown.push_back(shown);
    }
    std::vector<bool> BoxShown;

   private:
    QPainter* dc_ = nullptr;
  };
  for (const int step : {100, 10}) {
    SCOPED_TRACE(step);
    qint64 now = 0;
    // Each reading advances the clock by step, so the readings run step, 2 step and so on, however
    // much real time passes.
    printer.SetClock([&now, step] { return now += step; });
    Pages pages;
    ASSERT_TRUE(printer.Print(nullptr, pages));
    // Read once before the first page and once after each: past 500 ms after the fifth page at 100 a reading.
    std::vector<bool> expected(10, false);
    // Pages 6 to 10 see the box.
    if (step == 100) std::fill(expected.begin() + 5, expected.end(), true);
    EXPECT_EQ(pages.BoxShown, expected);
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
