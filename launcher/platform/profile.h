// Profile (INI) files, as the system's profile functions read and write them: one value of one
// section at a time, the rest of the file kept byte for byte. Texts are UTF-8; paths are wide.
//
// Names compare without regard to ASCII case; blanks and tabs around names and values are ignored;
// only the first section of a name is searched and in it the first key of a name wins. Values are
// cut to 511 characters, as a read into a 512-character buffer would be.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of key in section, or fallback when the file, the section or the key is missing. A
// read never creates the file.
std::string IniFileGetString(const std::wstring& path, std::string_view section,
                             std::string_view key, std::string_view fallback);

// The value read as an integer: leading blanks, an optional sign, decimal digits or "0x" and hex
// digits, up to the first other character. Absent or empty gives fallback; no digits gives 0.
// The number has 32 bits: digits wrap modulo 2^32 and the result is read as signed.
long IniFileGetInt(const std::wstring& path, std::string_view section, std::string_view key,
                   long fallback);

// Sets key in section to value, or removes the key's line when value is nullopt (the section's
// header stays). The first write creates the file, never its folder. False, with the reason in
// error, when the file cannot be read or written (a read-only file is never replaced), or when a
// text holds a line break.
bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value, std::string& error);
bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value);

}  // namespace platform
