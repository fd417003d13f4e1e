/*
 * Checks the folder text against its field, proves the folder writable by creating and removing a
 * probe file in it, then parses the interval and stores both through SetOptions; any failed check
 * returns a message before the options are touched.
 */
#include "hollin/core/folder_setup.h"

#include <cstdio>
#include <cstring>

#include "hollin/core/hollin_data.h"
#include "store/whole_file/path_field.h"

namespace hollin {

std::optional<std::string> StoreFolderSetup(THollinData& data, const std::optional<std::string>& folderText,
                                            const std::optional<std::string>& intervalText) {
  // An empty folder would mean the current folder of whoever started the program: refused.
  if (folderText && folderText->empty()) return std::string(kCannotWriteFolder);
  const std::string folder = folderText ? WithTrailingSlash(*folderText) : data.TestFolder();
  HollinOptions options = data.GetOptions();
  if (folderText) {
    // Kept with its '/' at the end: the folder itself has one character less.
    const std::string_view given(folder.data(), folder.size() - 1);
    // The limit is one less than the field allows, leaving room for the trailing '/' kept with the
    // folder.
    const std::size_t limit = path_field::Limit(sizeof options.TestFileFolder) - 1;
    if (!path_field::Fits(given, limit)) return path_field::TooLongMessage("test file folder", given, limit);
  }

  // The probe runs even when no folder text was given, so the folder already in use is proved too.
  const std::string probe = folder + kFolderProbeName;
  std::FILE* file = std::fopen(probe.c_str(), "w");
  if (!file) return std::string(kCannotWriteFolder);
  std::fclose(file);
  std::remove(probe.c_str());

  if (folderText) {
    std::memset(options.TestFileFolder, 0, sizeof options.TestFileFolder);
    std::memcpy(options.TestFileFolder, folder.data(), folder.size());
  }
  if (intervalText) {
    int interval = 0;
    // At most four characters are read, and the first non-digit ends the number: "12a5" gives 12,
    // while "" or "0" become 1 below.
    for (char c : intervalText->substr(0, kMaxIntervalText)) {
      if (c < '0' || c > '9') break;
      interval = interval * 10 + (c - '0');
    }
    options.Interval = interval < 1 ? 1 : interval;
  }
  data.SetOptions(options);
  return std::nullopt;
}

}  // namespace hollin
