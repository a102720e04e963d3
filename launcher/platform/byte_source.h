// Where a format reader takes its bytes from: an open file, a buffer in memory, or a stretch of
// either. The disc image and package readers read through this, so the install feeds them files
// while tests and fuzzers feed them memory; the copy engine copies out of it too, so a new disc
// format needs only a reader that says where each file's bytes lie.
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
  // Appends exactly n bytes at offset to the end of destination. A file source lets the system
  // move them itself where it can; otherwise they pass through buffer, which holds at least n
  // bytes. False when fewer than n bytes could be read or written.
  virtual bool CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const;
  // Reads exactly n bytes at offset only to learn that they can be read, and drops them; buffer
  // as for CopyRangeTo.
  virtual bool ReadThrough(uint64_t offset, size_t n, void* buffer) const;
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
  bool CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const override;
  bool ReadThrough(uint64_t offset, size_t n, void* buffer) const override;

 private:
  const File& file_;
};

// The length bytes of another source from offset on (a package inside a disc image, one file of
// an image), borrowed like the file of a FileSource. Nothing outside the stretch is ever read;
// where the other source ends first, so does this one.
class RangeSource final : public ByteSource {
 public:
  RangeSource(const ByteSource& whole, uint64_t offset, uint64_t length)
      : whole_(whole), offset_(offset), length_(length) {}
  bool Size(uint64_t& size) const override;
  ReadStatus ReadAt(uint64_t offset, void* buffer, size_t n) const override;
  bool CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const override;
  bool ReadThrough(uint64_t offset, size_t n, void* buffer) const override;

 private:
  // True when n bytes at offset lie inside the stretch (whether the other source has them or not).
  bool Holds(uint64_t offset, size_t n) const;

  const ByteSource& whole_;
  uint64_t offset_;
  uint64_t length_;
};

}  // namespace platform
