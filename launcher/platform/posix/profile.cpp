#include "platform/profile.h"

#include <cctype>
#include <vector>

#include "platform/files.h"
#include "platform/posix/ini_engine.h"
#include "platform/text.h"

namespace platform {
namespace {

// The largest file the engine reads; settings files are a few kilobytes.
constexpr uint64_t kMaxIniFileBytes = 16u << 20;

struct Line {
  size_t begin = 0;  // offset of the first byte
  size_t end = 0;    // offset just past the line's content, before "\r\n" or "\n"
  size_t next = 0;   // offset of the next line
};

// A byte-order mark that some editors put at the start of a UTF-8 file; it belongs to no line, so
// the first section header is still recognised, and it is kept on write.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t begin = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  while (begin < text.size()) {
    size_t newline = text.find('\n', begin);
    const size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (end > begin && text[end - 1] == '\r') --end;
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// "[name]" gives name; a line that is not a section header gives nullopt.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const size_t close = line.find(']');
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyLine {
  std::string_view name;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// Where a section and its key sit in the text.
struct Location {
  bool sectionFound = false;
  size_t sectionLine = 0;        // index of the header line
  size_t lastKeyLine = 0;        // index of the section's last key line (the header when none)
  std::optional<size_t> keyLine; // index of the key's line
  std::string_view value;
};

Location Locate(std::string_view text, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
  Location at;
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
    if (const auto name = SectionName(line)) {
      if (inSection) break;  // only the first section of the name counts
      if (SameName(*name, section)) {
        inSection = at.sectionFound = true;
        at.sectionLine = at.lastKeyLine = i;
      }
      continue;
    }
    if (!inSection) continue;
    const auto parsed = ParseKeyLine(line);
    if (!parsed) continue;
    at.lastKeyLine = i;
    if (!at.keyLine && SameName(parsed->name, key)) {
      at.keyLine = i;
      at.value = parsed->value;
    }
  }
  return at;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The length of the well-formed UTF-8 sequence at the start of s, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return length;
}

// The value as UTF-8 of at most maxChars characters. Files are UTF-8, but one saved by an editor
// in a Western code page still reads sensibly: a byte that starts no valid UTF-8 sequence is taken
// as the Latin-1 character of the same number.
std::string DecodeValue(std::string_view value, size_t maxChars) {
  std::string out;
  out.reserve(value.size());
  size_t chars = 0;
  for (size_t i = 0; i < value.size() && chars < maxChars; ++chars) {
    const size_t length = Utf8SequenceLength(value.substr(i));
    if (length > 0) {
      out.append(value.substr(i, length));
      i += length;
    } else {
      const auto latin1 = static_cast<unsigned char>(value[i++]);
      out.push_back(static_cast<char>(0xC0 | (latin1 >> 6)));
      out.push_back(static_cast<char>(0x80 | (latin1 & 0x3F)));
    }
  }
  return out;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string_view LineEnding(std::string_view text) {
  const size_t newline = text.find('\n');
  return (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') ? "\r\n"
                                                                                         : "\n";
}

bool ReadIniText(const std::wstring& path, std::string& text) {
  return platform::ReadWholeFile(path, text, kMaxIniFileBytes);
}

}  // namespace

std::string IniGetString(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback, size_t bufferChars) {
  const Location at = Locate(text, SplitLines(text), section, key);
  const size_t limit = bufferChars == 0 ? 0 : bufferChars - 1;
  return DecodeValue(at.keyLine ? Unquote(at.value) : fallback, limit);
}

long IniGetInt(std::string_view text, std::string_view section, std::string_view key,
               long fallback) {
  const Location at = Locate(text, SplitLines(text), section, key);
  if (!at.keyLine) return fallback;
  std::string_view value = Unquote(at.value);
  if (value.empty()) return fallback;
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  int base = 10;
  if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  unsigned long result = 0;
  for (; i < value.size(); ++i) {
    const int c = static_cast<unsigned char>(value[i]);
    int digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
    else break;
    result = result * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
  }
  const long magnitude = static_cast<long>(result);
  return negative ? -magnitude : magnitude;
}

std::string IniSetString(std::string_view text, std::string_view section, std::string_view key,
                         const std::optional<std::string>& value) {
  // One line holds one key: a line break would spill into lines (and sections) of its own.
  if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value)))
    return std::string(text);
  const std::vector<Line> lines = SplitLines(text);
  const Location at = Locate(text, lines, section, key);
  const std::string_view eol = LineEnding(text);
  std::string out;

  if (at.keyLine) {
    const Line& line = lines[*at.keyLine];
    out.append(text.substr(0, line.begin));
    if (value) {
      out.append(key).append("=").append(*value);
      out.append(text.substr(line.end, line.next - line.end));  // the line's own ending
      if (line.next == line.end) out.append(eol);
    }
    out.append(text.substr(line.next));
    return out;
  }
  if (!value) return std::string(text);

  const std::string keyLine = std::string(key) + "=" + *value;
  if (at.sectionFound) {
    const Line& after = lines[at.lastKeyLine];
    out.append(text.substr(0, after.next));
    if (after.next == after.end) out.append(eol);  // the last line had no ending
    out.append(keyLine).append(eol);
    out.append(text.substr(after.next));
    return out;
  }
  out.assign(text);
  if (!lines.empty() && out.back() != '\n') out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(keyLine).append(eol);
  return out;
}

std::string IniFileGetString(const std::wstring& path, std::string_view section,
                             std::string_view key, std::string_view fallback) {
  std::string text;
  if (!ReadIniText(path, text)) text.clear();
  return IniGetString(text, section, key, fallback);
}

long IniFileGetInt(const std::wstring& path, std::string_view section, std::string_view key,
                   long fallback) {
  std::string text;
  if (!ReadIniText(path, text)) return fallback;
  return IniGetInt(text, section, key, fallback);
}

bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value) {
  if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value))) return false;
  std::string text;
  const bool exists = platform::PathExists(path);
  if (exists && !ReadIniText(path, text)) return false;
  if (!exists && !value) return true;
  const std::string updated = IniSetString(text, section, key, value);
  if (exists && updated == text) return true;
  return platform::WriteFileAtomic(path, updated);
}

std::optional<std::string> IniGetRaw(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const Location at = Locate(text, SplitLines(text), section, key);
  if (!at.keyLine) return std::nullopt;
  return std::string(Unquote(at.value));
}

}  // namespace platform
