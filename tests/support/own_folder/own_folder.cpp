// Every test binary runs in a fresh folder of its own, removed when it ends: what the program writes
// beside itself or into the current folder (a territory's settings file named after a relative track
// path, for one) would otherwise land wherever the binary was started from, in build/ when run by hand,
// and be read by the next test that looks there. The folder is short (short_folder.h says why).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "tests/support/short_folder.h"

namespace {

class OwnWorkingFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    folder_ = std::make_unique<ShortFolder>();
    std::filesystem::current_path(folder_->Path(), error);
    ASSERT_FALSE(error) << "cannot work in " << folder_->Path() << ": " << error.message();
  }
  void TearDown() override {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    folder_.reset();
  }

 private:
  std::filesystem::path previous_;
  std::unique_ptr<ShortFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const kOwnWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new OwnWorkingFolder);

}  // namespace
