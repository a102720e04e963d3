// The system's compression service in the one form the program uses: a whole buffer compressed
// with LZMS in the buffer format of the Windows Compression API (a 24-byte header recording the
// algorithm and the sizes, then the compressed blocks).
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// The uncompressed size that the buffer's header records; 0 when the header is not a sound LZMS
// buffer header (magic, header checksum, algorithm, sizes) or the blocks that the sizes call for do
// not fill the buffer exactly.
uint64_t LzmsBufferSize(std::span<const uint8_t> buffer);

// Decompresses the whole buffer into out, which must be exactly LzmsBufferSize(buffer) bytes.
// False when the header is unsound, a block is damaged or cut short, or the blocks do not add up
// to the recorded size; out then holds no meaningful data.
bool LzmsDecompressBuffer(std::span<const uint8_t> buffer, std::span<uint8_t> out);

}  // namespace platform
