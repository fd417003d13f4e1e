/*
 * Draws lines of printable ASCII as glyph runs placed where drawText would place them. The
 * constructor shapes every character once, on the device. It keeps the face only when shaping
 * gives each character one glyph of the face's own mapping, all at one exact advance. Place turns
 * a line into glyph indexes and absolute positions from that table. Draw puts one line down at
 * once, while Run gathers pieces of one baseline into reused buffers until its Draw, which empties
 * it. Both refuse whenever GlyphsAlone does.
 */
#include "platform/glyph_lines.h"

#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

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
  // Refuses if shaping split or merged characters, fell back to another font, or substituted
  // glyphs for the cmap's.
  if (glyphs.size() != all.size() || shaped.size() != 1 || !(shaped.front().rawFont() == raw_) ||
      shaped.front().glyphIndexes() != glyphs)
    return;
  const QList<QPointF> positions = shaped.front().positions();
  if (positions.size() != all.size()) return;
  // The string holds 95 characters, so positions[1] exists.
  advance_ = positions[1].x() - positions[0].x();
  for (qsizetype i = 0; i < positions.size(); ++i)
    if (positions[i] != QPointF(positions[0].x() + i * advance_, positions[0].y())) return;
  // Sizes match here (checked above), so this fills glyphs_ exactly.
  std::copy(glyphs.begin(), glyphs.end(), glyphs_.begin());
  blankSpace_ = raw_.pathForGlyph(glyphs_[0]).isEmpty();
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
    // Unsigned wrap: a character below kFirst becomes huge, so one comparison rejects both ends.
    const unsigned code = unsigned{chars[i]} - kFirst;
    if (code > unsigned{kLast - kFirst}) return -1;
    if (blankSpace_ && code == 0) continue;
    glyphs[placed] = glyphs_[code];
    // Uses i, not placed, so a skipped space still takes its advance.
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
  // A line of blank spaces only has nothing to draw, but still counts as drawn.
  if (placed == 0) return true;
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(placed));
  // Positions are absolute device coordinates, so the run is drawn at the origin.
  painter.drawGlyphRun(QPointF(), run);
  return true;
}

bool GlyphLines::Run::Add(const GlyphLines& lines, const QPainter& painter, QPointF origin, const QString& text) {
  if ((used_ > 0 && lines_ != &lines) || !lines.GlyphsAlone(painter)) return false;
  // Compares the baseline cut as Place cuts it.
  if (used_ > 0 && positions_[used_ - 1].y() != std::trunc(origin.y() * 64) / 64) return false;
  if (glyphs_.size() < used_ + static_cast<size_t>(text.size())) {
    const size_t room = std::max(used_ + static_cast<size_t>(text.size()), 2 * glyphs_.size());
    glyphs_.resize(room);
    positions_.resize(room);
  }
  const qsizetype placed = lines.Place(origin, text, glyphs_.data() + used_, positions_.data() + used_);
  // A failed Place may have written past used_, but used_ is unchanged, so the run is too.
  if (placed < 0) return false;
  lines_ = &lines;
  used_ += static_cast<size_t>(placed);
  return true;
}

void GlyphLines::Run::Draw(QPainter& painter) {
  if (used_ > 0) {
    QGlyphRun run;
    run.setRawFont(lines_->raw_);
    run.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(used_));
    painter.drawGlyphRun(QPointF(), run);
  }
  // Resetting lines_ lets the next Add take another face.
  lines_ = nullptr;
  used_ = 0;
}
