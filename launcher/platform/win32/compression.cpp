// The Compression API of Cabinet.dll, which reads its own buffer format.
#include "platform/compression.h"

#include <windows.h>
#include <compressapi.h>

namespace platform {
namespace {

class Decompressor {
 public:
  Decompressor() {
    if (!CreateDecompressor(COMPRESS_ALGORITHM_LZMS, nullptr, &handle_)) handle_ = nullptr;
  }
  ~Decompressor() {
    if (handle_ != nullptr) CloseDecompressor(handle_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool Ok() const { return handle_ != nullptr; }
  // MinGW-w64 declares the input without const; the API only reads it.
  bool Run(std::span<const uint8_t> in, void* out, size_t outSize, size_t& produced) {
    SIZE_T size = 0;
    const BOOL ok = Decompress(handle_, const_cast<uint8_t*>(in.data()), in.size(), out, outSize,
                               &size);
    produced = size;
    return ok != 0;
  }

 private:
  DECOMPRESSOR_HANDLE handle_ = nullptr;
};

}  // namespace

uint64_t LzmsBufferSize(std::span<const uint8_t> buffer) {
  Decompressor decompressor;
  if (!decompressor.Ok() || buffer.empty()) return 0;
  // Asked with no output buffer, the API answers with the size that the header records.
  size_t size = 0;
  decompressor.Run(buffer, nullptr, 0, size);
  return size;
}

bool LzmsDecompressBuffer(std::span<const uint8_t> buffer, std::span<uint8_t> out) {
  Decompressor decompressor;
  size_t produced = 0;
  return decompressor.Ok() && !buffer.empty() &&
         decompressor.Run(buffer, out.data(), out.size(), produced) && produced == out.size();
}

}  // namespace platform
