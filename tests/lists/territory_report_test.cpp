// The territory data and alert list reports printed to PDF files and read
// back: the labelled fields and their line bands, the comments file over as
// many pages as it takes, and alert pages of one line over the page's lines.
#include "lists/territory_report.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "store/fixed_text.h"
#include "tests/lists/pdf_printer_fixture.h"
#include "tests/support/huge_files.h"

namespace {

bool Has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

class TerritoryReportTest : public PdfPrinterFixture {
 protected:
  // The comments file is named as a territory names it, beside the track file: the name fits its field
  // however long the test's folder.
  TerritoryData Territory(const std::string& comments) {
    SetFieldText(store().TrackFilePath, Path("alder.trk"));
    TerritoryData data = store().GetTerritoryData();
    SetFieldText(data.Name, "Alder Valley");
    SetFieldText(data.Address, "12 Depot Road\nAlder\nNorth Province");
    SetFieldText(data.CopyrightNotice, "");
    SetFieldText(data.CommentsFile, comments);
    data.PublicDomain = 1;
    return data;
  }
  std::string Path(const std::string& name) const { return (folder() / name).string(); }
  // The lines of a page, trimmed.
  static std::vector<std::string> LinesOf(const std::string& page) {
    std::vector<std::string> lines;
    std::stringstream in(page);
    for (std::string line; std::getline(in, line);) {
      const size_t first = line.find_first_not_of(' ');
      lines.push_back(first == std::string::npos ? "" : line.substr(first));
    }
    return lines;
  }
  static size_t LineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) return i;
    }
    return std::string::npos;
  }
};

TEST_F(TerritoryReportTest, FieldsTakeTheirBandsAndTheCommentsRunOverFurtherPages) {
  std::ofstream(Path("comments.txt")) << [] {
    std::string text;
    for (int i = 1; i <= 150; ++i) text += "Comment line " + std::to_string(1000 + i) + "\n";
    return text;
  }();
  TTPrintTerritory printout(store(), Territory("comments.txt"));
  const auto pages = Print(printout);
  ASSERT_GE(pages.size(), 3u);
  const auto first = LinesOf(pages[0]);
  EXPECT_EQ(first[0], "Territory Data");
  const size_t address = LineStarting(first, "Address:");
  ASSERT_NE(address, std::string::npos);
  EXPECT_TRUE(Has(first[address], "12 Depot Road"));
  EXPECT_EQ(first[address + 1], "Alder");
  EXPECT_EQ(first[address + 2], "North Province");
  EXPECT_EQ(first[address + 3], "");
  EXPECT_EQ(LineStarting(first, "Copyrighted:"), address + 4);
  EXPECT_TRUE(Has(first[address + 4], "No"));
  // An empty notice: its label's line and one empty line.
  const size_t notice = LineStarting(first, "Notice:");
  EXPECT_EQ(first[notice + 1], "");
  EXPECT_EQ(LineStarting(first, "Comments File:"), notice + 2);

  std::string all;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(LinesOf(pages[i])[0], "Territory Data") << i;
    if (i > 0) {
      EXPECT_FALSE(Has(pages[i], "Name:")) << i;
    }
    all += pages[i];
  }
  for (int i = 1; i <= 150; ++i) EXPECT_EQ(Occurrences(all, "Comment line " + std::to_string(1000 + i)), 1) << i;
  EXPECT_TRUE(Has(pages.back(), "Comment line 1150"));
}

// How a line of the comments is broken, beyond what the printed page shows: the blanks at a break are on
// neither line, an indented line keeps its indentation, a Windows line end and trailing blanks make no line of
// their own, and each line of the file starts a line of the report, however long the one before it.
TEST_F(TerritoryReportTest, CommentLinesBreakAtBlanksAndKeepTheFilesLines) {
  const std::string word(40, 'w');
  std::string longLine = "A";
  while (longLine.size() < 400) longLine += "   " + word;
  std::ofstream(Path("comments.txt")) << "Heading  \r\n" << longLine << "\n  - an item\r\n" << longLine << "\nLast\n";
  TTPrintTerritory printout(store(), Territory("comments.txt"));
  Print(printout);
  const QStringList lines = printout.CommentLines();
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines[0], "Heading");
  const qsizetype item = lines.indexOf("  - an item");
  ASSERT_GT(item, 2);
  EXPECT_EQ(lines.back(), "Last");
  const QString words = QString::fromStdString(word);
  for (const qsizetype first : {qsizetype{1}, item + 1}) {
    EXPECT_TRUE(lines[first].startsWith("A   " + words)) << lines[first].toStdString();
    for (qsizetype i = first + 1; i < lines.size() - 1 && i != item; ++i) {
      EXPECT_TRUE(lines[i].startsWith(words)) << i << ": " << lines[i].toStdString();
      EXPECT_FALSE(lines[i].endsWith(' ')) << i;
    }
  }
}

// A comments file in UTF-8, with or without the byte order mark an editor may put first, or in the record
// code page as a Windows editor saves it (the euro sign, typographic quotes and dashes in 0x80-0x9F, which
// Latin-1 reads as control characters): its characters are printed, the mark is not.
TEST_F(TerritoryReportTest, CommentsAreReadInTheFilesEncoding) {
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {{"UTF-8 with a byte order mark",
                "\xEF\xBB\xBF"
                "Caf\xC3\xA9 line\nLast\n"},
               {"UTF-8", "Caf\xC3\xA9 line\nLast\n"},
               {"Windows-1252", "Caf\xE9 line\nLast\n"},
               {"Windows-1252 with its own characters",
                "Caf\xE9 line \x80"
                "5 \x93quoted\x94 \x96 \x97\x85\nLast\n"}};
  for (const auto& c : cases) {
    std::ofstream(Path("comments.txt"), std::ios::binary | std::ios::trunc) << c.Bytes;
    TTPrintTerritory printout(store(), Territory("comments.txt"));
    Print(printout);
    const QString first =
        QString::fromUtf8("Caf\xC3\xA9 line") +
        (c.Bytes.find('\x80') != std::string::npos ? QString::fromUtf8(" \xE2\x82\xAC"
                                                                       "5 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 "
                                                                       "\xE2\x80\x94\xE2\x80\xA6")
                                                   : QString());
    EXPECT_EQ(printout.CommentLines(), (QStringList{first, "Last"})) << c.Name;
  }
}

TEST_F(TerritoryReportTest, ACommentsFileThatCannotBeReadLeavesTheFields) {
  TTPrintTerritory printout(store(), Territory("missing.txt"));
  const auto pages = Print(printout);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Has(pages[0], "Alder Valley"));
  EXPECT_TRUE(printout.CommentLines().isEmpty());
  EXPECT_TRUE(errors.empty());
}

// A comments file longer than a track file can carry (here 40 GB, sparse) is no territory's comments: it is
// refused from its size, unread, and the fields print alone.
TEST_F(TerritoryReportTest, ACommentsFileLongerThanATrackFileCarriesLeavesTheFields) {
  ASSERT_TRUE(huge_files::MakeSparse(Path("huge.txt"), huge_files::kFortyGB, "Comment line 1\n"));
  TTPrintTerritory printout(store(), Territory("huge.txt"));
  const auto pages = Print(printout);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Has(pages[0], "Alder Valley"));
  EXPECT_FALSE(Has(pages[0], "Comment line 1"));
  EXPECT_TRUE(printout.CommentLines().isEmpty());
}

TEST_F(TerritoryReportTest, AnAlertPageHoldsOneLineOverThePagesLinesAndTheRestFollows) {
  printer.Device().setPageSize(QPageSize(QSizeF(150, 120), QPageSize::Millimeter));
  for (int i = 0; i < kAlertLines; ++i) {
    auto& line = store().Run.AlertLines[static_cast<size_t>(i)];
    std::snprintf(line.data(), line.size(), "ALERT %04d  08:00 text", i + 1);
  }
  store().Run.AlertLinesUsed = kAlertLines;
  TTPrintAlerts probe(store());
  const int lines = LinesPerPage(probe);
  ASSERT_LT(lines + 1, kAlertLines) << "the page must be short for this test";

  TTPrintAlerts printout(store());
  const auto pages = Print(printout);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_TRUE(Has(pages[0], "Alert List"));
  EXPECT_EQ(Occurrences(pages[0], "ALERT "), lines + 1);
  EXPECT_TRUE(Has(pages[0], "ALERT 0001"));
  std::string all;
  for (const auto& page : pages) all += page;
  EXPECT_EQ(Occurrences(all, "ALERT "), kAlertLines);
  EXPECT_LT(all.find("ALERT 0049"), all.find("ALERT 0050"));
  EXPECT_TRUE(Has(pages[1], "Page 2"));
}

// The words of a text, each found after the one before in the page.
bool WordsInOrder(const std::string& page, const std::string& text) {
  std::istringstream words(text);
  size_t at = 0;
  for (std::string word; words >> word; at += word.size()) {
    at = page.find(word, at);
    if (at == std::string::npos) return false;
  }
  return true;
}

// A text longer than the page, wherever a printout draws one, goes on on the lines below, broken at a blank,
// and keeps every word; the rest of the page follows below it.
TEST_F(TerritoryReportTest, ATextLongerThanThePageGoesOnOnTheNextLineWithEveryWord) {
  const std::string alert =
      "ALERT 0003  05:15 Train - \"301\" is stopped due to hot box alarm.  Crew will finish checking train by 05:45";
  const std::string address =
      "Unit 4 The Old Goods Shed behind the down platform of Alder Valley station beside the coal drops";
  const std::string folder = "/srv/dispatching desk/territories of the Alder Valley and the North Province/";
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TTabularPrintout>()> Make;
    std::string Long;   // the text longer than the page
    std::string After;  // a text the page prints below it
  };
  const std::vector<Case> cases = {
      {"alert line",
       [&] {
         auto set = [&](int i, const std::string& text) {
           std::snprintf(store().Run.AlertLines[static_cast<size_t>(i)].data(), kAlertLineChars, "%s", text.c_str());
         };
         set(0, alert);
         set(1, "ALERT 0004  05:20 short line");
         store().Run.AlertLinesUsed = 2;
         return std::make_unique<TTPrintAlerts>(store());
       },
       alert, "ALERT 0004"},
      {"address",
       [&] {
         TerritoryData data = Territory("");
         SetFieldText(data.Address, address + "\nAlder");
         return std::make_unique<TTPrintTerritory>(store(), data);
       },
       address, "Copyrighted:"},
      {"header line",
       [&] {
         SetFieldText(store().TrackFilePath, folder + "alder.trk");
         store().Run.AlertLines[0] = {};
         std::snprintf(store().Run.AlertLines[0].data(), kAlertLineChars, "ALERT 0001  05:00 one");
         store().Run.AlertLinesUsed = 1;
         return std::make_unique<TTPrintAlerts>(store());
       },
       folder + "alder.trk", "ALERT 0001"},
  };
  printer.Device().setPageSize(QPageSize(QSizeF(150, 120), QPageSize::Millimeter));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TTabularPrintout> printout = c.Make();
    const auto pages = Print(*printout);
    ASSERT_FALSE(pages.empty());
    const std::string& page = pages[0];
    EXPECT_TRUE(WordsInOrder(page, c.Long)) << page;
    // Not on one line: the page is narrower than the text.
    const std::string last = c.Long.substr(c.Long.rfind(' ') + 1);
    const std::string first = c.Long.substr(0, c.Long.find(' '));
    const size_t start = page.find(first);
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(page.find('\n', start), std::string::npos);
    EXPECT_LT(page.find('\n', start), page.find(last, start)) << page;
    EXPECT_LT(page.find(last, start), page.find(c.After, start)) << page;
  }
}

}  // namespace
