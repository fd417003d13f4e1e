// A fresh folder for one test with a short name of its own ("cv-" and six
// random characters), removed with everything in it when the test ends. The
// program keeps the paths it is given in fixed-length fields (an interface
// folder in 98 characters, a track file in 254): a folder under a long TMPDIR
// would fill them, and the test would fail for a reason of its own. So the
// folder goes under TMPDIR only while that is short, and under /tmp otherwise.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

// Where the short folders go: the temporary folder while its path is this short, /tmp otherwise.
inline constexpr std::size_t kShortTempRootChars = 16;

inline std::filesystem::path ShortTempRoot() {
  std::error_code error;
  std::filesystem::path root = std::filesystem::temp_directory_path(error);
  if (error || root.string().size() > kShortTempRootChars) root = "/tmp";
  return root;
}

// The pattern a folder of the kind is made from ("XXXXXX" is replaced), for makers of temporary folders
// other than ShortFolder.
inline std::string ShortFolderPattern() { return (ShortTempRoot() / "cv-XXXXXX").string(); }

class ShortFolder {
 public:
  ShortFolder() : ShortFolder(ShortTempRoot()) {}
  // Under another folder: beside the build's demonstration territory, for a test that works it where it lies.
  explicit ShortFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "cv-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder beside " + pattern);
    path_ = pattern;
  }
  ~ShortFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ShortFolder(const ShortFolder&) = delete;
  ShortFolder& operator=(const ShortFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // A file or folder in it.
  std::string In(const std::string& name) const { return (path_ / name).string(); }

  // A path of exactly `length` characters in the folder that ends in `tail` ("/x.trk", or "" for a folder
  // of that length), through folders made on the way: for the edges of the fields that keep a path.
  std::string PathOfLength(std::size_t length, const std::string& tail = "") const {
    std::string path = path_.string();
    if (path.size() + tail.size() + 2 > length) throw std::invalid_argument("the temporary folder is too long");
    std::size_t rest = length - tail.size() - path.size();
    while (rest > 0) {
      // "/" and a name of up to 200 characters, never leaving one character that no name could take.
      std::size_t step = std::min<std::size_t>(rest, 201);
      if (rest - step == 1) --step;
      path += "/" + std::string(step - 1, 'p');
      rest -= step;
    }
    std::filesystem::create_directories(path);
    return path + tail;
  }

 private:
  std::filesystem::path path_;
};
