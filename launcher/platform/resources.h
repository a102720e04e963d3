// Read-only data carried inside the program's own file: the payload programs and the icon.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// The ids the program carries.
inline constexpr int kResourceIcon = 1;           // the program icon (PNG)
inline constexpr int kResourceGamePayload = 101;  // the game executable, LZMS buffer
inline constexpr int kResourceImageTool = 102;    // the image tool, LZMS buffer

// The bytes of one resource; empty when the program carries none with that id.
std::span<const uint8_t> LinkedResource(int id);

// The SHA-256 digest (32 bytes) of a payload's unpacked content, recorded when the program was
// built; empty for ids that are not payloads.
std::span<const uint8_t> PayloadDigest(int id);

}  // namespace platform
