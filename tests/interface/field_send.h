// The field side as the CTC tests play it: the test program's core in a folder of its own, and its Send File
// as a tester uses it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hollin/core/hollin_data.h"
#include "hollin/core/send_file.h"

// The field side's core keeping its files in `own` (made here), reading and writing the office's CTC folder
// `ctcFolder`, on the clock given.
inline std::unique_ptr<THollinData> FieldSide(const std::filesystem::path& own, const std::string& ctcFolder,
                                              std::function<std::tm()> clock) {
  std::filesystem::create_directories(own);
  auto field = std::make_unique<THollinData>(own.string() + "/");
  field->SetClock(std::move(clock));
  field->LoadOptions();
  HollinOptions options = field->GetOptions();
  std::snprintf(options.TestFileFolder, sizeof options.TestFileFolder, "%s/", ctcFolder.c_str());
  field->SetOptions(options);
  return field;
}

// The lines go into a file in the folder, and the test program sends them to the office as indications.
inline void SendFieldLines(THollinData& field, const std::filesystem::path& folder,
                           const std::vector<std::string>& lines) {
  const std::string path = (folder / "send.txt").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  ASSERT_EQ(hollin::SendFile(field, path), std::nullopt);
}
