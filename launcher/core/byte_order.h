// Little- and big-endian loads from byte buffers, so that on-disk records are read field by field
// from a table of named offsets instead of through casts of packed structs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

inline uint64_t LoadUnsigned(const unsigned char* bytes, size_t width, bool bigEndian) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const size_t shift = bigEndian ? (width - 1 - i) * 8 : i * 8;
    value |= static_cast<uint64_t>(bytes[i]) << shift;
  }
  return value;
}

inline uint16_t LoadLe16(const unsigned char* bytes) {
  return static_cast<uint16_t>(LoadUnsigned(bytes, 2, false));
}
inline uint32_t LoadLe24(const unsigned char* bytes) {
  return static_cast<uint32_t>(LoadUnsigned(bytes, 3, false));
}
inline uint32_t LoadLe32(const unsigned char* bytes) {
  return static_cast<uint32_t>(LoadUnsigned(bytes, 4, false));
}
inline uint64_t LoadLe64(const unsigned char* bytes) { return LoadUnsigned(bytes, 8, false); }

inline uint16_t LoadBe16(const unsigned char* bytes) {
  return static_cast<uint16_t>(LoadUnsigned(bytes, 2, true));
}
inline uint32_t LoadBe24(const unsigned char* bytes) {
  return static_cast<uint32_t>(LoadUnsigned(bytes, 3, true));
}
inline uint32_t LoadBe32(const unsigned char* bytes) {
  return static_cast<uint32_t>(LoadUnsigned(bytes, 4, true));
}
inline uint64_t LoadBe64(const unsigned char* bytes) { return LoadUnsigned(bytes, 8, true); }

}  // namespace core
