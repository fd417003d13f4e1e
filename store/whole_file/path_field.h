// A path the user gives that a record keeps in a fixed-length text field: the
// track file, a saved run and a recording in the store, the interface folders,
// and the field side's folder and file to send. One longer than its field holds
// is refused with the message built here, never cut to fit: a cut path names
// another file or folder, or none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace path_field {

// The characters a field of `bytes` bytes keeps: the last byte ends the text.
constexpr std::size_t Limit(std::size_t bytes) { return bytes - 1; }

inline bool Fits(std::string_view path, std::size_t limit) { return path.size() <= limit; }

// What the user is told when the path of `what` ("CTC folder", "recording") is longer than the `limit`
// characters its field keeps.
inline std::string TooLongMessage(std::string_view what, std::string_view path, std::size_t limit) {
  return "The path of the " + std::string(what) + " is too long.  It has " + std::to_string(path.size()) +
         " characters, and at most " + std::to_string(limit) + " can be kept.";
}

}  // namespace path_field
