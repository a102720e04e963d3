/*
 * Computes test bytes by hashing a seed with a position, one at a time or in runs.
 */
#include "pattern.h"

namespace testdata {

uint8_t PatternByte(uint32_t seed, uint64_t offset) {
  uint64_t x = (offset + 1) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) << 32 | seed);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint8_t>(x >> 56);
}

// Filling in chunks gives the same bytes as one call, if each chunk passes its own start as
// offset.
void FillPattern(uint32_t seed, uint64_t offset, unsigned char* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = PatternByte(seed, offset + i);
}

std::string PatternBytes(uint32_t seed, uint64_t size) {
  std::string bytes(size, '\0');
  FillPattern(seed, 0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  return bytes;
}

}  // namespace testdata
