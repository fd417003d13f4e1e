// The paths the store keeps of the files a user names (the track file, a saved
// run, a recording, the recent-file list) live in fields of kPathChars bytes.
#pragma once

#include <string>
#include <string_view>

#include "store/corvane3_data.h"
#include "store/whole_file/path_field.h"

// How a refusal is told: as any message, or before the dialog that asks for the path again.
enum class PathRefusal { Message, BeforeAskingAgain };

// Whether the store can keep `path` whole; when it cannot, the user is told so and why.
inline bool PathKeptWhole(Corvane3Data& store, std::string_view what, const std::string& path,
                          PathRefusal told = PathRefusal::Message) {
  constexpr std::size_t kLimit = path_field::Limit(kPathChars);
  if (path_field::Fits(path, kLimit)) return true;
  const std::string text = path_field::TooLongMessage(what, path, kLimit);
  if (told == PathRefusal::BeforeAskingAgain) {
    store.ShowBeforeDialog(text, MessageIcon::Error);
  } else {
    store.ShowMessage(text, MessageIcon::Error);
  }
  return false;
}
