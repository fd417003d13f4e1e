// The one code page of the records' texts: a byte is one character of Windows-1252, the Western page that
// holds the accented letters, the euro sign and the typographic quotes and dashes a user types. The five
// bytes that page leaves empty read as the control character of their own number, so that every byte reads
// as a character and writes back unchanged.
#pragma once

#include <array>
#include <cstddef>

namespace code_page {

// The characters of bytes 0x80-0x9F; every other byte is the character of its own number.
inline constexpr std::array<char16_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighCharacters[byte - 0x80] : byte;
}

// The byte that holds a character, -1 when none does.
constexpr int ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < static_cast<int>(kHighCharacters.size()); ++i) {
    if (kHighCharacters[static_cast<std::size_t>(i)] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace code_page
