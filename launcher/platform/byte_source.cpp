// The byte sources are the same on every system: the file source speaks only through File.
#include "platform/byte_source.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Fallback for sources with no faster path. A read that is not Ok stops before Write, so
// destination gains nothing; PastEnd and Failed both become false.
bool ByteSource::CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const {
  return ReadAt(offset, buffer, n) == ReadStatus::Ok && destination.Write(buffer, n);
}

bool ByteSource::ReadThrough(uint64_t offset, size_t n, void* buffer) const {
  return ReadAt(offset, buffer, n) == ReadStatus::Ok;
}

bool MemorySource::Size(uint64_t& size) const {
  size = bytes_.size();
  return true;
}

ReadStatus MemorySource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  // Subtracting instead of adding offset and n avoids wraparound. With 10 bytes held, offset 8 and
  // n 3 give 3 > 2, so PastEnd; offset 10 with n 0 is Ok.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return ReadStatus::PastEnd;
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (n > 0) std::memcpy(buffer, bytes_.data() + offset, n);
  return ReadStatus::Ok;
}

namespace {

// No file reaches past the largest signed offset; the system would call such a read invalid.
bool WithinFileOffsets(uint64_t offset, size_t n) {
  constexpr uint64_t kMaxOffset = INT64_MAX;
  return offset <= kMaxOffset && n <= kMaxOffset - offset;
}

}  // namespace

bool FileSource::Size(uint64_t& size) const { return file_.Size(size); }

ReadStatus FileSource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (!WithinFileOffsets(offset, n)) return ReadStatus::PastEnd;
  auto* out = static_cast<uint8_t*>(buffer);
  // One read may return fewer bytes than asked, so the rest is requested until n reaches 0.
  while (n > 0) {
    const int64_t got = file_.ReadAt(offset, out, n);
    if (got < 0) return ReadStatus::Failed;
    // Without this exit a file that ends early would keep the loop running forever.
    if (got == 0) return ReadStatus::PastEnd;
    out += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return ReadStatus::Ok;
}

bool FileSource::CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const {
  return WithinFileOffsets(offset, n) && file_.CopyRangeTo(offset, n, destination, buffer);
}

bool FileSource::ReadThrough(uint64_t offset, size_t n, void* buffer) const {
  return WithinFileOffsets(offset, n) && file_.ReadThrough(offset, n, buffer);
}

bool RangeSource::Size(uint64_t& size) const {
  uint64_t whole = 0;
  if (!whole_.Size(whole)) return false;
  // A stretch of 100 bytes at 950 in a 1000-byte source has size 50; the comparison keeps the
  // subtraction from wrapping.
  size = offset_ < whole ? std::min(length_, whole - offset_) : 0;
  return true;
}

bool RangeSource::Holds(uint64_t offset, size_t n) const {
  // The last test rejects a start that wraps past 64 bits.
  return offset <= length_ && n <= length_ - offset && offset_ + offset >= offset_;
}

ReadStatus RangeSource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (!Holds(offset, n)) return ReadStatus::PastEnd;
  return whole_.ReadAt(offset_ + offset, buffer, n);
}

bool RangeSource::CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const {
  // The virtual call lets an underlying FileSource still use the file's own copy.
  return Holds(offset, n) && whole_.CopyRangeTo(offset_ + offset, n, destination, buffer);
}

bool RangeSource::ReadThrough(uint64_t offset, size_t n, void* buffer) const {
  return Holds(offset, n) && whole_.ReadThrough(offset_ + offset, n, buffer);
}

}  // namespace platform
