#include "platform/glyph_lines.h"

#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A position in 64ths of a unit, as the painter hands it to the page description.
qint64 Sixtyfourths(qreal v) { return qRound64(v * 64); }

// What Qt's PDF writer cuts off an offset of n 64ths of a unit, in millionths of a unit (signed as the
// offset): it writes nine significant digits and drops the rest. Below a thousand units that keeps the six
// decimals a 64th needs (1/64 = 0.015625); a whole part of four digits keeps five, of five digits four.
qint64 CutOff(qint64 n) {
  const qint64 size = n < 0 ? -n : n;
  if (size < 1000 * 64) return 0;
  const qint64 whole = size / 64;
  qint64 unit = 10;  // a millionth times ten for each decimal dropped
  for (qint64 digits = whole / 10000; digits > 0; digits /= 10) unit *= 10;
  const qint64 cut = size % 64 * 15625 % unit;
  return n < 0 ? -cut : cut;
}

// A stop on the way from a to b (in 64ths, along one axis) where the offsets a to it and it to b cut off
// cut together; after a by an advance where that will do, where a blank space would follow a line.
std::optional<qint64> Between(qint64 a, qint64 b, qint64 cut, qint64 advance) {
  const auto cuts = [&](qint64 v) { return CutOff(v - a) + CutOff(b - v) == cut; };
  for (const qint64 v : {a + advance, a, b - advance})
    if (cuts(v)) return v;
  // Offsets of more whole digits, or of another last digit, on either side.
  constexpr qint64 kThousand = 1000 * 64, kTenThousand = 10000 * 64;
  const qint64 middle = a + (b - a) / 2;
  for (const qint64 near :
       {middle, a + kThousand, a - kThousand, b + kThousand, b - kThousand, a + kTenThousand, b + kTenThousand})
    for (qint64 v = near; v < near + 4; ++v)
      if (cuts(v)) return v;
  return std::nullopt;
}

}  // namespace

GlyphLines::GlyphLines(const QFont& font, const QPaintDevice* device) {
  QString all;
  for (char16_t c = kFirst; c <= kLast; ++c) all += QChar(c);
  const QFont deviceFont(font, device);
  raw_ = QRawFont::fromFont(deviceFont);
  if (!raw_.isValid()) return;
  const QList<quint32> glyphs = raw_.glyphIndexesForString(all);
  // The line shaped as drawText shapes it on this device.
  QTextLayout layout(all, deviceFont, device);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> shaped = layout.glyphRuns();
  if (glyphs.size() != all.size() || shaped.size() != 1 || !(shaped.front().rawFont() == raw_) ||
      shaped.front().glyphIndexes() != glyphs)
    return;
  const QList<QPointF> positions = shaped.front().positions();
  if (positions.size() != all.size()) return;
  advance_ = positions[1].x() - positions[0].x();
  for (qsizetype i = 0; i < positions.size(); ++i)
    if (positions[i] != QPointF(positions[0].x() + i * advance_, positions[0].y())) return;
  std::copy(glyphs.begin(), glyphs.end(), glyphs_.begin());
  blankSpace_ = raw_.pathForGlyph(glyphs_[0]).isEmpty();
  advance64_ = Sixtyfourths(advance_);
  asPlaced_ = deviceFont.weight() <= QFont::Normal && deviceFont.style() == QFont::StyleNormal &&
              (deviceFont.stretch() == QFont::AnyStretch || deviceFont.stretch() == QFont::Unstretched) &&
              advance64_ == advance_ * 64;
  usable_ = advance_ > 0;
}

bool GlyphLines::GlyphsAlone(const QPainter& painter) const {
  // drawText fills an opaque background behind the line and draws a font's lines through it; a run does not.
  const QFont& font = painter.font();
  return usable_ && painter.backgroundMode() != Qt::OpaqueMode && !font.underline() && !font.overline() &&
         !font.strikeOut();
}

qsizetype GlyphLines::Place(QPointF origin, const QString& text, quint32* glyphs, QPointF* positions) const {
  // drawText cuts the line's start to 64ths of a device unit, toward zero, and adds whole advances to it.
  const auto sixtyFourths = [](qreal v) { return std::trunc(v * 64) / 64; };
  const QPointF start(sixtyFourths(origin.x()), sixtyFourths(origin.y()));
  const char16_t* const chars = reinterpret_cast<const char16_t*>(text.constData());
  qsizetype placed = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const unsigned code = unsigned{chars[i]} - kFirst;
    if (code > unsigned{kLast - kFirst}) return -1;
    if (blankSpace_ && code == 0) continue;
    glyphs[placed] = glyphs_[code];
    positions[placed++] = QPointF(start.x() + i * advance_, start.y());
  }
  return placed;
}

bool GlyphLines::Draw(QPainter& painter, QPointF origin, const QString& text) const {
  if (!GlyphsAlone(painter)) return false;
  QVarLengthArray<quint32, 128> glyphs(text.size());
  QVarLengthArray<QPointF, 128> positions(text.size());
  const qsizetype placed = Place(origin, text, glyphs.data(), positions.data());
  if (placed < 0) return false;
  if (placed == 0) return true;
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(placed));
  painter.drawGlyphRun(QPointF(), run);
  return true;
}

void GlyphLines::Run::Reserve(size_t n) {
  if (n <= glyphs_.size()) return;
  const size_t room = std::max(n, 2 * glyphs_.size());
  glyphs_.resize(room);
  positions_.resize(room);
}

bool GlyphLines::Run::Add(const GlyphLines& lines, const QPainter& painter, QPointF origin, const QString& text) {
  if ((used_ > 0 && lines_ != &lines) || !lines.GlyphsAlone(painter)) return false;
  const size_t at = used_;
  Reserve(at + static_cast<size_t>(text.size()) + 1);  // and a blank space before the line
  const qsizetype placed = lines.Place(origin, text, glyphs_.data() + at, positions_.data() + at);
  if (placed < 0) return false;
  if (placed == 0) {
    lines_ = &lines;
    return true;
  }
  const qint64 x = Sixtyfourths(positions_[at].x()), y = Sixtyfourths(positions_[at].y());
  // How far short the offsets written up to the piece's first glyph fall.
  qint64 shortX = 0, shortY = 0;
  if (at > 0 && y == lastY_) {
    // The next piece of the line, put down from the one before, as always.
    shortX = shortX_ + CutOff(x - lastX_);
    shortY = shortY_;
  } else {
    // From the text object's origin, as at a run's start.
    shortX = CutOff(x);
    shortY = CutOff(y);
  }
  if (at > 0 && y != lastY_) {
    // Another line: it joins where the offsets written to its first glyph fall exactly as short of it as
    // a run of its own falls.
    if (!lines.asPlaced_) return false;
    const qint64 cutX = shortX - shortX_, cutY = shortY - shortY_;  // what the offsets there must cut off
    if (CutOff(x - lastX_) != cutX || CutOff(y - lastY_) != cutY) {
      // Two offsets, to a blank space on the way and on from it, that cut off as much.
      const std::optional<qint64> blankX = Between(lastX_, x, cutX, lines.advance64_),
                                  blankY = Between(lastY_, y, cutY, 0);
      if (!lines.blankSpace_ || !blankX || !blankY) return false;
      const auto from = glyphs_.begin() + static_cast<std::ptrdiff_t>(at);
      std::move_backward(from, from + placed, from + placed + 1);
      const auto fromPosition = positions_.begin() + static_cast<std::ptrdiff_t>(at);
      std::move_backward(fromPosition, fromPosition + placed, fromPosition + placed + 1);
      glyphs_[at] = lines.glyphs_[0];
      positions_[at] = QPointF(static_cast<qreal>(*blankX) / 64, static_cast<qreal>(*blankY) / 64);
      used_ = at + 1;
    }
  }
  const size_t first = used_, end = used_ + static_cast<size_t>(placed);
  // The piece's own offsets: whole advances, cut only across a gap of a thousand units.
  const qint64 lastX = Sixtyfourths(positions_[end - 1].x());
  if (lastX - x >= 1000 * 64) {
    for (size_t i = first + 1; i < end; ++i)
      shortX += CutOff(Sixtyfourths(positions_[i].x()) - Sixtyfourths(positions_[i - 1].x()));
  }
  lines_ = &lines;
  used_ = end;
  lastX_ = lastX;
  lastY_ = y;
  shortX_ = shortX;
  shortY_ = shortY;
  return true;
}

void GlyphLines::Run::Draw(QPainter& painter) {
  if (used_ > 0) {
    QGlyphRun run;
    run.setRawFont(lines_->raw_);
    run.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(used_));
    painter.drawGlyphRun(QPointF(), run);
  }
  lines_ = nullptr;
  used_ = 0;
}
