// Whole files as bytes, and values put into or read from them at an offset:
// what the file format tests and the fuzz seed maker build their files with.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace file_bytes {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <class Value>
void Poke(Bytes& bytes, size_t offset, Value value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <class Value>
Value Peek(const Bytes& bytes, size_t offset) {
  Value value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// An uncompressed 24-bit bitmap file of the given size.
inline Bytes MakeBitmap(int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const uint32_t pixels = static_cast<uint32_t>(row * height);
  Bytes bmp(54 + pixels, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Poke(bmp, 2, static_cast<uint32_t>(bmp.size()));
  Poke(bmp, 10, uint32_t{54});
  Poke(bmp, 14, uint32_t{40});
  Poke(bmp, 18, int32_t{width});
  Poke(bmp, 22, int32_t{height});
  Poke(bmp, 26, uint16_t{1});
  Poke(bmp, 28, uint16_t{24});
  Poke(bmp, 34, pixels);
  for (uint32_t i = 0; i < pixels; ++i) bmp[54 + i] = static_cast<uint8_t>(i * 7);
  return bmp;
}

// A path of exactly `chars` characters below `folder` that ends in `name`, its folders made: what a field
// holding the longest path it can is tested with.
inline std::string LongPath(const std::string& folder, size_t chars, const std::string& name) {
  constexpr size_t kPart = 60;
  std::string path = folder;
  while (path.size() + 1 + kPart + 1 + name.size() <= chars) path += "/" + std::string(kPart, 'd');
  if (path.size() + 1 + name.size() < chars) path += "/" + std::string(chars - path.size() - 2 - name.size(), 'e');
  std::filesystem::create_directories(path);
  return path + "/" + name;
}

}  // namespace file_bytes
