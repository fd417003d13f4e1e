// Text fields of the control bar and the message bars: recessed, a fixed
// width in characters of the bar's font, left-aligned or centred.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

class TextGadget : public QLabel {
 public:
  TextGadget(const QString& name, int widthChars, Qt::Alignment alignment, QWidget* parent = nullptr);
  int WidthChars() const { return widthChars_; }
  QSize sizeHint() const override { return QSize(maximumWidth(), QLabel::sizeHint().height()); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FitWidth();
  int widthChars_;
};

// A path, elided to the field's width so that the file's own name stays whole: the folders are cut first, in
// their middle, and the whole path shows on hover.
class PathGadget : public TextGadget {
 public:
  PathGadget(const QString& name, int widthChars, QWidget* parent = nullptr);
  void SetPath(const QString& path);
  const QString& Path() const { return path_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FitName();
  void Elide();
  QString path_;
  int least_ = 0;
};

// A path cut to `width` pixels of `metrics`: whole when it fits; else its folders elided in their middle before
// the file's name (from the last '/' or '\\'); a name wider than the whole field is elided in its middle.
QString ElidedPath(const QFontMetrics& metrics, const QString& path, int width);

// The point size of the message bars' font for a screen so many pixels wide.
int MessageBarPointSize(int screenWidth);
