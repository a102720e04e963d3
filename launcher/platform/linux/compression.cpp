// The Compression API's buffer format read by hand, with wimlib's LZMS decompressor for the blocks.
#include "platform/compression.h"

#include <wimlib.h>
#include <zlib.h>

#include <algorithm>
#include <array>

namespace platform {
namespace {

// The buffer header. Every offset of the format lives here.
namespace header {
constexpr size_t kMagic = 0;       // 6 bytes: 0A 51 E5 C0 and the header size 0x0018
constexpr size_t kChecksum = 6;    // low byte of the CRC-32 of the other 23 header bytes
constexpr size_t kAlgorithm = 7;   // 5 = LZMS
constexpr size_t kTotalSize = 8;   // uncompressed size of the whole buffer, 64-bit little-endian
constexpr size_t kBlockSize = 16;  // uncompressed size of every block but the last, same form
constexpr size_t kSize = 24;
}  // namespace header

constexpr std::array<uint8_t, 6> kMagicBytes = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00};
constexpr uint8_t kAlgorithmLzms = 5;
constexpr size_t kBlockPrefixSize = 4;  // each block: 32-bit little-endian compressed size, data
// wimlib's LZMS decompressor handles blocks of at most 2^30 bytes.
constexpr uint64_t kMaxBlockSize = uint64_t{1} << 30;

uint64_t ReadLe(std::span<const uint8_t> bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint64_t{bytes[offset + i]} << (8 * i);
  return value;
}

uint8_t HeaderChecksum(std::span<const uint8_t> buffer) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, buffer.data(), header::kChecksum);
  crc = crc32(crc, buffer.data() + header::kChecksum + 1,
              static_cast<uInt>(header::kSize - header::kChecksum - 1));
  return static_cast<uint8_t>(crc & 0xFF);
}

struct Header {
  uint64_t totalSize = 0;
  uint64_t blockSize = 0;
};

bool ReadHeader(std::span<const uint8_t> buffer, Header& out) {
  if (buffer.size() < header::kSize) return false;
  if (!std::equal(kMagicBytes.begin(), kMagicBytes.end(), buffer.begin() + header::kMagic))
    return false;
  if (buffer[header::kChecksum] != HeaderChecksum(buffer)) return false;
  if (buffer[header::kAlgorithm] != kAlgorithmLzms) return false;
  out.totalSize = ReadLe(buffer, header::kTotalSize, 8);
  out.blockSize = ReadLe(buffer, header::kBlockSize, 8);
  return out.totalSize > 0 && out.blockSize > 0 && out.blockSize <= kMaxBlockSize;
}

// Walks the block prefixes without decompressing: the blocks that the sizes call for must be
// present and fill the buffer exactly. A size damaged in the header is caught here, before anyone
// allocates memory for it.
bool BlocksFit(std::span<const uint8_t> buffer, const Header& parsed) {
  size_t in = header::kSize;
  for (uint64_t produced = 0; produced < parsed.totalSize; produced += parsed.blockSize) {
    if (buffer.size() - in < kBlockPrefixSize) return false;
    const uint64_t packed = ReadLe(buffer, in, kBlockPrefixSize);
    in += kBlockPrefixSize;
    if (packed == 0 || packed > buffer.size() - in) return false;
    in += static_cast<size_t>(packed);
    if (parsed.totalSize - produced <= parsed.blockSize) break;
  }
  return in == buffer.size();
}

class Decompressor {
 public:
  explicit Decompressor(size_t maxBlock) {
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, maxBlock, &handle_) != 0)
      handle_ = nullptr;
  }
  ~Decompressor() { wimlib_free_decompressor(handle_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool Ok() const { return handle_ != nullptr; }
  bool Run(std::span<const uint8_t> in, std::span<uint8_t> out) {
    return wimlib_decompress(in.data(), in.size(), out.data(), out.size(), handle_) == 0;
  }

 private:
  wimlib_decompressor* handle_ = nullptr;
};

}  // namespace

uint64_t LzmsBufferSize(std::span<const uint8_t> buffer) {
  Header parsed;
  return ReadHeader(buffer, parsed) && BlocksFit(buffer, parsed) ? parsed.totalSize : 0;
}

bool LzmsDecompressBuffer(std::span<const uint8_t> buffer, std::span<uint8_t> out) {
  Header parsed;
  if (!ReadHeader(buffer, parsed) || !BlocksFit(buffer, parsed) || out.size() != parsed.totalSize)
    return false;
  Decompressor decompressor(static_cast<size_t>(std::min(parsed.blockSize, parsed.totalSize)));
  if (!decompressor.Ok()) return false;

  size_t in = header::kSize;
  uint64_t produced = 0;
  while (produced < parsed.totalSize) {
    if (buffer.size() - in < kBlockPrefixSize) return false;
    const uint64_t packed = ReadLe(buffer, in, kBlockPrefixSize);
    in += kBlockPrefixSize;
    if (packed == 0 || packed > buffer.size() - in) return false;
    const uint64_t unpacked = std::min(parsed.blockSize, parsed.totalSize - produced);
    if (!decompressor.Run(buffer.subspan(in, static_cast<size_t>(packed)),
                          out.subspan(static_cast<size_t>(produced), static_cast<size_t>(unpacked))))
      return false;
    in += static_cast<size_t>(packed);
    produced += unpacked;
  }
  // Bytes after the last block mean the sizes in the header do not describe this buffer.
  return in == buffer.size();
}

}  // namespace platform
