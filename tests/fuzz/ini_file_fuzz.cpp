// Feeds arbitrary settings files to the INI reader and writer the settings panels use (IniRead and
// IniWrite), with one write between two reads. A write changes one key only: any other key reads
// the same before and after it. And a plain value written is the value read back.
//
// Input: one byte picking the key written, one picking the key read, the value (up to the first
// line feed), then the file's bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scratch_folder.h"
#include "settings/profile.h"

namespace {

// Names the launcher uses, and spellings of them that differ only in case.
constexpr std::array<std::string_view, 4> kSections = {"Video", "video", "Launcher", "Labels"};
constexpr std::array<std::string_view, 6> kKeys = {"Width", "WIDTH", "SkipLauncher", "Slot1",
                                                   "Sfx", "Monitor"};
// Never a value the file could hold, so an absent key shows.
constexpr std::string_view kAbsent = "\x01" "absent";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                                  : lead >= 0xE0 && lead <= 0xEF   ? 3
                                  : lead >= 0xF0 && lead <= 0xF4   ? 4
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
bool IsPlain(std::string_view value) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view written[] = {kSections[data[0] % kSections.size()],
                                      kKeys[(data[0] / kSections.size()) % kKeys.size()]};
  const std::string_view read[] = {kSections[data[1] % kSections.size()],
                                   kKeys[(data[1] / kSections.size()) % kKeys.size()]};
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t lineFeed = rest.find('\n');
  const std::string value(rest.substr(0, lineFeed));
  const std::string_view file =
      lineFeed == std::string_view::npos ? std::string_view() : rest.substr(lineFeed + 1);

  const std::filesystem::path path = fuzz::ScratchFolder("ini") / "settings.ini";
  if (!fuzz::PutFile(path, reinterpret_cast<const uint8_t*>(file.data()), file.size())) {
    std::abort();
  }
  const std::string before = core::IniRead(path.wstring(), read[0], read[1], kAbsent);
  const bool stored = core::IniWrite(path.wstring(), written[0], written[1], value);
  const std::string after = core::IniRead(path.wstring(), read[0], read[1], kAbsent);

  if (!SameName(read[0], written[0]) || !SameName(read[1], written[1])) {
    if (after != before) std::abort();
  } else if (stored && IsPlain(value)) {
    if (after != value) std::abort();
  }
  return 0;
}
