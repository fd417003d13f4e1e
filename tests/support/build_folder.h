// A folder of the test's own beside the demonstration territory the build wrote, removed with everything in
// it when the test ends: for a test that works the demonstration where it lies, whose comments file's path
// must fit its field whatever the machine's temporary folder is.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

class BuildFolder {
 public:
  BuildFolder() {
    std::string pattern = (std::filesystem::path(CORVANE_DEFAULT_TRK).parent_path() / "cv-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder beside " + pattern);
    path_ = pattern;
  }
  ~BuildFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;

  // A file or folder in it.
  std::string In(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
