// STFS packages, the Xbox 360 container of downloadable content: the title update the user gives
// and the HD texture pack on disc 2. Only the layout with one copy of each hash table is read;
// hashes and signatures are not checked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_source.h"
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

// A stretch of the package file that holds part of one file's bytes.
struct StfsExtent {
  uint64_t offset = 0;
  uint64_t size = 0;
};

class StfsPackage {
 public:
  StfsPackage() = default;
  StfsPackage(const StfsPackage&) = delete;
  StfsPackage& operator=(const StfsPackage&) = delete;

  // Reads the header and the file table. On failure returns false with a short reason in error
  // (when given); the object is then only closed.
  bool Open(const std::wstring& path, std::string* error = nullptr);
  // The same for a package that is the size bytes at offset of a larger file (a package inside a
  // disc image): nothing outside that stretch is ever read.
  bool OpenWithin(const std::wstring& path, uint64_t offset, uint64_t size,
                  std::string* error = nullptr);
  // The same for a package held by the caller (tests, fuzzers), who keeps source alive until
  // Close. Everywhere, a read the system fails is "cannot read file", never a verdict on the
  // package.
  bool OpenFrom(const platform::ByteSource& source, std::string* error = nullptr);
  // The file's bytes, exactly file.size of them, following its block chain.
  bool ReadFile(const StfsFile& file, std::vector<uint8_t>& bytes, std::string& error) const;
  // Where the file's bytes lie in the package, in order, found by following its block chain
  // through the hash tables without reading the data. Fails with the texts ReadFile gives, so a
  // broken chain is known before anything is written.
  bool FileExtents(const StfsFile& file, std::vector<StfsExtent>& extents,
                   std::string& error) const;
  // Appends the bytes of extents to destination, the system moving them itself where the package
  // lies in a file; otherwise (a package in memory) they pass through buffer, bufferSize bytes at
  // a time.
  // False on a short read or write.
  bool CopyExtents(const std::vector<StfsExtent>& extents, platform::File& destination,
                   void* buffer, size_t bufferSize) const;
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
  // Reads the header and the file table from source_, which the caller has set.
  bool ReadTables(std::string* error);
  // Exactly n bytes at offset from the package's start, all inside the package.
  platform::ReadStatus Read(uint64_t offset, void* buffer, size_t n) const;
  bool ReadExact(uint64_t offset, void* buffer, size_t n) const {
    return Read(offset, buffer, n) == platform::ReadStatus::Ok;
  }
  // ReadExact as a callable, for the walk along the hash tables.
  auto Reader() const {
    return [this](uint64_t offset, void* buffer, size_t n) { return ReadExact(offset, buffer, n); };
  }

  platform::File file_;
  platform::FileSource fileSource_{file_};
  // The package's stretch of file_, for a package opened by path.
  std::optional<platform::RangeSource> within_;
  // What the package is read from: within_ or the caller's source.
  const platform::ByteSource* source_ = &fileSource_;
  // How long the package is.
  uint64_t fileLength_ = 0;
};

}  // namespace core
