// The paths the store keeps of the files a user names (the track file, a saved
// run, a recording, the recent-file list) live in fields of kPathChars bytes.
#pragma once

#include <string>
#include <string_view>

#include "store/corvane3_data.h"
#include "store/whole_file/path_field.h"

// Whether the store can keep `path` whole; when it cannot, the user is told so and why.
inline bool PathKeptWhole(Corvane3Data& store, std::string_view what, const std::string& path) {
  constexpr std::size_t kLimit = path_field::Limit(kPathChars);
  if (path_field::Fits(path, kLimit)) return true;
  store.ShowMessage(path_field::TooLongMessage(what, path, kLimit), MessageIcon::Error);
  return false;
}
