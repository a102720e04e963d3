// vnr-pack-payload: compresses one file into the buffer format of the Windows Compression API with
// the LZMS algorithm, the form in which the launcher carries its payloads.
//
//   vnr-pack-payload INPUT OUTPUT [--block-size BYTES] [--digest-out FILE]
//
// --digest-out also writes the 32-byte SHA-256 digest of the input, which the program keeps
// beside the payload to check what it unpacks (LZMS blocks carry no checksum of their own).
//
// The output is a 24-byte header and the compressed blocks:
//   0  6 bytes   0A 51 E5 C0 18 00 (magic and header size)
//   6  1 byte    low byte of the CRC-32 of header bytes 0-5 and 7-23
//   7  1 byte    algorithm, 5 = LZMS
//   8  8 bytes   uncompressed size of the whole input, little-endian
//   16 8 bytes   uncompressed size of one block (the last may be shorter), little-endian
//   24 ...       per block: compressed size (4 bytes, little-endian) and that many LZMS bytes
//
// Written on its own, without the launcher's reader, so that a fault in one cannot hide in the other.
#include <openssl/evp.h>
#include <wimlib.h>
#include <zlib.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kDefaultBlockSize = size_t{32} << 20;
constexpr size_t kMaxBlockSize = size_t{1} << 30;
// wimlib's LZMS compressor refuses blocks shorter than this.
constexpr size_t kMinBlockSize = 4;

void PutLe(std::vector<uint8_t>& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool ReadInput(const char* path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::vector<uint8_t> Header(uint64_t total, uint64_t block) {
  std::vector<uint8_t> out = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00, 0x00, 0x05};
  PutLe(out, total, 8);
  PutLe(out, block, 8);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data(), 6);
  crc = crc32(crc, out.data() + 7, 17);
  out[6] = static_cast<uint8_t>(crc & 0xFF);
  return out;
}

bool Pack(const std::vector<uint8_t>& input, size_t blockSize, std::vector<uint8_t>& out) {
  const size_t maxBlock = std::min(blockSize, input.size());
  wimlib_compressor* compressor = nullptr;
  if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, maxBlock, 0, &compressor) != 0)
    return false;
  out = Header(input.size(), blockSize);
  // LZMS may grow data that does not compress; leave it room rather than storing blocks raw,
  // because the format has no raw blocks.
  std::vector<uint8_t> packed(maxBlock + maxBlock / 8 + 65536);
  bool ok = true;
  for (size_t at = 0; at < input.size() && ok; at += blockSize) {
    const size_t n = std::min(blockSize, input.size() - at);
    const size_t got = wimlib_compress(input.data() + at, n, packed.data(), packed.size(), compressor);
    ok = got > 0 && got <= UINT32_MAX;
    PutLe(out, got, 4);
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(got));
  }
  wimlib_free_compressor(compressor);
  return ok;
}

bool WriteOutput(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::remove(path);
  return static_cast<bool>(file);
}

std::vector<uint8_t> Sha256(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  digest.resize(length);
  return digest;
}

int Fail(const std::string& message) {
  std::cerr << "vnr-pack-payload: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  size_t blockSize = kDefaultBlockSize;
  const char* digestOut = nullptr;
  bool usage = argc < 3;
  for (int i = 3; i + 1 < argc && !usage; i += 2) {
    if (std::strcmp(argv[i], "--block-size") == 0) blockSize = std::strtoull(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--digest-out") == 0) digestOut = argv[i + 1];
    else usage = true;
  }
  if (usage || argc % 2 == 0) {
    std::cerr << "usage: vnr-pack-payload INPUT OUTPUT [--block-size BYTES] [--digest-out FILE]\n";
    return 2;
  }
  if (blockSize == 0 || blockSize > kMaxBlockSize) return Fail("the block size must be 1 to 2^30 bytes");
  std::vector<uint8_t> input;
  if (!ReadInput(argv[1], input)) return Fail(std::string("cannot read ") + argv[1]);
  const size_t last = input.size() % blockSize;
  if (input.size() < kMinBlockSize || (last != 0 && last < kMinBlockSize))
    return Fail("LZMS cannot hold a block under 4 bytes: choose another block size");
  std::vector<uint8_t> out;
  if (!Pack(input, blockSize, out)) return Fail("compression failed");
  if (!WriteOutput(argv[2], out)) return Fail(std::string("cannot write ") + argv[2]);
  if (digestOut != nullptr && !WriteOutput(digestOut, Sha256(input)))
    return Fail(std::string("cannot write ") + digestOut);
  return 0;
}
