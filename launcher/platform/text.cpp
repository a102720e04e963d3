// One codec for both widths of wchar_t: a code point per unit where it is 32 bits wide (Linux), a
// UTF-16 unit or surrogate pair where it is 16 bits wide (Windows).
#include "platform/text.h"

#include <cstdint>

#include "platform/backend/text.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;
// A byte b that is not part of valid UTF-8 stands as kEscapeBase + b (only bytes from 0x80 on
// can be invalid, so the code points run from U+DC80 to U+DCFF).
constexpr char32_t kEscapeBase = 0xDC00;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsEscapedByte(char32_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

void AppendWide(std::wstring& out, char32_t c) {
  if (kWideIsUtf16 && c >= 0x10000) {
    out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

// The code point at text[i], advancing i past it. A surrogate pair counts as one code point; an
// unpaired surrogate comes back as it is, for the caller to judge.
char32_t NextCodePoint(std::wstring_view text, size_t& i) {
  const auto unit = static_cast<char32_t>(text[i++]);
  if (kWideIsUtf16 && IsHighSurrogate(unit) && i < text.size()) {
    const auto low = static_cast<char32_t>(text[i]);
    if (IsLowSurrogate(low)) {
      ++i;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return unit;
}

// Decodes one sequence at text[i] and advances i past it. A byte that starts no valid sequence
// is taken alone as its reserved code point (so each bad byte shows as one replacement character,
// as the system converter counts them).
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  const char32_t escaped = kEscapeBase + lead;
  int length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return escaped;
  }
  if (i + length > text.size()) {
    ++i;
    return escaped;
  }
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return escaped;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) {
    ++i;
    return escaped;
  }
  i += length;
  return c;
}

// keepBytes: a reserved code point goes back to the byte it stands for (paths), instead of
// showing as U+FFFD (text).
std::string Encode(std::wstring_view text, bool keepBytes) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    if (keepBytes && IsEscapedByte(c)) out += static_cast<char>(c - kEscapeBase);
    else AppendUtf8(out, c);
  }
  return out;
}

// keepBytes: a bad byte stays as its reserved code point, instead of becoming U+FFFD.
std::wstring Decode(std::string_view text, bool keepBytes) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = DecodeUtf8(text, i);
    AppendWide(out, !keepBytes && IsEscapedByte(c) ? kReplacement : c);
  }
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  size_t length = 0;
  return IsEscapedByte(DecodeUtf8(text, length)) ? 0 : length;
}

std::string WideToUtf8(std::wstring_view text) { return Encode(text, false); }
std::string PathToUtf8(std::wstring_view path) { return Encode(path, backend::FileNamesAreBytes()); }
std::wstring Utf8ToWide(std::string_view text) { return Decode(text, backend::FileNamesAreBytes()); }
std::wstring Utf8ToWideReplacing(std::string_view text) { return Decode(text, false); }

}  // namespace platform
