// The INI engine: what the Windows profile functions do, over text. The profile functions of
// platform/profile.h apply it to files; the key store keeps its text with it too.
//
// Names compare without regard to ASCII case; blanks and tabs around names and values are ignored;
// only the first section of a name is searched and in it the first key of a name wins. A write
// changes only the line of its key (keeping the file's spelling of the name) and keeps every
// other byte of the file. Lines end with "\r\n", "\n" or "\r". Files are UTF-8 (a Latin-1 byte
// reads as its character), or UTF-16LE after a byte-order mark, which a write keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Values are cut to bufferChars - 1 characters, as a read into a buffer of that size would be.
inline constexpr size_t kIniBufferChars = 512;

// The value of key in section, or fallback when the key (or the section) is absent. The result is
// always UTF-8: a byte of the file that is not valid UTF-8 is read as a Latin-1 character.
std::string IniGetString(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback, size_t bufferChars = kIniBufferChars);

// The value read as an integer: leading blanks, an optional sign, decimal digits or "0x" and hex
// digits, up to the first other character. Absent or empty gives fallback; no digits gives 0.
// Like the profile reader's, the number has 32 bits: digits wrap modulo 2^32 and the result is
// read as signed ("4294967295" gives -1).
long IniGetInt(std::string_view text, std::string_view section, std::string_view key,
               long fallback);

// The value of key in section as the text holds it, one enclosing pair of quotes removed but its
// bytes otherwise unchanged and uncut; nullopt when the key (or the section) is absent. For a
// store whose values must come back byte for byte (paths that are not UTF-8).
std::optional<std::string> IniGetRaw(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with key set to value, or with the key's line removed when value is empty (nullopt).
// A section, key or value holding a line break is refused: the text comes back unchanged.
std::string IniSetString(std::string_view text, std::string_view section, std::string_view key,
                         const std::optional<std::string>& value);

// A profile file's bytes as text for the functions above: UTF-16LE after a byte-order mark becomes
// UTF-8; anything else stands as it is.
std::string IniTextOfBytes(std::string_view bytes);

// The same on a profile file's bytes, as the file functions of platform/profile.h read and write
// them: UTF-8 (a Latin-1 byte reads as its character), or UTF-16LE after a byte-order mark, which
// an edit keeps.
std::string IniBytesGetString(std::string_view bytes, std::string_view section,
                              std::string_view key, std::string_view fallback);
enum class IniEdit { Changed, Unchanged, Refused };
// bytes with key set to value, or with the key's line removed (nullopt). A section, key or value
// holding a line break is refused, and bytes stay as they were.
IniEdit IniBytesSetString(std::string& bytes, std::string_view section, std::string_view key,
                          const std::optional<std::string>& value);

}  // namespace platform
