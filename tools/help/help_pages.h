// The help pages as the help and the manual are built from them: a folder of pages, their shared style sheet,
// and contents.txt, the order of the pages, one name a line, indented by two spaces a level under its parent.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace help_pages {

struct Page {
  QString Name;  // the file's name without ".html"
  int Level = 0;
  QString Title;
  QStringList Keywords;  // as the page's keywords meta lists them
  QStringList Pictures;  // the pictures it shows, "images/<name>.png"
  QStringList Links;     // the other pages it links to, "<name>.html" (an anchor's "#..." cut off)
  QString Html;
};

// The pages of the folder in contents order; each page that is not in the contents goes after them. An
// empty list and `error` set when the folder cannot be read or a page breaks the format.
std::vector<Page> ReadPages(const QString& folder, QString& error);

}  // namespace help_pages
