/*
 * Turns the reports of a running operation into one-line JSON strings and hands each to the
 * function EventSink points at. The two printing sinks go the other way and take the line apart
 * with JsonGetString, so what the emitters write and what that reader accepts must change
 * together. Progress passes a throttle first, and PrepareSink remembers the latest status and
 * fraction so that its progress lines are complete. Escaping has two layers: JsonEscape keeps the
 * line valid JSON and is undone by the reader, while the visible escapes of EscapeControls survive
 * decoding.
 */
#include "core/events.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/text.h"

namespace core {
namespace {

void DropEvent(const std::string&) {}

// The last value of pct * 10 sent; -1 before the first.
long long g_progressThrottle = -1;

// What "--prepare" reports between events.
std::string g_prepareStatus = "Starting";
// Completion from 0 to 1; it keeps its value while status and log events arrive, so their lines
// repeat the last fraction.
double g_prepareFraction = 0.0;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the control character that starts text[at], 0 when there is none: one byte for
// C0 and DEL, two for a C1 character in UTF-8 (0xC2 followed by 0x80 to 0x9F).
size_t ControlLength(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  // A lone 0xC2 at the end of the text also lands here and is copied unchanged.
  return 0;
}

// The four characters at json[at] read as far as they are hexadecimal, as strtoul would read them.
unsigned ReadHex4(std::string_view json, size_t at) {
  unsigned code = 0;
  // There is no length check here: the caller guarantees four characters from at. "12G4" stops at
  // the G and gives 0x12, yet the caller still steps over all four.
  for (size_t k = 0; k < 4 && HexValue(json[at + k]) >= 0; ++k)
    code = code * 16 + static_cast<unsigned>(HexValue(json[at + k]));
  return code;
}

bool IsHighSurrogate(unsigned code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(unsigned code) { return code >= 0xDC00 && code <= 0xDFFF; }

// The character of a \u escape whose four digits start at json[at]. A character beyond the
// Basic Multilingual Plane is written in JSON as two escapes, a high and a low surrogate: the
// pair is one character, and `used` grows by the second escape's six characters. A surrogate
// without its partner stands for no character and becomes U+FFFD, so that the text stays UTF-8.
unsigned ReadUnicodeEscape(std::string_view json, size_t at, size_t& used) {
  used = 4;
  const unsigned code = ReadHex4(json, at);
  // The ten characters are four digits, the backslash and u, and four more digits; the length test
  // must come before json[at + 4] is read.
  if (IsHighSurrogate(code) && at + 10 <= json.size() && json[at + 4] == '\\' &&
      json[at + 5] == 'u') {
    const unsigned low = ReadHex4(json, at + 6);
    // When the second escape is no low surrogate, used stays 4, so the caller decodes that escape
    // by itself on its next pass.
    if (IsLowSurrogate(low)) {
      used = 10;
      // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  if (IsHighSurrogate(code) || IsLowSurrogate(code)) return 0xFFFD;
  return code;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only text is escaped. The kind and the tone go in as they are, so they must hold no quote,
// backslash or control character.
std::string TextEventLine(std::string_view kind, std::string_view text, std::string_view tone) {
  std::string line = "{\"ev\":\"";
  line.append(kind).append("\",\"text\":\"").append(JsonEscape(text));
  line.append("\",\"tone\":\"").append(tone).append("\"}");
  return line;
}

void EmitTextEvent(std::string_view kind, std::string_view text, std::string_view tone) {
  EventSink(TextEventLine(kind, text, tone));
}

}  // namespace

// Starting at DropEvent instead of null lets the emitters call through the pointer without a
// check.
EventSinkFn EventSink = DropEvent;

void EmitStatus(std::string_view text, std::string_view tone) {
  EmitTextEvent("status", text, tone);
}

void EmitLog(std::string_view text, std::string_view tone) { EmitTextEvent("log", text, tone); }

std::string LogEventLine(std::string_view text, std::string_view tone) {
  return TextEventLine("log", text, tone);
}

void EmitProgress(double pct) {
  // Truncation makes 42.51 and 42.58 both 425, so the second is dropped and a fast loop does not
  // flood the sink.
  const auto tenths = static_cast<long long>(pct * 10.0);
  if (tenths == g_progressThrottle) return;
  g_progressThrottle = tenths;
  char line[64];
  std::snprintf(line, sizeof line, "{\"ev\":\"progress\",\"pct\":%.1f}", pct);
  EventSink(line);
}

bool EmitDone(std::string_view op, bool ok, std::string_view text) {
  std::string line = "{\"ev\":\"done\",\"op\":\"";
  line.append(op).append("\",\"ok\":").append(ok ? "true" : "false");
  line.append(",\"text\":\"").append(JsonEscape(text)).append("\"}");
  EventSink(line);
  return ok;
}

// The throttle outlives a run: without this, a new run whose first value falls in the same tenth
// as the last one sent would report nothing at first.
void ResetProgress() { g_progressThrottle = -1; }

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test below
    // 0x20; the unsigned copy keeps it out of the escape branch.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// For text bound for an event this runs before JsonEscape. A line feed becomes a backslash and an
// n, JsonEscape doubles the backslash, and the reader restores the two visible characters, so the
// printed line stays whole.
std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = ControlLength(text, i);
    if (length == 0) {
      out += text[i++];
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    char escaped[8];
    if (byte == '\t' || byte == '\n' || byte == '\r') {
      std::snprintf(escaped, sizeof escaped, "\\%c", byte == '\t' ? 't' : byte == '\n' ? 'n' : 'r');
    } else if (length == 1) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
    }
    out += escaped;
    i += length;
  }
  return out;
}

std::string PathForDisplay(std::wstring_view path) {
  return EscapeControls(platform::WideToUtf8(path));
}

bool HasControlCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (ControlLength(text, i) != 0) return true;
  return false;
}

// The first quoted match decides: if no colon and string follow it, the result is empty and no
// later match is tried. Quotes inside an emitted text are escaped, so a quoted key within a longer
// text does not match.
std::string JsonGetString(std::string_view json, std::string_view key, size_t from) {
  std::string needle = "\"";
  needle.append(key).append("\"");
  if (from > json.size()) return std::string();
  const size_t found = json.find(needle, from);
  if (found == std::string_view::npos) return std::string();
  size_t i = found + needle.size();
  while (i < json.size() && IsJsonSpace(json[i])) ++i;
  if (i >= json.size() || json[i] != ':') return std::string();
  ++i;
  while (i < json.size() && IsJsonSpace(json[i])) ++i;
  if (i >= json.size() || json[i] != '"') return std::string();
  ++i;

  std::string out;
  // Input that ends before the closing quote yields what was decoded so far.
  while (i < json.size() && json[i] != '"') {
    const char c = json[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= json.size()) {  // a trailing backslash stays
      out += '\\';
      break;
    }
    const char escaped = json[i++];
    switch (escaped) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'u': {
        // With fewer than four characters left, the u is kept and the rest is read as plain text.
        if (i + 4 > json.size()) {
          out += 'u';
          break;
        }
        size_t used = 0;
        platform::AppendUtf8(out, ReadUnicodeEscape(json, i, used));
        i += used;
        break;
      }
      // Dropping the backslash is the whole decoding for an escaped quote, backslash or slash.
      default: out += escaped;
    }
  }
  return out;
}

// A status event with the text "Copying" prints "== Copying"; a log event gets no prefix.
void ConsoleSink(const std::string& line) {
  const std::string kind = JsonGetString(line, "ev");
  if (kind == "progress") return;
  std::string out;
  if (kind == "status") out = "== ";
  else if (kind == "done") out = "DONE ";
  out.append(JsonGetString(line, "text")).append("\n");
  platform::WriteStdout(out);
}

void PrepareSink(const std::string& line) {
  const std::string kind = JsonGetString(line, "ev");
  if (kind == "done") {
    platform::WriteStdout(JsonGetString(line, "text") + "\n");
    return;
  }
  if (kind == "status" || kind == "log") {
    g_prepareStatus = JsonGetString(line, "text");
  } else if (kind == "progress") {
    // The six characters of the key and colon are skipped, and strtod stops at the closing brace:
    // "pct":42.5} gives 0.425.
    const size_t at = line.find("\"pct\":");
    if (line.size() >= 6 && at != std::string::npos)
      g_prepareFraction = std::strtod(line.c_str() + at + 6, nullptr) / 100.0;
  }
  char fraction[32];
  std::snprintf(fraction, sizeof fraction, "%.3f", g_prepareFraction);
  platform::WriteStdout(std::string("progress ") + fraction + " " + g_prepareStatus + "\n");
}

}  // namespace core
