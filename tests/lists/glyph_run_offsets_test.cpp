// Lines of text gathered into one glyph run on a PDF page land on exactly the
// positions a run of each line's own gives them: the page's content is read
// back and every glyph's position added up from the offsets as written, to
// the last digit.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/glyph_lines.h"
#include "tests/shell/gui_app.h"

namespace {

// A glyph as a page shows it: its glyph in the page's font and where the offsets before it put it, in
// billionths of a unit.
struct Placed {
  int Glyph;
  int64_t X, Y;
  bool operator==(const Placed&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "glyph " << placed.Glyph << " at (" << placed.X << ", " << placed.Y << ") billionths";
  }
};

// A number as written in a page description, in billionths.
int64_t Billionths(const QByteArray& number) {
  const bool negative = number.startsWith('-');
  const QByteArray digits = negative ? number.mid(1) : number;
  const qsizetype point = digits.indexOf('.');
  int64_t value = (point < 0 ? digits : digits.left(point)).toLongLong() * 1000000000;
  if (point >= 0) value += digits.mid(point + 1).leftJustified(9, '0').left(9).toLongLong();
  return negative ? -value : value;
}

struct Page {
  std::vector<Placed> Glyphs;
  int TextObjects = 0;
};

// The glyphs of the file's pages, in the order drawn: each text object starts at the origin, and each glyph
// is put down by its offset from the one before ("<dx> <dy> Td <glyph> Tj").
Page ReadBack(const QString& path) {
  Page page;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return page;
  const QByteArray pdf = file.readAll();
  for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
    const qsizetype start = at + 7, end = pdf.indexOf("endstream", start);
    if (end < 0) break;
    if (pdf.at(start) != '\x78') continue;  // not deflated: no page
    // The stream is deflated; qUncompress takes it after the length it expects (a guess, grown as needed).
    QByteArray packed(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(64 * (end - start)), packed.data());
    packed += pdf.mid(start, end - start);
    const QByteArray content = qUncompress(packed);
    if (!content.contains("BT\n")) continue;
    int64_t x = 0, y = 0;
    for (const QByteArray& line : content.split('\n')) {
      if (line == "BT") {
        x = y = 0;
        ++page.TextObjects;
      }
      const QList<QByteArray> words = line.split(' ');
      if (words.size() == 5 && words[2] == "Td" && words[4] == "Tj") {
        x += Billionths(words[0]);
        y += Billionths(words[1]);
        page.Glyphs.push_back({words[3].mid(1, words[3].size() - 2).toInt(nullptr, 16), x, y});
      }
    }
  }
  return page;
}

// A line of pieces: each piece's text and where it starts.
struct Piece {
  qreal X, Y;
  QString Text;
};

TEST(GlyphRunOffsets, LinesGatheredInOneRunLandWhereEachLineAloneWould) {
  EnsureQApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  ASSERT_EQ(device.resolution(), 1200);
  QFont font = FaceFont("Courier New");
  font.setPixelSize(150);  // nine points: an advance of an odd number of 64ths of a unit
  const GlyphLines lines(font, &device);
  ASSERT_TRUE(lines.Usable());
  ASSERT_EQ(qRound(lines.Advance() * 64) % 2, 1);

  // Lines down the page on baselines a 64th off the whole unit, so that a line's start loses its last digit
  // in a run of its own from a thousand units down and two from ten thousand; starts at a whole unit, at
  // 64ths, and over a thousand units in (losing a digit too); gaps within a line of over a thousand units
  // (losing one each), and ends at either last digit. The first line sets every character used.
  const QString all = "0123456789:-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::vector<std::vector<Piece>> page;
  for (int line = 0; line < 68; ++line) {
    const qreal y = 300 + 59 / 64.0 + line * 174;
    std::vector<Piece> pieces;
    const qreal start = line % 4 == 0 ? 0 : line % 4 == 1 ? 450 : line % 4 == 2 ? 7 / 64.0 : 1234 + 1 / 64.0;
    pieces.push_back({start, y, line == 0 ? all : QString("T%1").arg(line * 7)});
    if (line % 3 != 0) pieces.push_back({start + 1349 + 35 / 64.0, y, "Through"});
    if (line % 5 != 1) pieces.push_back({start + 3000 + 17 / 64.0, y, "12:34-056"});
    pieces.push_back({6000 + 3 / 64.0 * (line % 2), y, QString(line % 6 + 1, QChar('W'))});
    page.push_back(pieces);
  }
  ASSERT_GT(page.back().front().Y, 10000);

  // Each line in a run of its own, as lines always went down; then all of them gathered, a line joining the
  // run where it can.
  const QString alone = folder.filePath("alone.pdf"), gathered = folder.filePath("gathered.pdf");
  for (const QString& file : {alone, gathered}) {
    device.setOutputFileName(file);
    QPainter dc(&device);
    dc.setFont(font);
    dc.setPen(Qt::black);
    GlyphLines::Run run;
    for (const auto& pieces : page) {
      if (file == alone) run.Draw(dc);
      for (const Piece& piece : pieces) {
        if (run.Add(lines, dc, QPointF(piece.X, piece.Y), piece.Text)) continue;
        run.Draw(dc);
        ASSERT_TRUE(run.Add(lines, dc, QPointF(piece.X, piece.Y), piece.Text));
      }
    }
    run.Draw(dc);
  }

  const Page expected = ReadBack(alone), printed = ReadBack(gathered);
  ASSERT_EQ(expected.TextObjects, static_cast<int>(page.size()));
  // The fixture is of use only where a line's start as written loses digits.
  int cut = 0;
  for (const Placed& glyph : expected.Glyphs) cut += glyph.X % 15625000 != 0 || glyph.Y % 15625000 != 0;
  EXPECT_GT(cut, 500);
  // The glyphs set by the first line; any other is a blank space on the way between two lines.
  QSet<int> used;
  for (const Placed& glyph : expected.Glyphs) used.insert(glyph.Glyph);
  std::vector<Placed> inked;
  int blanks = 0;
  for (const Placed& glyph : printed.Glyphs) {
    if (used.contains(glyph.Glyph))
      inked.push_back(glyph);
    else
      ++blanks;
  }
  EXPECT_GT(blanks, 0);
  EXPECT_LT(printed.TextObjects, 5) << "lines that could join the run went down in runs of their own";
  ASSERT_EQ(inked.size(), expected.Glyphs.size());
  for (size_t i = 0; i < inked.size(); ++i) {
    SCOPED_TRACE("glyph " + std::to_string(i));
    ASSERT_EQ(inked[i], expected.Glyphs[i]);
  }
}

}  // namespace
