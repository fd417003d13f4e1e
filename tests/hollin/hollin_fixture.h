// A fresh program folder and shared folder under a temporary folder, a data
// object over them with a fixed wall clock, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hollin/core/hollin_data.h"
#include "tests/support/short_folder.h"

class HollinTest : public ::testing::Test {
 protected:
  // Options are loaded only after the clock is set, then the test file folder is pointed at
  // shared_ and stored back, so indications land in shared_.
  HollinTest() {
    std::filesystem::create_directories(root_ / "program");
    std::filesystem::create_directories(root_ / "shared");
    program_ = (root_ / "program").string() + "/";
    shared_ = (root_ / "shared").string() + "/";
    data_ = std::make_unique<THollinData>(program_);
    // The lambda reads now_ on every call, so a test that assigns now_ changes every later time
    // stamp.
    data_->SetClock([this] { return now_; });
    data_->LoadOptions();
    HollinOptions options = data_->GetOptions();
    // snprintf bounded by sizeof always ends the field with a terminator, cutting a longer path.
    std::snprintf(options.TestFileFolder, sizeof options.TestFileFolder, "%s", shared_.c_str());
    data_->SetOptions(options);
  }

  // tm_year counts from 1900 and tm_mon from zero; weekday and day of year stay zero.
  static std::tm Time(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;  // March
    t.tm_mday = 7;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Opened in binary, getline drops '\n' but keeps any '\r', so CRLF lines end in '\r'.
  static std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static void Write(const std::string& path, const std::string& text) {
    // The temporary stream closes at the statement's end, so the file is complete when Write
    // returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // What the simulator finds: the lines Hollin has appended to the indication file.
  std::vector<std::string> Indications() const { return Lines(shared_ + "cv3ctcindications.txt"); }

  ShortFolder own_;
  // Initialized from own_, which must stay declared before it.
  const std::filesystem::path root_ = own_.Path();
  std::string program_;
  std::string shared_;
  std::tm now_ = Time(14, 5, 9);
  std::unique_ptr<THollinData> data_;
};
