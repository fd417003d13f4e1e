// Prints the help pages into the manual, a PDF file: a title page, the contents with the page each topic starts
// on, then every page of the contents in order, each on a new sheet, with page numbers at the foot.
//
//   make_manual <project folder> <manual.pdf>
// The project folder holds the pages, their contents.txt, style.css and images/ as make_help_project leaves
// them. Runs without a display (the offscreen platform).
#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "tools/help/help_pages.h"

namespace {

constexpr const char* kManualTitle = "Corvane 3 Manual";

int Fail(const QString& text) {
  std::fprintf(stderr, "make_manual: %s\n", qPrintable(text));
  return 1;
}

QString Body(const QString& html) {
  static const QRegularExpression body("<body[^>]*>(.*)</body>", QRegularExpression::CaseInsensitiveOption |
                                                                     QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = body.match(html);
  return match.hasMatch() ? match.captured(1) : html;
}

struct Sheet {
  double Width = 0;   // the printed area, device pixels
  double Height = 0;  // without the foot line
};

// The whole manual as one document; `starts` gets each topic's first position.
std::unique_ptr<QTextDocument> Compose(const std::vector<help_pages::Page>& pages, const QString& folder,
                                       const QString& style, QPdfWriter& writer, const Sheet& sheet,
                                       const std::map<QString, int>& pageOf, std::map<QString, int>& starts) {
  auto doc = std::make_unique<QTextDocument>();
  doc->documentLayout()->setPaintDevice(&writer);
  doc->setDefaultFont(QFont("DejaVu Sans", 10));
  doc->setDefaultStyleSheet(style);
  doc->setBaseUrl(QUrl::fromLocalFile(folder + "/"));
  doc->setPageSize(QSizeF(sheet.Width, sheet.Height));
  doc->setDocumentMargin(0);

  QString front = QString(
                      "<h1 style=\"font-size: 28pt; margin-top: 200px\" align=\"center\">%1</h1>"
                      "<p align=\"center\">The dispatcher's guide to the simulator, its windows and its "
                      "test program, made from the program's help pages.</p>")
                      .arg(kManualTitle);
  front += "<h2 style=\"page-break-before: always\">Contents</h2>";
  QTextCursor cursor(doc.get());
  cursor.insertHtml(front);
  // One line a topic, its page number at the right margin: a line is never split between two sheets, as a
  // table's row can be.
  // In the sheet's own pixels: the text starts after the margin, and the tab stop is counted from there in
  // pixels of a screen, which the layout scales to the writer's resolution.
  const double screen = writer.resolution() / 96.0;
  QTextCharFormat plain;
  plain.setFont(QFont("DejaVu Sans", 11));
  for (const help_pages::Page& page : pages) {
    if (page.Level < 0) continue;
    const auto found = pageOf.find(page.Name);
    const QString number = found == pageOf.end() ? QString("999") : QString::number(found->second);
    QTextBlockFormat line;
    line.setLeftMargin(page.Level * 40 * screen);
    line.setTopMargin(2);
    line.setTabPositions({QTextOption::Tab(sheet.Width / screen - page.Level * 40 - 1, QTextOption::RightTab)});
    cursor.insertBlock(line, plain);
    cursor.insertText(page.Title + "\t" + number);
  }
  for (const help_pages::Page& page : pages) {
    if (page.Level < 0) continue;
    QTextBlockFormat newSheet;
    newSheet.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(newSheet);
    starts[page.Name] = cursor.position();
    cursor.insertHtml(Body(page.Html));
  }

  // A picture wider than the sheet is shrunk to its width. The sizes are set in pixels of a screen (96 to the
  // inch), which the layout scales to the writer's resolution.
  struct Picture {
    int Position, Length;
    QTextImageFormat Format;
  };
  std::vector<Picture> shown;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().isImageFormat())
        shown.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  }
  for (Picture& picture : shown) {
    const QImage image(folder + "/" + picture.Format.name());
    if (image.isNull()) continue;
    // Drawn at 100 dots to the inch of paper, so a window's picture reads at about its size on a screen.
    const double scale = writer.resolution() / 100.0;
    double width = image.width() * scale, height = image.height() * scale;
    if (width > sheet.Width) {
      height *= sheet.Width / width;
      width = sheet.Width;
    }
    if (height > sheet.Height * 0.8) {
      width *= sheet.Height * 0.8 / height;
      height = sheet.Height * 0.8;
    }
    picture.Format.setWidth(width / screen);
    picture.Format.setHeight(height / screen);
    QTextCursor at(doc.get());
    at.setPosition(picture.Position);
    at.setPosition(picture.Position + picture.Length, QTextCursor::KeepAnchor);
    at.setCharFormat(picture.Format);
  }

  // A picture is never cut by the foot of a sheet: one that would be starts the next sheet.
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    bool picture = false;
    for (auto it = block.begin(); !it.atEnd() && !picture; ++it) picture = it.fragment().charFormat().isImageFormat();
    if (!picture) continue;
    const QRectF box = doc->documentLayout()->blockBoundingRect(block);
    if (box.height() >= sheet.Height) continue;
    if (std::floor(box.top() / sheet.Height) == std::floor((box.bottom() - 1) / sheet.Height)) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
  }
  return doc;
}

std::map<QString, int> PagesOf(QTextDocument& doc, const Sheet& sheet, const std::map<QString, int>& starts) {
  std::map<QString, int> pages;
  for (const auto& [name, position] : starts) {
    const QRectF box = doc.documentLayout()->blockBoundingRect(doc.findBlock(position));
    pages[name] = static_cast<int>(std::floor((box.top() + 1) / sheet.Height)) + 1;
  }
  return pages;
}

// The writer stamps the moment it ran, so two builds of the same pages would differ. The stamp becomes
// SOURCE_DATE_EPOCH's when that is set, else blanks of its length (the date is optional): the offsets the file's
// table keeps stay right, and the same pages print the same bytes on any machine, in any build folder.
bool SettleCreationDate(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = file.readAll();
  static const QRegularExpression stamp(R"(/CreationDate \(D:[0-9]{14}Z\))");
  const QRegularExpressionMatch match = stamp.match(QString::fromLatin1(bytes));
  if (!match.hasMatch()) return true;
  QByteArray settled(match.capturedLength(), ' ');
  bool set = false;
  const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&set);
  if (set) {
    const QByteArray date = QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1();
    settled = "/CreationDate (D:" + date + "Z)";
  }
  bytes.replace(match.capturedStart(), match.capturedLength(), settled);
  return file.seek(0) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  // The writer lays out its fonts in the order of a hash: seeded alike in every run, the order is the same.
  QHashSeed::setDeterministicGlobalSeed();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) return Fail("usage: make_manual <project folder> <manual.pdf>");
  const QString folder = args[1], output = args[2];

  QString error;
  const std::vector<help_pages::Page> pages = help_pages::ReadPages(folder, error);
  if (pages.empty()) return Fail(error);
  QString style;
  QFile styleFile(folder + "/style.css");
  if (styleFile.open(QIODevice::ReadOnly)) style = QString::fromUtf8(styleFile.readAll());

  const QString partial = output + ".part";
  QFile::remove(partial);
  int sheets = 0;
  {
    QPdfWriter writer(partial);
    writer.setTitle(kManualTitle);
    writer.setCreator("make_manual");
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 16, 18, 12),
                                     QPageLayout::Millimeter));
    const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
    const double footer = writer.resolution() * 0.4;
    const Sheet sheet{static_cast<double>(area.width()), area.height() - footer};

    // The contents' page numbers come from a first layout; they take no more room than the stand-ins did, so
    // a second layout starts every topic where the first did.
    std::map<QString, int> starts;
    std::unique_ptr<QTextDocument> doc = Compose(pages, folder, style, writer, sheet, {}, starts);
    std::map<QString, int> pageOf = PagesOf(*doc, sheet, starts);
    doc = Compose(pages, folder, style, writer, sheet, pageOf, starts);
    if (PagesOf(*doc, sheet, starts) != pageOf) return Fail("the contents moved the topics; build it again");

    sheets = doc->pageCount();
    QPainter painter(&writer);
    QFont foot("DejaVu Sans", 8);
    for (int i = 0; i < sheets; ++i) {
      if (i > 0) writer.newPage();
      painter.save();
      painter.setClipRect(QRectF(0, 0, sheet.Width, sheet.Height));
      painter.translate(0, -i * sheet.Height);
      QAbstractTextDocumentLayout::PaintContext context;
      context.clip = QRectF(0, i * sheet.Height, sheet.Width, sheet.Height);
      doc->documentLayout()->draw(&painter, context);
      painter.restore();
      if (i == 0) continue;  // the title page goes without
      painter.setFont(foot);
      painter.drawText(QRectF(0, sheet.Height, sheet.Width, footer), Qt::AlignLeft | Qt::AlignBottom, kManualTitle);
      painter.drawText(QRectF(0, sheet.Height, sheet.Width, footer), Qt::AlignRight | Qt::AlignBottom,
                       QString("Page %1 of %2").arg(i + 1).arg(sheets));
    }
  }
  if (!SettleCreationDate(partial)) return Fail("cannot write " + partial);
  QFile::remove(output);
  if (!QFile::rename(partial, output)) return Fail("cannot write " + output);
  std::printf("%s: %d pages\n", qPrintable(QFileInfo(output).fileName()), sheets);
  return 0;
}
