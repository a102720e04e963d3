/*
 * Checks the INI engine at two levels. IniGetString, IniGetInt and IniSetString work on a whole
 * file held in a string, so their tests compare text in and text out, down to the last byte and
 * line end. The IniFile functions run the same rules on a path, and their tests use a fresh
 * temporary folder to check encoding, file creation and the success flag as well. Later steps in a
 * file-level test often build on what earlier writes left on disk, so their order matters.
 */
#include "platform/linux/ini_engine.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace platform {
namespace {

// Pins the lookup rules: names match in any case, the first match wins for sections and keys
// alike, blanks around names and values are dropped, and a line splits at its first '='. One pair
// of matching quotes is stripped, so "x y" loses its quotes while the unmatched "a' keeps both
// marks.
TEST(IniRead, FollowsTheProfileRules) {
  // The duplicates are deliberate: the second mode line must lose to the first, and FOV sits under
  // a repeated [display] header, so asking Display for it gives the default. The last section
  // mixes in "\r\n" to show that no carriage return stays in a value.
  const std::string text =
      "; comment=never a key\n"
      "[Display]\n"
      "  Mode  =  borderless  \n"
      "mode=second wins never\n"
      "Quoted=\"x y\"\n"
      "Single='z'\n"
      "Mixed=\"a'\n"
      "Semi=a;b\n"
      "Eq=a=b\n"
      "Empty=\n"
      "no equals here\n"
      "[display]\n"
      "FOV=95\n"
      "[ Audio ]\r\n"
      "Volume=80\r\n";
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"Display", "Mode", "borderless"},  {"DISPLAY", "MODE", "borderless"},
      {"Display", "Quoted", "x y"},       {"Display", "Single", "z"},
      {"Display", "Mixed", "\"a'"},       {"Display", "Semi", "a;b"},
      {"Display", "Eq", "a=b"},           {"Display", "Empty", ""},
      {"Display", "; comment", "dflt"},   {"Display", "FOV", "dflt"},  // second section unread
      {"Audio", "Volume", "80"},          {"Missing", "Mode", "dflt"},
      {"Display", "no equals here", "dflt"},
  };
  // A key that exists with nothing after '=' gives an empty string, not the default; "dflt" tells
  // the two outcomes apart.
  for (const auto& c : cases)
    EXPECT_EQ(IniGetString(text, c.section, c.key, "dflt"), c.expected) << c.key;
}

// The size argument counts a terminator, as a C buffer does: 4 leaves room for three characters,
// and the default leaves room for 511.
TEST(IniRead, CutsToTheBuffer) {
  const std::string text = "[s]\nk=" + std::string(600, 'v') + "\n";
  EXPECT_EQ(IniGetString(text, "s", "k", "").size(), 511u);
  EXPECT_EQ(IniGetString(text, "s", "k", "", 4), "vvv");
  // Never inside a UTF-8 sequence: four characters of two bytes each keep three.
  EXPECT_EQ(IniGetString("[s]\nk=\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n", "s", "k", "", 4),
            "\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST(IniRead, ToleratesWhatEditorsLeaveBehind) {
  struct Case {
    const char* what;
    // A std::string with an explicit length, because a C string would end at the NUL byte of one
    // case: its ten bytes include the NUL, and the expected value is the three bytes a, NUL, b.
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"a key before any section belongs to none", "k=early\n[s]\nk=late\n", "s", "k", "late"},
      {"a key before any section is never found", "k=early\n[s]\n", "s", "k", "dflt"},
      {"a byte-order mark before the first header", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
      {"a header without its bracket", "[s\nk=v\n", "s", "k", "v"},
      {"lines without '=' in between", "[s]\ngarbage\n=\n\x01\x02\nk=v\n", "s", "k", "v"},
      {"an empty name", "[s]\n=v\n", "s", "k", "dflt"},
      {"a NUL byte inside the value", std::string("[s]\nk=a\0b\n", 10), "s", "k",
       std::string("a\0b", 3)},
      {"old Mac line ends end lines too", "[s]\rk=v\r", "s", "k", "v"},
      {"UTF-8 values stay as they are", "[s]\nk=Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\n", "s", "k",
       "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
      {"Latin-1 bytes read as their characters", "[s]\nk=caf\xE9 \xFC\n", "s", "k",
       "caf\xC3\xA9 \xC3\xBC"},
      {"a broken UTF-8 sequence reads as Latin-1", "[s]\nk=\xC3(\n", "s", "k", "\xC3\x83("},
      {"an overlong form is not UTF-8", "[s]\nk=\xC0\xAF\n", "s", "k", "\xC3\x80\xC2\xAF"},
  };
  // Bytes that are not valid UTF-8 are converted one by one: 0xC3 followed by '(' comes back as C3
  // 83 28, the UTF-8 form of U+00C3 and then the bracket.
  for (const auto& c : cases)
    EXPECT_EQ(IniGetString(c.text, c.section, c.key, "dflt"), c.expected) << c.what;
}

TEST(IniRead, CutsLatin1ValuesByCharacters) {
  // 511 characters of one byte each on disk become 511 two-byte characters, not 255.
  const std::string text = "[s]\nk=" + std::string(600, '\xE9') + "\n";
  // The result is 1022 bytes long. Cutting the converted text at 511 bytes instead would leave 255
  // whole characters, so the limit has to count characters.
  std::string expected;
  for (int i = 0; i < 511; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(IniGetString(text, "s", "k", ""), expected);
}

// An empty value gives the default 9, but a value that is present without digits, such as "x",
// gives 0. Parsing stops at the first character that is no digit, so "2x" is 2, and quotes are
// gone before the number is read.
TEST(IniReadInt, ParsesLikeTheProfileReader) {
  struct Case {
    std::string value;
    // The wrap in numbers: 4294967301 is 2^32 + 5 and gives 5, while 4294967295 is 2^32 - 1 and
    // reads as -1 once the top bit counts as the sign.
    long expected;
  } cases[] = {
      {"1", 1},   {"  42", 42}, {"-7", -7},  {"+3", 3},  {"2x", 2},
      {"0x1F", 31}, {"x", 0},   {"", 9},     {"\"5\"", 5}, {"0", 0},
      // A 32-bit number: long runs of digits wrap modulo 2^32, read as signed.
      {"99999999999999999999", 1661992959}, {"-9223372036854775808", 0},
      {"4294967296", 0},  {"4294967295", -1}, {"2147483648", -2147483648L},
      {"4294967301", 5},  {"-4294967297", -1}, {"0x100000005", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniGetInt("[L]\nk=" + c.value + "\n", "L", "k", 9), c.expected) << c.value;
  // A missing key takes the same default as an empty value.
  EXPECT_EQ(IniGetInt("[L]\n", "L", "k", 9), 9);
}

TEST(IniWrite, ChangesOnlyTheKeysLine) {
  // The blank line, the comments and the spaces in "y = 2" are there to be preserved: they must
  // survive each edit that does not replace y itself.
  const std::string text = "; top\n[A]\nx=1\n\n; note\ny = 2\n[B]\nz=3\n";
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    // std::nullopt asks for removal; a string, even an empty one, is a value to store.
    std::optional<std::string> value;
    std::string expected;
  } cases[] = {
      // The key keeps the file's spelling of its name.
      {"replace", "a", "Y", "5", "; top\n[A]\nx=1\n\n; note\ny=5\n[B]\nz=3\n"},
      {"insert after the last key of the section", "A", "w", "9",
       "; top\n[A]\nx=1\n\n; note\ny = 2\nw=9\n[B]\nz=3\n"},
      {"append a new section", "C", "k", "v", text + "[C]\nk=v\n"},
      {"remove a key, keep the header", "B", "z", std::nullopt, "; top\n[A]\nx=1\n\n; note\ny = 2\n[B]\n"},
      {"remove a missing key", "B", "q", std::nullopt, text},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniSetString(text, c.section, c.key, c.value), c.expected) << c.what;
}

// Writes must pick the same line that reads pick, the first match in the first matching section.
// Otherwise a stored value would stay hidden behind an older duplicate.
TEST(IniWrite, EditsOnlyTheFirstOfDuplicates) {
  const std::string text = "k=top\n[A]\nk=1\nK=2\n[a]\nk=3\n";
  EXPECT_EQ(IniSetString(text, "A", "k", "9"), "k=top\n[A]\nk=9\nK=2\n[a]\nk=3\n");
  EXPECT_EQ(IniSetString(text, "A", "k", std::nullopt), "k=top\n[A]\nK=2\n[a]\nk=3\n");
  // The second duplicate surfaces once the first is gone.
  EXPECT_EQ(IniGetString(IniSetString(text, "A", "k", std::nullopt), "A", "k", ""), "2");
  // The new key joins the first [A], although the section is asked for as "a" and [a] is spelled
  // exactly so further down: reads stop at the first section, so a key added to the second would
  // not be found.
  EXPECT_EQ(IniSetString(text, "a", "new", "x"), "k=top\n[A]\nk=1\nK=2\nnew=x\n[a]\nk=3\n");
}

TEST(IniWrite, RefusesLineBreaksThatWouldForgeLines) {
  const std::string text = "[Labels]\nSlot1=A\n[Launcher]\nSfx=1\n";
  // Written as given, this value would put a second [Launcher] with Sfx=0 ahead of the real one,
  // and since the first section wins, reads would return 0 instead of 1.
  EXPECT_EQ(IniSetString(text, "Labels", "Slot1", "X\n[Launcher]\nSfx=0"), text);
  // A carriage return alone ends a line for the reader too, so it is refused like a newline. The
  // next two calls show the same check on key and section names.
  EXPECT_EQ(IniSetString(text, "Labels", "Slot1", "X\rY"), text);
  EXPECT_EQ(IniSetString(text, "Labels", "Slot\n2", "X"), text);
  EXPECT_EQ(IniSetString(text, "New\n]", "k", "X"), text);
}

TEST(IniWrite, KeepsAByteOrderMark) {
  EXPECT_EQ(IniSetString("\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2"), "\xEF\xBB\xBF[A]\nx=2\n");
  // A file holding just the mark counts as empty, and the new section goes after the mark, which
  // must stay the first three bytes.
  EXPECT_EQ(IniSetString("\xEF\xBB\xBF", "A", "x", "1"), "\xEF\xBB\xBF[A]\nx=1\n");
}

TEST(IniWrite, KeepsLineEndingsAndHandlesAMissingFinalNewline) {
  EXPECT_EQ(IniSetString("[A]\r\nx=1\r\n", "A", "x", "2"), "[A]\r\nx=2\r\n");
  EXPECT_EQ(IniSetString("[A]\r\nx=1\r\n", "A", "y", "2"), "[A]\r\nx=1\r\ny=2\r\n");
  // The last line gets its missing line end before anything is added; without it the result would
  // be "x=1y=2", a changed x and no y.
  EXPECT_EQ(IniSetString("[A]\nx=1", "A", "y", "2"), "[A]\nx=1\ny=2\n");
  EXPECT_EQ(IniSetString("[A]\nx=1", "B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n");
  // With no line end in the text to copy, a plain newline is used.
  EXPECT_EQ(IniSetString("", "A", "x", "1"), "[A]\nx=1\n");
  EXPECT_EQ(IniSetString("[A]", "A", "x", "1"), "[A]\nx=1\n");
}

// Files written by old Mac editors end their lines with a carriage return alone.
TEST(IniWrite, ReadsAndKeepsLinesEndedByCarriageReturnsAlone) {
  const std::string text = "; mac\r[A]\rx=1\rName=Zo\xC3\xAB\r[B]\ry=2\r";
  EXPECT_EQ(IniGetString(text, "A", "Name", ""), "Zo\xC3\xAB");
  EXPECT_EQ(IniGetString(text, "B", "y", ""), "2");
  // The key y exists in [B] alone, so this shows that a header ended by a carriage return closes
  // the section before it.
  EXPECT_EQ(IniGetString(text, "A", "y", "none"), "none");
  EXPECT_EQ(IniSetString(text, "A", "x", "5"), "; mac\r[A]\rx=5\rName=Zo\xC3\xAB\r[B]\ry=2\r");
  EXPECT_EQ(IniSetString(text, "A", "w", "9"),
            "; mac\r[A]\rx=1\rName=Zo\xC3\xAB\rw=9\r[B]\ry=2\r");
  EXPECT_EQ(IniSetString(text, "C", "k", "v"), text + "[C]\rk=v\r");
  // The one line end in the text, after the header, decides both the line end supplied after x=1
  // and those of the new lines.
  EXPECT_EQ(IniSetString("[A]\rx=1", "B", "k", "v"), "[A]\rx=1\r[B]\rk=v\r");
}

// UTF-16 little-endian bytes with their byte-order mark, as Windows' own editors save them.
std::string Utf16LeFile(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  // The low byte goes first. Units are copied without regard to surrogates, so a pair comes out as
  // two units and an unpaired one passes through unchanged.
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(IniFile, AUtf16FileIsReadAndWrittenBackAsUtf16) {
  test::TempFolder root;
  const std::wstring path = root / "settings.ini";
  test::WriteText(root.path() / "settings.ini",
                  Utf16LeFile(u"; \u00E9dit\u00E9\r\n[Display]\r\nMode=borderless\r\n"
                              u"Name=Zo\u00EB \U0001F680\r\n[Launcher]\r\nSkipLauncher=1\r\n"));
  EXPECT_EQ(IniFileGetString(path, "Display", "Mode", ""), "borderless");
  // The emoji is a surrogate pair on disk, D83D DE80, and must be joined into one character of
  // four UTF-8 bytes.
  EXPECT_EQ(IniFileGetString(path, "display", "name", ""), "Zo\xC3\xAB \xF0\x9F\x9A\x80");
  EXPECT_EQ(IniFileGetInt(path, "Launcher", "SkipLauncher", 0), 1);

  EXPECT_TRUE(IniFileSetString(path, "Display", "FOV", "95"));
  EXPECT_TRUE(IniFileSetString(path, "Display", "mode", "fullscreen"));
  EXPECT_TRUE(IniFileSetString(path, "Labels", "Slot1", "CAF\xC3\x89"));
  // Comparing raw bytes covers the mark, the "\r\n" ends and the encoding at once. FOV lands after
  // Name, the last key of [Display], and the value passed as UTF-8 C3 89 is stored as the single
  // unit 00C9.
  EXPECT_EQ(test::ReadText(root.path() / "settings.ini"),
            Utf16LeFile(u"; \u00E9dit\u00E9\r\n[Display]\r\nMode=fullscreen\r\n"
                        u"Name=Zo\u00EB \U0001F680\r\nFOV=95\r\n[Launcher]\r\nSkipLauncher=1\r\n"
                        u"[Labels]\r\nSlot1=CAF\u00C9\r\n"));
}

// A surrogate without its partner is no character, but it is the file's: a write elsewhere in the
// file gives back every other line's code units as they were, and a read shows U+FFFD.
TEST(IniFile, AUtf16WriteKeepsUnpairedSurrogatesInOtherLines) {
  test::TempFolder root;
  const std::wstring path = root / "settings.ini";
  const std::u16string high(1, char16_t{0xD83D});
  const std::u16string low(1, char16_t{0xDE80});
  // Swapped holds both halves in the wrong order, which makes two unpaired units, not a pair.
  // AtTheEnd puts one in the file's very last unit, with no line end after it.
  const std::u16string other = u"[Names]\r\nHigh=a" + high + u"b\r\nLow=" + low +
                               u"\r\nSwapped=" + low + high + u"\r\nAtTheEnd=" + high;
  test::WriteText(root.path() / "settings.ini",
                  Utf16LeFile(u"[Display]\r\nMode=borderless\r\n" + other));
  // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
  // \xBD escape.
  EXPECT_EQ(IniFileGetString(path, "Names", "High", ""), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(IniFileGetString(path, "Names", "Swapped", ""), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(IniFileSetString(path, "Display", "Mode", "fullscreen"));
  EXPECT_EQ(test::ReadText(root.path() / "settings.ini"),
            Utf16LeFile(u"[Display]\r\nMode=fullscreen\r\n" + other));
}

TEST(IniFile, ReadNeverCreatesAndWriteNeedsTheFolder) {
  test::TempFolder root;
  const std::wstring path = root / "settings.ini";
  EXPECT_EQ(IniFileGetString(path, "Display", "Mode", "windowed"), "windowed");
  EXPECT_EQ(IniFileGetInt(path, "Launcher", "SkipLauncher", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Removing a key from an absent file succeeds, since the key is already gone, and must not leave
  // an empty file behind.
  EXPECT_TRUE(IniFileSetString(path, "Launcher", "SkipLauncher", std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(IniFileSetString(path, "Launcher", "SkipLauncher", "1"));
  EXPECT_EQ(IniFileGetInt(path, "Launcher", "SkipLauncher", 0), 1);
  EXPECT_EQ(test::ReadText(root.path() / "settings.ini"), "[Launcher]\nSkipLauncher=1\n");
  // A write creates the file but not its folder, and reports the failure through its result.
  EXPECT_FALSE(IniFileSetString(root / "missing/settings.ini", "A", "b", "c"));
}

TEST(IniFile, WritesIntoAFileWithoutAFinalLineEnd) {
  test::TempFolder root;
  test::WriteText(root.path() / "a.ini", "; mine\r\n[Display]\r\nMode=windowed");
  EXPECT_TRUE(IniFileSetString(root / "a.ini", "Display", "FOV", "95"));
  EXPECT_EQ(test::ReadText(root.path() / "a.ini"), "; mine\r\n[Display]\r\nMode=windowed\r\nFOV=95\r\n");
}

TEST(IniFile, ARefusedWriteLeavesNoTrace) {
  test::TempFolder root;
  // The text function returns its input unchanged both for a refusal and for removing a missing
  // key. At file level the two differ: a refusal returns false, and a removal with nothing to
  // remove returns true.
  EXPECT_FALSE(IniFileSetString(root / "new.ini", "A", "k", "two\nlines"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "new.ini"));
  test::WriteText(root.path() / "old.ini", "[A]\nk=1\n");
  EXPECT_FALSE(IniFileSetString(root / "old.ini", "A", "k", "two\nlines"));
  EXPECT_EQ(test::ReadText(root.path() / "old.ini"), "[A]\nk=1\n");
}

// A file that cannot be read must not be treated like an absent one: a write starting from empty
// text would replace whatever is there. Reads may fall back to the default, but the write has to
// fail.
TEST(IniFile, AnUnreadableFileReadsAsDefaultsAndIsNeverOverwritten) {
  test::TempFolder root;
  // A folder where the file should be cannot be read as text.
  std::filesystem::create_directory(root.path() / "settings.ini");
  EXPECT_EQ(IniFileGetString(root / "settings.ini", "Display", "Mode", "windowed"), "windowed");
  EXPECT_FALSE(IniFileSetString(root / "settings.ini", "Display", "Mode", "borderless"));
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "settings.ini"));
}

}  // namespace
}  // namespace platform
