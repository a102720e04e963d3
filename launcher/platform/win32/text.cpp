// The system converter for both directions, as the Windows program converts at every boundary.
// No flags: invalid input becomes U+FFFD instead of failing the conversion.
#include "platform/text.h"

#include <windows.h>

#include <climits>

namespace platform {

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return std::string();
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string out(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), needed);
  return out;
}

// Windows file names are UTF-16 already: the system converter serves for names read from inside
// files and for paths stored as text alike.
std::wstring Utf8ToWideReplacing(std::string_view text) { return Utf8ToWide(text); }

std::string PathToUtf8(std::wstring_view path) { return WideToUtf8(path); }

void AppendUtf8(std::string& out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  std::wstring units;
  if (code >= 0x10000) {
    units += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
    units += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    units += static_cast<wchar_t>(code);
  }
  out += WideToUtf8(units);
}

// The shortest prefix that the system converter takes without an invalid byte: it refuses
// overlong forms, surrogates and values past U+10FFFF.
size_t Utf8SequenceLength(std::string_view text) {
  for (size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(length),
                            nullptr, 0) > 0)
      return length;
  }
  return 0;
}

}  // namespace platform
