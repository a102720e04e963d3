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

}  // namespace platform
