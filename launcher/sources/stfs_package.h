// STFS packages, the Xbox 360 container of downloadable content: the title update the user gives
// and the HD texture pack on disc 2. Only the layout with one copy of each hash table is read;
// hashes and signatures are not checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace core {

// One non-empty entry of a package's file table.
struct StfsFile {
  // The parent directories' names and the entry's own name joined by platform::kSep; bytes as
  // stored, taken as UTF-8 when they become a file name.
  std::string path;
  uint32_t size = 0;
  // First data block and blocks allocated, both 24-bit values.
  uint32_t startBlock = 0;
  uint32_t blockCount = 0;
  bool isDirectory = false;
};

class StfsPackage {
 public:
  StfsPackage() = default;
  StfsPackage(const StfsPackage&) = delete;
  StfsPackage& operator=(const StfsPackage&) = delete;

  // Reads the header and the file table. On failure returns false with a short reason in error
  // (when given); the object is then only closed.
  bool Open(const std::wstring& path, std::string* error = nullptr);
  // The file's bytes, exactly file.size of them, following its block chain.
  bool ReadFile(const StfsFile& file, std::vector<uint8_t>& bytes, std::string& error) const;
  // Ends the package's life: the file is closed and the tables are released.
  void Close();

  uint32_t titleId = 0;
  uint32_t contentType = 0;
  uint32_t fileTableBlocks = 0;
  // 128 UTF-16 big-endian code units, zero-padded, kept as raw bytes for the content header the
  // install writes beside the unpacked pack.
  std::array<uint8_t, 256> displayName{};
  // Every non-empty file-table entry in table order, directories included.
  std::vector<StfsFile> files;

 private:
  platform::File file_;
  uint64_t fileLength_ = 0;
};

}  // namespace core
