// Conversions between the UTF-8 text that the program shows and sends, and the wide strings that
// hold paths and every operating-system argument.
//
// A Linux file name is any string of bytes, UTF-8 or not, and must come back unchanged from a
// round trip through a wide string: a byte that is not part of valid UTF-8 becomes a reserved code
// point, U+DC00 plus the byte (U+DC80 to U+DCFF, lone surrogates that valid UTF-8 never yields),
// and PathToUtf8 turns it back into that byte. Text for people shows U+FFFD in its place.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text to show or send: a reserved code point, or any other unpaired surrogate, becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Never fails: each byte that is not part of valid UTF-8 becomes its reserved code point (U+FFFD
// on Windows, where file names are UTF-16 and such a byte can name no file).
std::wstring Utf8ToWide(std::string_view text);
// As the system converter does on Windows: each byte that is not part of valid UTF-8 becomes
// U+FFFD. For names that come from inside a file (a package's file table), which are not this
// system's file names and are made the same on every system.
std::wstring Utf8ToWideReplacing(std::string_view text);
// The bytes a path stands for: UTF-8, with each reserved code point turned back into its byte, so
// that Utf8ToWide(PathToUtf8(path)) == path. For the system's calls and for places that store a
// path to read it back; never for text on screen.
std::string PathToUtf8(std::wstring_view path);

// Appends the UTF-8 form of one code point; a surrogate or a value past U+10FFFF, which UTF-8
// cannot carry, appends U+FFFD.
void AppendUtf8(std::string& out, char32_t code);
// The length of the well-formed UTF-8 sequence at the start of text (overlong forms, surrogates
// and values past U+10FFFF are not), or 0 when it starts with none.
size_t Utf8SequenceLength(std::string_view text);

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
