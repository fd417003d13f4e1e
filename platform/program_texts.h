// How the program reads the texts it shows and prints, the same in every window and report.
// - A record's text (a territory's name and author, a train's ID, a block's track name): one byte is one
//   character of the Windows-1252 code page (the Western code page, which holds the euro sign and the
//   typographic quotes and dashes), as the territory-building program writes them and the editors store them
//   back. The five bytes that page leaves empty (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control
//   characters of the same number, so every byte reads and writes back as it was.
// - A character no byte of that page holds is refused where it is typed: an editor never stores a stand-in.
// - A text file the user writes (a territory's comments): UTF-8 when its bytes are valid UTF-8, as a
//   desktop editor saves it, else read as a record's text.
// - A text handed to a message box or a status line: a record's text, unless it starts with the UTF-8 byte
//   order mark, which marks a text of the windows' own (a file's path, a character the records cannot hold)
//   as UTF-8.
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

// The first character of `text` that no record byte holds (a pair of surrogates is one character), empty
// when a record can hold every one.
QString FirstUnheld(const QString& text);
inline bool RecordHolds(const QString& text) { return FirstUnheld(text).isEmpty(); }
// The bytes a record keeps for a text it holds (RecordHolds), a byte a character. Editors check first and
// refuse; a character no byte holds becomes '?' only where a text was never typed (a message).
std::string RecordBytes(const QString& text);

// The refusal of a character typed into a field of `limit` characters that no record byte holds.
QString UnheldCharacterRefusal(const QString& character, const QString& field, int limit);

QString FileText(std::string_view bytes);

// The byte order mark that starts a message text written as UTF-8.
inline constexpr std::string_view kUtf8TextMark = "\xEF\xBB\xBF";
// A message or status text as it is shown: see above.
QString MessageText(std::string_view bytes);
// The bytes of a message text for the message gate: a record's text when a record holds it, else marked UTF-8.
std::string MessageBytes(const QString& text);

// Each tab replaced by the blanks up to the next stop, counted from the start of its line.
QString ExpandTabs(const QString& text);
