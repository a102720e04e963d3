// What the INI targets share: the names they pick from, and what a value written must read back
// as. Written from the profile functions' documented rules, sharing nothing with the engine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Names the launcher uses, and spellings of them that differ only in case.
inline constexpr std::array<std::string_view, 4> kSections = {"Video", "video", "Launcher",
                                                              "Labels"};
inline constexpr std::array<std::string_view, 6> kKeys = {"Width", "WIDTH", "SkipLauncher",
                                                          "Slot1", "Sfx",   "Monitor"};
// Never a value the file could hold, so an absent key shows.
inline constexpr std::string_view kAbsent =
    "\x01"
    "absent";

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
inline bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
    }
    const unsigned second = length > 1 ? byte(i + 1) : 0x80;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A value that reads back as written: UTF-8 short enough for the read buffer, without blanks at
// either end (trimmed), an enclosing pair of quotes (removed), or a NUL (the end of a C string).
inline bool IsPlain(std::string_view value) {
  if (value.size() > 511 || !IsUtf8(value) || value.find('\0') != std::string_view::npos ||
      value.find('\r') != std::string_view::npos) {
    return false;
  }
  if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                         value.back() == '\t')) {
    return false;
  }
  return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front());
}

// One input of the INI targets: one byte picking the key written, one picking the key read, the
// value (up to the first line feed), then the file's bytes.
struct IniInput {
  std::string_view writtenSection, writtenKey, readSection, readKey;
  std::string value;
  std::string_view file;
  // The key read is the key written, in any spelling.
  bool SameKey() const {
    return SameName(readSection, writtenSection) && SameName(readKey, writtenKey);
  }
};

inline bool ParseIniInput(const uint8_t* data, size_t size, IniInput& input) {
  if (size < 2) return false;
  input.writtenSection = kSections[data[0] % kSections.size()];
  input.writtenKey = kKeys[(data[0] / kSections.size()) % kKeys.size()];
  input.readSection = kSections[data[1] % kSections.size()];
  input.readKey = kKeys[(data[1] / kSections.size()) % kKeys.size()];
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t lineFeed = rest.find('\n');
  input.value = std::string(rest.substr(0, lineFeed));
  input.file = lineFeed == std::string_view::npos ? std::string_view() : rest.substr(lineFeed + 1);
  return true;
}

}  // namespace fuzz
