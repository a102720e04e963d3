/*
 * Builds, in memory, a simple executable container and the patches that go with it. An executable
 * is the tag VXEX, two lengths, the header and the code; a patch is the tag VXEP, a record count,
 * a digest that names its executable, and the records. Filler bytes come from a seeded Pattern, so
 * the same seed and sizes give the same result. The demo pair fits together because both halves
 * use the same constants.
 */
#include "testdata/game_executable.h"

#include <openssl/evp.h>

#include <algorithm>

namespace testdata {
namespace {

constexpr uint32_t kDemoSeed = 0x4B2E91D7;  // the game's title id
constexpr size_t kDemoHeaderSize = 4096;
constexpr size_t kDemoCodeSize = 768 * 1024;

// Writes the low byte first: 0x0102 with width 4 becomes 02 01 00 00.
void PutLe(std::string& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// xorshift32: a fixed, portable sequence, so that generated files never change between builds.
class Pattern {
 public:
  // Seed 0 is replaced because a zero state would only ever produce zeros.
  explicit Pattern(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::string Bytes(size_t n) {
    std::string out(n, '\0');
    for (auto& byte : out) byte = static_cast<char>(Next() & 0xFF);
    return out;
  }

 private:
  uint32_t state_;
};

std::string PatchBody(const std::string& digest, const std::vector<PatchRecord>& records) {
  std::string out = "VXEP";
  PutLe(out, records.size(), 4);
  out += digest;
  for (const auto& record : records) {
    // Each record is an 8-byte offset, a 4-byte length and then the bytes, with no padding between
    // records.
    PutLe(out, record.offset, 8);
    PutLe(out, record.bytes.size(), 4);
    out += record.bytes;
  }
  return out;
}

}  // namespace

std::string Sha256Raw(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string MakeExecutable(const std::string& header, const std::string& code) {
  std::string out = "VXEX";
  PutLe(out, header.size(), 4);
  PutLe(out, code.size(), 8);
  return out + header + code;
}

std::string MakeSeededExecutable(uint32_t seed, size_t headerSize, size_t codeSize) {
  Pattern pattern(seed);
  // Drawn in a statement of its own because C++ leaves the order of argument evaluation open, and
  // header and code take their bytes from the same sequence.
  std::string header = pattern.Bytes(headerSize);
  return MakeExecutable(header, pattern.Bytes(codeSize));
}

std::string MakePatch(const std::string& xex, const std::vector<PatchRecord>& records) {
  return PatchBody(Sha256Raw(xex), records);
}

std::string MakePatchForDigest(const std::string& digest, const std::vector<PatchRecord>& records) {
  return PatchBody(digest, records);
}

std::vector<PatchRecord> SeededPatchRecords(uint32_t seed, size_t codeSize) {
  // The changed seed starts another sequence than the one that filled the executable.
  Pattern pattern(seed ^ 0xA5A5A5A5u);
  std::vector<PatchRecord> records;
  if (codeSize == 0) return records;
  for (int i = 0; i < 12; ++i) {
    // The length is 16 to 2063 bytes, capped at the code size, and the offset is chosen so that
    // the record ends within the code. With 100 bytes of code a length of 100 leaves only offset
    // 0. Records may overlap.
    const size_t length = std::min<size_t>(codeSize, 16 + pattern.Next() % 2048);
    const size_t offset = pattern.Next() % (codeSize - length + 1);
    records.push_back({offset, pattern.Bytes(length)});
  }
  return records;
}

std::string DemoExecutable() { return MakeSeededExecutable(kDemoSeed, kDemoHeaderSize, kDemoCodeSize); }

std::string DemoPatch() {
  return MakePatch(DemoExecutable(), SeededPatchRecords(kDemoSeed, kDemoCodeSize));
}

}  // namespace testdata
