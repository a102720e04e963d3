// Feeds arbitrary bytes to the reader of the compression buffer format the payloads are carried
// in: the header check and, when the header passes, the decompression of every block. Beyond the
// sanitizers' checks: the decompressor takes only an output of exactly the recorded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/compression.h"

namespace {

// Far more than LZMS makes of an input of -max_len bytes, small enough that one run never asks
// for more memory than the fuzzer allows (the output, and a decompressor made for blocks of at
// most this size).
constexpr uint64_t kMaxOutput = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> buffer(data, size);
  const uint64_t unpacked = platform::LzmsBufferSize(buffer);
  if (unpacked == 0 || unpacked > kMaxOutput) return 0;
  std::vector<uint8_t> out(static_cast<size_t>(unpacked) + 1);
  // One byte too many or too few is refused before any block is touched.
  if (platform::LzmsDecompressBuffer(buffer, out)) std::abort();
  if (platform::LzmsDecompressBuffer(buffer, std::span(out).first(out.size() - 2))) std::abort();
  platform::LzmsDecompressBuffer(buffer, std::span(out).first(out.size() - 1));
  return 0;
}
