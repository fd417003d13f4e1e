// The field side's Send File as a tester uses it: the lines go into a file in the folder, and the test
// program sends them to the office as indications.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hollin/core/hollin_data.h"
#include "hollin/core/send_file.h"

inline void SendFieldLines(THollinData& field, const std::filesystem::path& folder,
                           const std::vector<std::string>& lines) {
  const std::string path = (folder / "send.txt").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  ASSERT_EQ(hollin::SendFile(field, path), std::nullopt);
}
