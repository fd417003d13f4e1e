#include "platform/bar_fields.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

TextGadget::TextGadget(const QString& name, int widthChars, Qt::Alignment alignment, QWidget* parent)
    : QLabel(parent), widthChars_(widthChars) {
  setObjectName(name);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAlignment(alignment | Qt::AlignVCenter);
  setTextFormat(Qt::PlainText);
  FitWidth();
}

void TextGadget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) FitWidth();
  QLabel::changeEvent(event);
}

void TextGadget::FitWidth() {
  // A field is measured in the font's widest characters (taken as twice the average), so a
  // field holds about twice its count of ordinary text. It may give way to half that on a
  // narrow screen; the long message line never demands more than 80 average characters.
  const int average = QFontMetrics(font()).averageCharWidth();
  const int padding = 2 * frameWidth() + 4;
  const int wide = 2 * average * widthChars_ + padding;
  const int least = std::min(average * (widthChars_ + 1), average * 80) + padding;
  setMinimumWidth(least);
  setMaximumWidth(wide);
}

int MessageBarPointSize(int screenWidth) { return screenWidth < 801 ? 8 : 10; }

PathGadget::PathGadget(const QString& name, int widthChars, QWidget* parent)
    : TextGadget(name, widthChars, Qt::AlignHCenter, parent), least_(minimumWidth()) {}

void PathGadget::SetPath(const QString& path) {
  path_ = path;
  setToolTip(path);
  FitName();
  Elide();
}

void PathGadget::changeEvent(QEvent* event) {
  TextGadget::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  least_ = minimumWidth();
  FitName();
  Elide();
}

// On a narrow screen the field gives way, but never below what the file's own name needs (up to its widest).
void PathGadget::FitName() {
  const qsizetype cut = std::max(path_.lastIndexOf(u'/'), path_.lastIndexOf(u'\\')) + 1;
  const int name = fontMetrics().horizontalAdvance(QString(QChar(0x2026)) + path_.mid(cut));
  setMinimumWidth(std::min(maximumWidth(), std::max(least_, name + 2 * frameWidth() + 2 * margin() + 8)));
}

void PathGadget::resizeEvent(QResizeEvent* event) {
  TextGadget::resizeEvent(event);
  Elide();
}

void PathGadget::Elide() {
  // Before it is laid out the field has at least its least width.
  const int room = std::max(contentsRect().width(), minimumWidth() - 2 * frameWidth()) - 2 * margin() - 4;
  setText(ElidedPath(fontMetrics(), path_, std::max(0, room)));
}

QString ElidedPath(const QFontMetrics& metrics, const QString& path, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
  const QString name = path.mid(cut);
  const QString ellipsis(QChar(0x2026));
  const int nameWidth = metrics.horizontalAdvance(name);
  if (cut > 0 && nameWidth + metrics.horizontalAdvance(ellipsis) <= width) {
    const QString folders = metrics.elidedText(path.left(cut), Qt::ElideMiddle, width - nameWidth);
    return (folders.isEmpty() ? ellipsis : folders) + name;
  }
  return metrics.elidedText(name, Qt::ElideMiddle, width);
}
