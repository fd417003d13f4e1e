// Lines of text gathered into glyph runs on a PDF page, as the printed tables
// gather them, go down each in a text object of its own: the page's content is
// read back and every glyph's position added up from the offsets as written.
//
// A viewer reads each offset written into a binary number of its own making
// (poppler, for one, adds up a decimal's digits times tenths) and adds them up:
// a line put down from the line before lands on another number than the one it
// reads for a line's start from the text object's origin, however exactly the
// decimals add up. Glyphs at whole device units then fall into another
// sub-pixel position on the screen; so a new line starts a new run.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QPrinter>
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

TEST(GlyphRunOffsets, EachLineOfAPageGoesDownFromTheTextObjectsOrigin) {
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

  // Lines down the page in pieces, some of them over a thousand units apart (an offset that loses a digit),
  // starting at a whole unit, at 64ths and over a thousand units in.
  std::vector<std::vector<Piece>> page;
  for (int line = 0; line < 40; ++line) {
    const qreal y = 300 + 59 / 64.0 + line * 174;
    const qreal start = line % 3 == 0 ? 0 : line % 3 == 1 ? 7 / 64.0 : 1234 + 1 / 64.0;
    page.push_back({{start, y, QString("T%1").arg(line * 7)},
                    {start + 1349 + 35 / 64.0, y, "Through"},
                    {6000 + 3 / 64.0 * (line % 2), y, QString(line % 6 + 1, QChar('W'))}});
  }

  // Gathered as the printed tables gather them, and each line drawn alone.
  const QString gathered = folder.filePath("gathered.pdf"), alone = folder.filePath("alone.pdf");
  for (const QString& file : {gathered, alone}) {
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

  const Page printed = ReadBack(gathered), expected = ReadBack(alone);
  EXPECT_EQ(printed.TextObjects, static_cast<int>(page.size()));
  ASSERT_EQ(printed.Glyphs.size(), expected.Glyphs.size());
  ASSERT_GT(printed.Glyphs.size(), 400u);
  for (size_t i = 0; i < printed.Glyphs.size(); ++i) {
    SCOPED_TRACE("glyph " + std::to_string(i));
    ASSERT_EQ(printed.Glyphs[i], expected.Glyphs[i]);
  }
}

}  // namespace
