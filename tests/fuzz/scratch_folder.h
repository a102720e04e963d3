// A folder of its own for a fuzz target whose reader takes only a path: made once per process
// under the temporary folder (scripts/fuzz points that at memory where it can), never shared with
// another run of the same target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace fuzz {

inline const std::filesystem::path& ScratchFolder(const std::string& target) {
  static const std::filesystem::path folder = [&] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("vnr-" + target + "-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// Replaces the file's bytes with data.
inline bool PutFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

inline std::string GetFile(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
  std::fclose(file);
  return bytes;
}

}  // namespace fuzz
