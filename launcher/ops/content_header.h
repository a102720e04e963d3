// The ".header" record written beside an unpacked content package, so that the game sees the
// package as the console would have stored it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

// Writes folder + ".header": the device, the content type, the package's display name as stored
// in its header (UTF-16 big-endian) and the package's file name (1 to 42 bytes). False when the
// name does not fit or the file cannot be written whole.
bool WriteContentHeader(uint32_t contentType, const std::array<uint8_t, 256>& displayName,
                        const std::wstring& folder, const std::string& packageName);

}  // namespace core
