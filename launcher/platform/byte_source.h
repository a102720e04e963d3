// Where a format reader takes its bytes from: an open file or a buffer in memory. The disc image
// and package readers read through this, so the install feeds them files while tests and fuzzers
// feed them memory.
//
// A read says which of two very different things went wrong: the bytes asked for lie past the end
// (a fact about the data: a short or damaged image) or the system could not read them (a fact
// about the medium: a failing disc or drive). A reader turns only the first into "not a disc".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files.h"

namespace platform {

enum class ReadStatus {
  Ok,       // every byte asked for arrived
  PastEnd,  // the source ends before the last byte asked for
  Failed,   // the system reported an error
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The length in bytes; false when the system cannot tell.
  virtual bool Size(uint64_t& size) const = 0;
  // Exactly n bytes at offset into buffer. Anything but Ok leaves the buffer's contents undefined.
  virtual ReadStatus ReadAt(uint64_t offset, void* buffer, size_t n) const = 0;
};

// Bytes held by the caller, who keeps them alive and unchanged while the source is in use.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Size(uint64_t& size) const override;
  ReadStatus ReadAt(uint64_t offset, void* buffer, size_t n) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// An open file, borrowed: the file outlives the source and stays open while it is read.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const File& file) : file_(file) {}
  bool Size(uint64_t& size) const override;
  ReadStatus ReadAt(uint64_t offset, void* buffer, size_t n) const override;

 private:
  const File& file_;
};

}  // namespace platform
