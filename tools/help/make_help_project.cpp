// Gathers the help pages, their style sheet and the program's pictures into one folder with the help project
// that the help compiler reads, and writes the collection project beside the programs.
//
//   make_help_project <pages folder> <pictures folder> <project folder> <program folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "tools/help/help_pages.h"

namespace {

constexpr const char* kNamespace = "corvane.simulator.3";

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

bool Write(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(text.toUtf8());
  return file.error() == QFile::NoError;
}

bool Copy(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to);
}

int Fail(const QString& text) {
  std::fprintf(stderr, "make_help_project: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) return Fail("usage: make_help_project <pages> <pictures> <project folder> <program folder>");
  const QString pagesFolder = args[1], picturesFolder = args[2], project = args[3], programs = args[4];

  QString error;
  const std::vector<help_pages::Page> pages = help_pages::ReadPages(pagesFolder, error);
  if (pages.empty()) return Fail(error);

  // A link to a page the help does not hold would show an empty page; refused here, where the page is named.
  QStringList pageFiles;
  for (const help_pages::Page& page : pages) pageFiles << page.Name + ".html";
  for (const help_pages::Page& page : pages) {
    for (const QString& target : page.Links) {
      if (!pageFiles.contains(target)) {
        return Fail(page.Name + ".html links to \"" + target + "\", which is not one of the pages.");
      }
    }
  }

  QDir().mkpath(project + "/images");
  QDir().mkpath(programs);
  QStringList files;
  for (const help_pages::Page& page : pages) {
    if (!Copy(pagesFolder + "/" + page.Name + ".html", project + "/" + page.Name + ".html")) {
      return Fail("cannot copy " + page.Name + ".html into " + project);
    }
    files << page.Name + ".html";
    for (const QString& picture : page.Pictures) {
      if (!picture.startsWith("images/") || picture.contains("..")) {
        return Fail(page.Name + ".html shows \"" + picture + "\": pictures are images/<name>.png.");
      }
      const QString made = picturesFolder + "/" + picture.mid(7);
      if (!QFileInfo::exists(made)) return Fail(page.Name + ".html shows \"" + picture + "\", which is not made.");
      if (!files.contains(picture)) {
        if (!Copy(made, project + "/" + picture)) return Fail("cannot copy " + made);
        files << picture;
      }
    }
  }
  for (const QString& shared : {QString("style.css"), QString("contents.txt")}) {
    if (!QFileInfo::exists(pagesFolder + "/" + shared)) continue;
    if (!Copy(pagesFolder + "/" + shared, project + "/" + shared)) return Fail("cannot copy " + shared);
    if (shared.endsWith(".css")) files << shared;
  }

  QString qhp;
  QTextStream out(&qhp);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QtHelpProject version=\"1.0\">\n"
      << "  <namespace>" << kNamespace << "</namespace>\n  <virtualFolder>doc</virtualFolder>\n"
      << "  <filterSection>\n    <toc>\n";
  // The contents tree: each section closes when a page at its level or above follows.
  int open = -1;
  for (const help_pages::Page& page : pages) {
    if (page.Level < 0) continue;
    for (; open >= page.Level; --open) out << QString(6 + 2 * open, ' ') << "</section>\n";
    out << QString(6 + 2 * page.Level, ' ') << "<section title=\"" << Escaped(page.Title) << "\" ref=\"" << page.Name
        << ".html\">\n";
    open = page.Level;
  }
  for (; open >= 0; --open) out << QString(6 + 2 * open, ' ') << "</section>\n";
  out << "    </toc>\n    <keywords>\n";
  for (const help_pages::Page& page : pages) {
    QStringList words = page.Keywords;
    if (!words.contains(page.Title)) words << page.Title;
    for (const QString& word : words) {
      out << "      <keyword name=\"" << Escaped(word) << "\" id=\"" << Escaped(word) << "\" ref=\"" << page.Name
          << ".html\"/>\n";
    }
  }
  out << "    </keywords>\n    <files>\n";
  for (const QString& file : files) out << "      <file>" << Escaped(file) << "</file>\n";
  out << "    </files>\n  </filterSection>\n</QtHelpProject>\n";
  out.flush();
  if (!Write(project + "/corvane3.qhp", qhp)) return Fail("cannot write " + project + "/corvane3.qhp");

  // The collection names the compressed help by its place beside it, so the two move together.
  const QString qhcp =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QHelpCollectionProject version=\"1.0\">\n"
      "  <docFiles>\n    <register>\n      <file>corvane3.qch</file>\n    </register>\n  </docFiles>\n"
      "</QHelpCollectionProject>\n";
  if (!Write(programs + "/corvane3.qhcp", qhcp)) return Fail("cannot write " + programs + "/corvane3.qhcp");
  return 0;
}
