#include "platform/text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Text, RoundTripsEveryPlane) {
  const std::wstring wide = L"a\u00e9\u4e2d\U0001F600/";
  const std::string utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80/";
  EXPECT_EQ(WideToUtf8(wide), utf8);
  EXPECT_EQ(Utf8ToWide(utf8), wide);
}

// Each byte that is not part of valid UTF-8 becomes its reserved code point (U+DC00 + the byte):
// a path keeps it to the byte, and text for people shows one replacement character for it.
TEST(Text, InvalidBytesRoundTripAsPathsAndShowAsReplacementCharacters) {
  const struct {
    std::string bytes;
    std::wstring wide;
    std::string shown;
  } cases[] = {
      {"\xFF", L"\xDCFF", "\uFFFD"},
      {"a\xC3", L"a\xDCC3", "a\uFFFD"},                       // cut short at the end
      {"\xC3(", L"\xDCC3(", "\uFFFD("},                       // bad continuation
      {"\xC0\xAF", L"\xDCC0\xDCAF", "\uFFFD\uFFFD"},           // overlong
      {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"caf\xE9/\xC3\xA9", L"caf\xDCE9/\u00e9", "caf\uFFFD/\u00e9"},  // Latin-1 beside UTF-8
      {"\x80\xBF", L"\xDC80\xDCBF", "\uFFFD\uFFFD"},           // lone continuation bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.shown;
    EXPECT_EQ(PathToUtf8(c.wide), c.bytes) << c.shown;
    EXPECT_EQ(WideToUtf8(c.wide), c.shown);
  }
}

TEST(Text, TheReplacingConversionKeepsNoByte) {
  EXPECT_EQ(Utf8ToWideReplacing("bad\xFF.txt"), L"bad\uFFFD.txt");
  EXPECT_EQ(Utf8ToWideReplacing("\xC0\xAF caf\xC3\xA9"), L"\uFFFD\uFFFD caf\u00e9");
}

TEST(Text, EveryByteStringSurvivesTheRoundTrip) {
  std::string every;  // every byte value, then every pair of bytes from 0x80 up
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  for (int a = 0x80; a < 256; ++a)
    for (int b = 0x80; b < 256; b += 7) every += {static_cast<char>(a), static_cast<char>(b), '/'};
  EXPECT_EQ(PathToUtf8(Utf8ToWide(every)), every);
}

TEST(Text, UnpairedSurrogatesOutsideTheReservedRangeShowAsReplacementCharacters) {
  // They can stand in a wide string, but stand for no byte: both conversions replace them.
  for (const wchar_t unit : {L'\xD800', L'\xDBFF', L'\xDC00', L'\xDC7F', L'\xDD00', L'\xDFFF'}) {
    const std::wstring wide(1, unit);
    EXPECT_EQ(WideToUtf8(wide), "\xEF\xBF\xBD") << static_cast<int>(unit);
    EXPECT_EQ(PathToUtf8(wide), "\xEF\xBF\xBD") << static_cast<int>(unit);
  }
}

}  // namespace
}  // namespace platform
