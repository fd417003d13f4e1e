// Lines of printable ASCII in a fixed-pitch face, put down glyph by glyph
// exactly where QPainter::drawText would put them, without shaping each line
// anew: on a printer, shaping thousands of short texts costs more than
// printing them. The face is shaped once, on the painter's device, and used
// so only when that shaping gives each character its own glyph, of its own
// code, at one advance.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <array>
#include <vector>

class QPainter;
class QPaintDevice;

class GlyphLines {
 public:
  GlyphLines() = default;
  // The font as a painter on the device resolves it (QPainter::setFont(font) there).
  GlyphLines(const QFont& font, const QPaintDevice* device);

  // False when the face does not set printable ASCII so; every line is then left to drawText.
  bool Usable() const { return usable_; }
  // The advance of each character, in the device's units.
  qreal Advance() const { return advance_; }

  // Draws text with its line starting at origin (the left end of its baseline) as drawText does, in the
  // painter's pen; the painter's font must be this font. False, drawing nothing, when the face is not
  // usable, the text holds a character other than printable ASCII, or drawText would draw more than the
  // glyphs (an opaque background, an underlined font).
  bool Draw(QPainter& painter, QPointF origin, const QString& text) const;

  // Lines gathered to be put down in one run: a printer's page description then carries one text object
  // for many lines, not one for each. Each glyph lies where Draw would put it.
  //
  // A PDF page puts each glyph of a run down by its offset from the glyph before (the first from the text
  // object's origin), and Qt writes an offset to nine significant digits, cutting off the rest: a whole
  // part of four digits keeps five decimals, though a 64th of a unit, what glyph positions are kept in, has
  // six. The pieces of one line have always gone into one run, each after the one before. A later line
  // joins the run only where the offsets written up to its first glyph add up to exactly what a run of
  // its own writes for it (so that every glyph of the line lands where it always has, to the last digit
  // written); where the one offset back to the line's start would cut off another digit, a blank space
  // after the line before (a glyph without ink) splits it into two that do not.
  class Run {
   public:
    // Adds the line as Draw would draw it, under the same conditions; false, adding nothing, where Draw
    // would refuse it, or the run holds another face's glyphs, or another line's that it cannot join
    // exactly.
    bool Add(const GlyphLines& lines, const QPainter& painter, QPointF origin, const QString& text);
    // Draws what was gathered in the painter's pen and empties the run.
    void Draw(QPainter& painter);
    bool Empty() const { return used_ == 0; }

   private:
    // Room for n glyphs, those gathered kept.
    void Reserve(size_t n);

    const GlyphLines* lines_ = nullptr;
    // The first used_ hold the run; the room beyond is kept from one run to the next.
    std::vector<quint32> glyphs_;
    std::vector<QPointF> positions_;
    size_t used_ = 0;
    // The last glyph's position in 64ths of a unit, and how far short of it, in millionths of a unit, the
    // offsets written up to it fall.
    qint64 lastX_ = 0, lastY_ = 0;
    qint64 shortX_ = 0, shortY_ = 0;
  };

 private:
  // Whether the painter draws the glyphs alone: no background behind them and no line through them.
  bool GlyphsAlone(const QPainter& painter) const;
  // The text's glyphs and their positions, written from glyphs and positions on (room for the text's length);
  // a space is left out where its glyph draws nothing. Returns the number written, or -1 when the text holds
  // a character other than printable ASCII.
  qsizetype Place(QPointF origin, const QString& text, quint32* glyphs, QPointF* positions) const;

  static constexpr char16_t kFirst = 0x20, kLast = 0x7E;
  bool usable_ = false;
  bool blankSpace_ = false;  // the space's glyph has no outline: a line goes down as well without it
  // Set upright, of regular weight and unstretched, so that the page description takes the glyphs'
  // positions as they are: lines of the face may share a run.
  bool asPlaced_ = false;
  qreal advance_ = 0;
  qint64 advance64_ = 0;  // in 64ths of a unit
  QRawFont raw_;
  std::array<quint32, kLast - kFirst + 1> glyphs_{};
};
