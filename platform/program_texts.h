// How the program reads the texts it shows and prints, the same in every window and report.
// - A record's text (a territory's name and author, a train's ID): one byte is one character, as the
//   territory-building program writes them and the editors store them back.
// - A text file the user writes (a territory's comments): UTF-8 when its bytes are valid UTF-8, as a
//   desktop editor saves it, else read as a record's text.
// - A tab moves on to the next stop of eight columns.
#pragma once

#include <QString>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr int kTabStop = 8;

QString RecordText(std::string_view bytes);
// A fixed-width record field, up to its first NUL.
template <size_t N>
QString RecordText(const char (&field)[N]) {
  return RecordText(std::string_view(field, strnlen(field, N)));
}
// The bytes a record keeps for a text: each character as its byte ('?' for one no byte holds).
std::string RecordBytes(const QString& text);

QString FileText(std::string_view bytes);

// Each tab replaced by the blanks up to the next stop, counted from the start of its line.
QString ExpandTabs(const QString& text);
