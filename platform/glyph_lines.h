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

  // Pieces of a line gathered to be put down in one run: a printer's page description then carries one text
  // object for the line, not one for each piece. Each glyph lies where Draw would put it. A PDF page puts a
  // run's glyphs down each by its offset from the one before, and a viewer adds the offsets up as it reads
  // them: a later line in the same run would land a hair off where its own run puts it (on screen, in
  // another sub-pixel position), so each line takes a run of its own.
  class Run {
   public:
    // Adds the line as Draw would draw it, under the same conditions; false, adding nothing, where Draw
    // would refuse it, or the run holds another face's glyphs or another line's.
    bool Add(const GlyphLines& lines, const QPainter& painter, QPointF origin, const QString& text);
    // Draws what was gathered in the painter's pen and empties the run.
    void Draw(QPainter& painter);
    bool Empty() const { return used_ == 0; }

   private:
    const GlyphLines* lines_ = nullptr;
    // The first used_ hold the run; the room beyond is kept from one run to the next.
    std::vector<quint32> glyphs_;
    std::vector<QPointF> positions_;
    size_t used_ = 0;
  };

 private:
  // Whether the face is usable and the painter draws the glyphs alone: no background behind them and no line
  // through them.
  bool GlyphsAlone(const QPainter& painter) const;
  // The text's glyphs and their positions, written from glyphs and positions on (room for the text's length);
  // a space is left out where its glyph draws nothing. Returns the number written, or -1 when the text holds
  // a character other than printable ASCII.
  qsizetype Place(QPointF origin, const QString& text, quint32* glyphs, QPointF* positions) const;

  static constexpr char16_t kFirst = 0x20, kLast = 0x7E;
  bool usable_ = false;
  bool blankSpace_ = false;  // the space's glyph has no outline: a line goes down as well without it
  qreal advance_ = 0;
  QRawFont raw_;
  std::array<quint32, kLast - kFirst + 1> glyphs_{};
};
