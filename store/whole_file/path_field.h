// A path the user gives that a record keeps in a fixed-length text field: the
// track file, a saved run and a recording in the store, the interface folders,
// and the field side's folder and file to send. One longer than its field holds
// is refused with the message built here, never cut to fit: a cut path names
// another file or folder, or none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/whole_file/code_page.h"

namespace path_field {

// The bytes a field of `bytes` bytes keeps: the last byte ends the text.
constexpr std::size_t Limit(std::size_t bytes) { return bytes - 1; }

inline bool Fits(std::string_view path, std::size_t limit) { return path.size() <= limit; }

// The characters of a UTF-8 path as the user typed them: every byte but a continuation byte starts one.
inline std::size_t Characters(std::string_view path) {
  std::size_t count = 0;
  for (const char c : path) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The longest start of `text` of at most `limit` bytes that ends on a whole character.
inline std::string_view WholeCharactersIn(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A message that names a path. A path's bytes are UTF-8, as the file dialogs give them, while the windows
// read a message as they read the records' texts, a byte a character: a message whose path goes beyond ASCII
// starts with the UTF-8 byte order mark, which has the windows read it as UTF-8.
inline bool BeyondAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}
inline std::string PathMessage(std::string text) { return BeyondAscii(text) ? "\xEF\xBB\xBF" + text : text; }

// A record's text in UTF-8, for a message PathMessage marks that also names a record: each byte is the
// character the windows read it as, of the Western code page (Windows-1252); the five bytes that page leaves
// empty are the control characters of their own number.
inline std::string RecordTextUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t u = code_page::CharacterOf(byte);
    if (u < 0x80) {
      text += static_cast<char>(u);
    } else if (u < 0x800) {
      text += static_cast<char>(0xC0 | (u >> 6));
      text += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (u >> 12));
      text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return text;
}

// What the user is told when the path of `what` ("CTC folder", "recording") is longer than the `limit` bytes
// its field keeps. The field keeps bytes, and a letter such as "é" takes two: a path with such letters is
// told in both units, so that the count matches what was typed and the limit what is kept.
inline std::string TooLongMessage(std::string_view what, std::string_view path, std::size_t limit) {
  const std::size_t characters = Characters(path);
  const std::string has = characters == path.size()
                              ? std::to_string(characters) + " characters"
                              : std::to_string(characters) + " characters (" + std::to_string(path.size()) + " bytes)";
  const std::string kept = characters == path.size() ? std::to_string(limit) : std::to_string(limit) + " bytes";
  return "The path of the " + std::string(what) + " is too long.  It has " + has + ", and at most " + kept +
         " can be kept.";
}

}  // namespace path_field
