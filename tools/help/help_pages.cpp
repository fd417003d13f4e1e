/*
 * Reads a help folder into pages: first those named in contents.txt, in its order and at its
 * indent levels, then every other .html file in the folder at level -1. For each page ReadPage
 * takes the HTML, its title as plain text, keywords from a keywords meta tag split on semicolons,
 * and the picture sources and link targets in order of first appearance, each once. On any failure
 * the error text is set and ReadPages returns no pages at all.
 */
#include "tools/help/help_pages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>

namespace help_pages {

namespace {

// `ok` tells a file that cannot be opened apart from an empty one, since both give an empty
// string.
QString ReadText(const QString& path, bool& ok) {
  QFile file(path);
  ok = file.open(QIODevice::ReadOnly);
  return ok ? QString::fromUtf8(file.readAll()) : QString();
}

// Entities and inner tags as a reader sees them.
QString PlainText(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText().simplified(); }

bool ReadPage(const QString& folder, Page& page, QString& error) {
  bool ok = false;
  page.Html = ReadText(folder + "/" + page.Name + ".html", ok);
  if (!ok) {
    error = "The page \"" + page.Name + ".html\" named in contents.txt cannot be read.";
    return false;
  }
  const QRegularExpression title("<title>(.*?)</title>", QRegularExpression::CaseInsensitiveOption |
                                                             QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch titleMatch = title.match(page.Html);
  // The check is on the plain text, so a title holding only tags or spaces counts as missing.
  page.Title = titleMatch.hasMatch() ? PlainText(titleMatch.captured(1)) : QString();
  if (page.Title.isEmpty()) {
    error = "The page \"" + page.Name + ".html\" has no title.";
    return false;
  }
  const QRegularExpression meta(R"re(<meta\s+name\s*=\s*"keywords"\s+content\s*=\s*"([^"]*)")re",
                                QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch metaMatch = meta.match(page.Html);
  if (metaMatch.hasMatch()) {
    // For example, content "trains; signals;;" gives the keywords "trains" and "signals": empty
    // pieces are dropped.
    for (const QString& word : metaMatch.captured(1).split(';')) {
      const QString keyword = PlainText(word);
      if (!keyword.isEmpty()) page.Keywords << keyword;
    }
  }
  const QRegularExpression picture(R"re(<img\s[^>]*src\s*=\s*"([^"]+)")re", QRegularExpression::CaseInsensitiveOption);
  for (auto it = picture.globalMatch(page.Html); it.hasNext();) {
    const QString source = it.next().captured(1);
    if (!page.Pictures.contains(source)) page.Pictures << source;
  }
  // Links to the outside (a scheme before the colon) and to a place on the same page are not the pages'.
  const QRegularExpression link(R"re(<a\s[^>]*href\s*=\s*"([^"]+)")re", QRegularExpression::CaseInsensitiveOption);
  for (auto it = link.globalMatch(page.Html); it.hasNext();) {
    // "signals.html#red" keeps "signals.html", while "#top" becomes empty and is skipped.
    const QString target = it.next().captured(1).section('#', 0, 0);
    if (target.isEmpty() || target.contains(':')) continue;
    if (!page.Links.contains(target)) page.Links << target;
  }
  return true;
}

}  // namespace

std::vector<Page> ReadPages(const QString& folder, QString& error) {
  bool ok = false;
  const QString contents = ReadText(folder + "/contents.txt", ok);
  if (!ok) {
    error = "The help pages' contents.txt cannot be read in " + folder + ".";
    return {};
  }
  std::vector<Page> pages;
  QSet<QString> named;
  int lineNumber = 0;
  for (const QString& line : contents.split('\n')) {
    ++lineNumber;
    if (line.trimmed().isEmpty()) continue;
    const QString name = line.trimmed();
    // The trimmed name first appears right after the leading blanks, so its position is the indent
    // width.
    const int indent = static_cast<int>(line.indexOf(name));
    const QString where = "contents.txt line " + QString::number(lineNumber) + ": ";
    if (indent % 2 != 0 || line.left(indent).contains('\t')) {
      error = where + "indent by two spaces a level.";
      return {};
    }
    const int level = indent / 2;
    // After "index" at level 0, a line at level 2 fails because it is two levels deeper. Any later
    // line at level 0 fails too, since only index stands at the top.
    if ((pages.empty() && (level != 0 || name != "index")) ||
        (!pages.empty() && (level == 0 || level > pages.back().Level + 1))) {
      error = where +
              "the contents page \"index\" comes first and every other page one level at most under "
              "the page before it.";
      return {};
    }
    // A name is lowercase letters, digits and hyphens and cannot start with a hyphen.
    if (!QRegularExpression("^[a-z0-9][a-z0-9-]*$").match(name).hasMatch() || named.contains(name)) {
      error = where + "\"" + name + "\" is not a page's name, or is named twice.";
      return {};
    }
    named.insert(name);
    Page page;
    page.Name = name;
    page.Level = level;
    if (!ReadPage(folder, page, error)) return {};
    pages.push_back(page);
  }
  if (pages.empty()) {
    error = "contents.txt names no page.";
    return {};
  }
  // A page kept out of the contents is still in the help, for its links and its keywords.
  for (const QString& file : QDir(folder).entryList({"*.html"}, QDir::Files, QDir::Name)) {
    Page page;
    // Drops the five characters of ".html".
    page.Name = file.chopped(5);
    if (named.contains(page.Name)) continue;
    // An unlisted page that cannot be read or has no title still fails the whole read.
    page.Level = -1;
    if (!ReadPage(folder, page, error)) return {};
    pages.push_back(page);
  }
  return pages;
}

}  // namespace help_pages
