// Conversions between the UTF-8 text that the program shows and sends, and the wide strings that
// hold paths and every operating-system argument.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Invalid input (unpaired surrogates, broken UTF-8) becomes U+FFFD, never an error.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// The separator that joins path pieces. Callers join by plain concatenation and write suffixes
// with a leading separator: dir + kSep + L"game".
#if defined(_WIN32)
inline constexpr wchar_t kSep = L'\\';
#else
inline constexpr wchar_t kSep = L'/';
#endif

// A relative path written with '/' in the source, turned into this platform's separators, so that
// suffixes read the same everywhere: dir + NativePath(L"/game/default.img").
std::wstring NativePath(std::wstring_view slashPath);

}  // namespace platform
