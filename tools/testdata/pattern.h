// Deterministic file contents for fixtures: every (seed, offset) gives its own byte, so a reader
// that takes bytes from the wrong place or the wrong file is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testdata {

uint8_t PatternByte(uint32_t seed, uint64_t offset);
void FillPattern(uint32_t seed, uint64_t offset, unsigned char* out, size_t n);
std::string PatternBytes(uint32_t seed, uint64_t size);

}  // namespace testdata
