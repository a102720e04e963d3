#include "core/events.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/text.h"

namespace core {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of the well-formed UTF-8 sequence of length bytes at the start of text.
char32_t DecodeUtf8(std::string_view text, size_t length) {
  char32_t code = static_cast<unsigned char>(text[0]);
  if (length > 1) code &= 0x7Fu >> length;
  for (size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3Fu);
  return code;
}

// Characters that change how a line reads without being seen: the C1 controls, the line and
// paragraph separators (a line break to many readers), and the bidirectional controls (Unicode's
// Bidi_Control), which can show a text in an order other than its own.
bool IsInvisibleControl(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || code == 0x061C ||
         code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// What starts at text[at]: one byte for C0, DEL and a byte that starts no well-formed UTF-8
// sequence; a whole sequence for any other character.
struct Piece {
  enum Kind { Plain, Control, Undecodable };
  size_t length;
  Kind kind;
  bool escaped() const { return kind != Plain; }
};
Piece PieceAt(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return {1, Piece::Control};
  if (byte < 0x80) return {1, Piece::Plain};
  const size_t length = platform::Utf8SequenceLength(text.substr(at));
  if (length == 0) return {1, Piece::Undecodable};
  const bool control = IsInvisibleControl(DecodeUtf8(text.substr(at), length));
  return {length, control ? Piece::Control : Piece::Plain};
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

void Send(OperationContext& context, const std::string& line) {
  if (context.EventSink) context.EventSink(line);
}

void EmitTextEvent(OperationContext& context, std::string_view kind, std::string_view text,
                   std::string_view tone) {
  Send(context, TextEventLine(kind, text, tone));
}

}  // namespace

void EmitStatus(OperationContext& context, std::string_view text, std::string_view tone) {
  EmitTextEvent(context, "status", text, tone);
}

void EmitLog(OperationContext& context, std::string_view text, std::string_view tone) {
  EmitTextEvent(context, "log", text, tone);
}

std::string LogEventLine(std::string_view text, std::string_view tone) {
  return TextEventLine("log", text, tone);
}

void EmitProgress(OperationContext& context, double pct) {
  const auto tenths = static_cast<long long>(pct * 10.0);
  if (tenths == context.progressTenths) return;
  context.progressTenths = tenths;
  char line[64];
  std::snprintf(line, sizeof line, "{\"ev\":\"progress\",\"pct\":%.1f}", pct);
  Send(context, line);
}

bool EmitDone(OperationContext& context, std::string_view op, bool ok, std::string_view text) {
  std::string line = "{\"ev\":\"done\",\"op\":\"";
  line.append(op).append("\",\"ok\":").append(ok ? "true" : "false");
  line.append(",\"text\":\"").append(JsonEscape(text)).append("\"}");
  Send(context, line);
  return ok;
}

void ResetProgress(OperationContext& context) { context.progressTenths = -1; }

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

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Piece piece = PieceAt(text, i);
    if (!piece.escaped()) {
      out.append(text.substr(i, piece.length));
      i += piece.length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    char escaped[8];
    if (byte == '\t' || byte == '\n' || byte == '\r') {
      std::snprintf(escaped, sizeof escaped, "\\%c", byte == '\t' ? 't' : byte == '\n' ? 'n' : 'r');
    } else if (piece.length == 1) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\u%04x",
                    static_cast<unsigned>(DecodeUtf8(text.substr(i), piece.length)));
    }
    out += escaped;
    i += piece.length;
  }
  return out;
}

std::string PathForDisplay(std::wstring_view path) {
  return EscapeControls(platform::WideToUtf8(path));
}

bool HasControlCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const Piece piece = PieceAt(text, i);
    if (piece.kind == Piece::Control) return true;
    i += piece.length;
  }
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

EventSinkFn PrepareSink() {
  // What "--prepare" reports between events.
  struct Progress {
    std::string status = "Starting";
    double fraction = 0.0;
  };
  return [progress = Progress()](const std::string& line) mutable {
    const std::string kind = JsonGetString(line, "ev");
    if (kind == "done") {
      platform::WriteStdout(JsonGetString(line, "text") + "\n");
      return;
    }
    if (kind == "status" || kind == "log") {
      progress.status = JsonGetString(line, "text");
    } else if (kind == "progress") {
      const size_t at = line.find("\"pct\":");
      if (line.size() >= 6 && at != std::string::npos)
        progress.fraction = std::strtod(line.c_str() + at + 6, nullptr) / 100.0;
    }
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%.3f", progress.fraction);
    platform::WriteStdout(std::string("progress ") + fraction + " " + progress.status + "\n");
  };
}

}  // namespace core
