// Byte sources for tests of the format readers: bytes in memory, with a stretch that the "system"
// fails to read, so a test can tell a reader's verdict on the data from its report of a read that
// failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "platform/byte_source.h"

namespace test {

// The whole file, for feeding a generated fixture to a reader from memory.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::span<const uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Every read that touches [failFrom, failTo) fails as a damaged medium would; the rest reads
// like a MemorySource.
class FailingSource final : public platform::ByteSource {
 public:
  FailingSource(const std::string& bytes, uint64_t failFrom, uint64_t failTo)
      : memory_(AsBytes(bytes)), failFrom_(failFrom), failTo_(failTo) {}
  bool Size(uint64_t& size) const override { return memory_.Size(size); }
  platform::ReadStatus ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    if (offset < failTo_ && offset + n > failFrom_) return platform::ReadStatus::Failed;
    return memory_.ReadAt(offset, buffer, n);
  }

 private:
  platform::MemorySource memory_;
  uint64_t failFrom_;
  uint64_t failTo_;
};

}  // namespace test
