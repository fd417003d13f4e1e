// The pages of a printed PDF file as a viewer shows them: rendered by
// poppler's pdftoppm at the given dots an inch, one image a page.
#pragma once

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<QImage> PdfPageImages(const std::string& path, int dpi) {
  std::vector<QImage> pages;
  QTemporaryDir folder;
  if (!folder.isValid()) return pages;
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -png '" + path + "' '" +
                              folder.filePath("page").toStdString() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return pages;
  // Named page-1.png, page-2.png ... (zero-padded to the page count's width), so in order by name.
  const QStringList files = QDir(folder.path()).entryList({"page-*.png"}, QDir::Files, QDir::Name);
  for (const QString& file : files)
    pages.push_back(QImage(folder.filePath(file)).convertToFormat(QImage::Format_RGB32));
  return pages;
}

// The pixels in which two images of one size differ (all of them when the sizes differ).
inline int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}
