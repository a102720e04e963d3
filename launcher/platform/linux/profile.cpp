#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/linux/ini_engine.h"
#include "platform/text.h"

namespace platform {
namespace {

// The largest file the engine reads; settings files are a few kilobytes.
constexpr uint64_t kMaxIniFileBytes = 16u << 20;

struct Line {
  size_t begin = 0;  // offset of the first byte
  size_t end = 0;    // offset just past the line's content, before "\r\n", "\n" or "\r"
  size_t next = 0;   // offset of the next line
};

// A byte-order mark that some editors put at the start of a UTF-8 file; it belongs to no line, so
// the first section header is still recognised, and it is kept on write.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A UTF-16 little-endian file starts with these two bytes; the profile functions read and write
// such a file in UTF-16, so the engine does too.
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// Lines end with "\r\n", "\n" or, as in files from old Mac editors, "\r" alone.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t begin = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  while (begin < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    size_t next = end;
    if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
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
  std::string_view keyName;      // the key's name as the file spells it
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
      at.keyName = parsed->name;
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

// A surrogate without its partner stands for no character, yet a write must give back the code
// units of every line it does not change as it read them, as the profile functions do. In the text
// such a unit is carried in the three-byte form UTF-8 would give it if it were a character (as
// WTF-8 does), which no well-formed UTF-8 holds: a read shows it as U+FFFD, a write restores it.
bool IsCarriedSurrogate(std::string_view text) {
  if (text.size() < 3) return false;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  return byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF && byte(2) >= 0x80 &&
         byte(2) <= 0xBF;
}

void AppendCarriedSurrogate(std::string& out, uint32_t unit) {
  out += static_cast<char>(0xE0 | (unit >> 12));
  out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (unit & 0x3F));
}

uint32_t CarriedSurrogate(std::string_view text) {
  return ((static_cast<unsigned char>(text[0]) & 0x0Fu) << 12) |
         ((static_cast<unsigned char>(text[1]) & 0x3Fu) << 6) |
         (static_cast<unsigned char>(text[2]) & 0x3Fu);
}

// The value as UTF-8 of at most maxChars characters. Files are UTF-8, but one saved by an editor
// in a Western code page still reads sensibly: a byte that starts no valid UTF-8 sequence is taken
// as the Latin-1 character of the same number.
std::string DecodeValue(std::string_view value, size_t maxChars) {
  std::string out;
  out.reserve(value.size());
  size_t chars = 0;
  for (size_t i = 0; i < value.size() && chars < maxChars; ++chars) {
    if (IsCarriedSurrogate(value.substr(i))) {
      out.append("\xEF\xBF\xBD");  // U+FFFD
      i += 3;
      continue;
    }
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

// The file's own line ending, taken from its first line break ("\n" for a file without one).
std::string_view LineEnding(std::string_view text) {
  const size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos || text[at] == '\n') return "\n";
  return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

// UTF-16LE bytes (after the byte-order mark) as UTF-8; a surrogate without its partner is carried
// as above, and an odd last byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      AppendCarriedSurrogate(out, code);
      continue;
    }
    AppendUtf8(out, code);
  }
  return out;
}

void AppendUtf16Le(std::string& out, uint32_t code) {
  const auto put = [&out](uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  if (code < 0x10000) {
    put(code);
    return;
  }
  code -= 0x10000;
  put(0xD800 + (code >> 10));
  put(0xDC00 + (code & 0x3FF));
}

// UTF-8 text as UTF-16LE bytes. A byte that starts no valid UTF-8 sequence is the Latin-1
// character of the same number, as the reader takes it.
std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size();) {
    if (IsCarriedSurrogate(text.substr(i))) {
      AppendUtf16Le(out, CarriedSurrogate(text.substr(i)));
      i += 3;
      continue;
    }
    const size_t length = Utf8SequenceLength(text.substr(i));
    if (length == 0) {
      AppendUtf16Le(out, static_cast<unsigned char>(text[i++]));
      continue;
    }
    uint32_t code = static_cast<unsigned char>(text[i]);
    if (length > 1) code &= 0x7Fu >> length;
    for (size_t k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    AppendUtf16Le(out, code);
    i += length;
  }
  return out;
}

// A settings file as text, and how it is stored: UTF-8 (or Latin-1) as the bytes stand, or
// UTF-16LE after its byte-order mark, which a write keeps.
struct IniText {
  std::string text;
  bool utf16 = false;
};

IniText TextOfBytes(std::string bytes) {
  IniText file;
  file.utf16 = bytes.starts_with(kUtf16LeBom);
  file.text = file.utf16 ? Utf16LeToUtf8(std::string_view(bytes).substr(kUtf16LeBom.size()))
                         : std::move(bytes);
  return file;
}

bool ReadIniText(const std::wstring& path, IniText& file) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes, kMaxIniFileBytes)) return false;
  file = TextOfBytes(std::move(bytes));
  return true;
}

std::string StoredBytes(const IniText& file) {
  if (!file.utf16) return file.text;
  return std::string(kUtf16LeBom) + Utf8ToUtf16Le(file.text);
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
  uint32_t base = 10;
  if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The profile reader keeps a 32-bit number: any run of digits, however long, wraps modulo
  // 2^32, and the result is that number taken as signed.
  uint32_t result = 0;
  for (; i < value.size(); ++i) {
    const int c = static_cast<unsigned char>(value[i]);
    uint32_t digit;
    if (std::isdigit(c)) digit = static_cast<uint32_t>(c - '0');
    else if (base == 16 && std::isxdigit(c)) digit = static_cast<uint32_t>(std::tolower(c) - 'a' + 10);
    else break;
    result = result * base + digit;
  }
  if (negative) result = 0u - result;
  return static_cast<int32_t>(result);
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
      // The name keeps the file's spelling: the user's "framerate" stays "framerate".
      out.append(at.keyName).append("=").append(*value);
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
  if (!lines.empty() && lines.back().next == lines.back().end) out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(keyLine).append(eol);
  return out;
}

std::string IniFileGetString(const std::wstring& path, std::string_view section,
                             std::string_view key, std::string_view fallback) {
  IniText file;
  if (!ReadIniText(path, file)) file.text.clear();
  return IniGetString(file.text, section, key, fallback);
}

long IniFileGetInt(const std::wstring& path, std::string_view section, std::string_view key,
                   long fallback) {
  IniText file;
  if (!ReadIniText(path, file)) return fallback;
  return IniGetInt(file.text, section, key, fallback);
}

std::string IniTextOfBytes(std::string_view bytes) {
  return TextOfBytes(std::string(bytes)).text;
}

std::string IniBytesGetString(std::string_view bytes, std::string_view section,
                              std::string_view key, std::string_view fallback) {
  return IniGetString(IniTextOfBytes(bytes), section, key, fallback);
}

IniEdit IniBytesSetString(std::string& bytes, std::string_view section, std::string_view key,
                          const std::optional<std::string>& value) {
  if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value)))
    return IniEdit::Refused;
  IniText file = TextOfBytes(bytes);
  std::string updated = IniSetString(file.text, section, key, value);
  if (updated == file.text) return IniEdit::Unchanged;
  file.text = std::move(updated);
  bytes = StoredBytes(file);
  return IniEdit::Changed;
}

bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value, std::string& error) {
  if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value))) {
    error = "a line break cannot be stored";
    return false;
  }
  std::string bytes;
  const bool exists = platform::PathExists(path);
  if (exists && !platform::ReadWholeFile(path, bytes, kMaxIniFileBytes)) {
    error = "the file cannot be read";
    return false;
  }
  if (!exists && !value) return true;
  // A new file is written even when the edit leaves its text as it was: an empty value makes one.
  if (IniBytesSetString(bytes, section, key, value) == IniEdit::Unchanged && exists) return true;
  return platform::WriteFileAtomic(path, bytes, error);
}

bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value) {
  std::string ignored;
  return IniFileSetString(path, section, key, value, ignored);
}

std::optional<std::string> IniGetRaw(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const Location at = Locate(text, SplitLines(text), section, key);
  if (!at.keyLine) return std::nullopt;
  return std::string(Unquote(at.value));
}

}  // namespace platform
