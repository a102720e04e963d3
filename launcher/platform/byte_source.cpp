// The byte sources are the same on every system: the file source speaks only through File.
#include "platform/byte_source.h"

#include <cstring>

namespace platform {

bool MemorySource::Size(uint64_t& size) const {
  size = bytes_.size();
  return true;
}

ReadStatus MemorySource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (offset > bytes_.size() || n > bytes_.size() - offset) return ReadStatus::PastEnd;
  if (n > 0) std::memcpy(buffer, bytes_.data() + offset, n);
  return ReadStatus::Ok;
}

bool FileSource::Size(uint64_t& size) const { return file_.Size(size); }

ReadStatus FileSource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  // No file reaches past the largest signed offset; the system would call such a read invalid.
  constexpr uint64_t kMaxOffset = INT64_MAX;
  if (offset > kMaxOffset || n > kMaxOffset - offset) return ReadStatus::PastEnd;
  auto* out = static_cast<uint8_t*>(buffer);
  while (n > 0) {
    const int64_t got = file_.ReadAt(offset, out, n);
    if (got < 0) return ReadStatus::Failed;
    if (got == 0) return ReadStatus::PastEnd;
    out += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return ReadStatus::Ok;
}

}  // namespace platform
