#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace core {
namespace {

TEST(IniRead, FollowsTheProfileRules) {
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
  for (const auto& c : cases)
    EXPECT_EQ(IniGetString(text, c.section, c.key, "dflt"), c.expected) << c.key;
}

TEST(IniRead, CutsToTheBuffer) {
  const std::string text = "[s]\nk=" + std::string(600, 'v') + "\n";
  EXPECT_EQ(IniGetString(text, "s", "k", "").size(), 511u);
  EXPECT_EQ(IniGetString(text, "s", "k", "", 4), "vvv");
  // Never inside a UTF-8 sequence: four characters of two bytes each keep three.
  EXPECT_EQ(IniGetString("[s]\nk=\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n", "s", "k", "", 4),
            "\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST(IniReadInt, ParsesLikeTheProfileReader) {
  struct Case {
    std::string value;
    long expected;
  } cases[] = {
      {"1", 1},   {"  42", 42}, {"-7", -7},  {"+3", 3},  {"2x", 2},
      {"0x1F", 31}, {"x", 0},   {"", 9},     {"\"5\"", 5}, {"0", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniGetInt("[L]\nk=" + c.value + "\n", "L", "k", 9), c.expected) << c.value;
  EXPECT_EQ(IniGetInt("[L]\n", "L", "k", 9), 9);
}

TEST(IniWrite, ChangesOnlyTheKeysLine) {
  const std::string text = "; top\n[A]\nx=1\n\n; note\ny = 2\n[B]\nz=3\n";
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    std::optional<std::string> value;
    std::string expected;
  } cases[] = {
      {"replace", "a", "Y", "5", "; top\n[A]\nx=1\n\n; note\nY=5\n[B]\nz=3\n"},
      {"insert after the last key of the section", "A", "w", "9",
       "; top\n[A]\nx=1\n\n; note\ny = 2\nw=9\n[B]\nz=3\n"},
      {"append a new section", "C", "k", "v", text + "[C]\nk=v\n"},
      {"remove a key, keep the header", "B", "z", std::nullopt, "; top\n[A]\nx=1\n\n; note\ny = 2\n[B]\n"},
      {"remove a missing key", "B", "q", std::nullopt, text},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniSetString(text, c.section, c.key, c.value), c.expected) << c.what;
}

TEST(IniWrite, KeepsLineEndingsAndHandlesAMissingFinalNewline) {
  EXPECT_EQ(IniSetString("[A]\r\nx=1\r\n", "A", "x", "2"), "[A]\r\nx=2\r\n");
  EXPECT_EQ(IniSetString("[A]\r\nx=1\r\n", "A", "y", "2"), "[A]\r\nx=1\r\ny=2\r\n");
  EXPECT_EQ(IniSetString("[A]\nx=1", "A", "y", "2"), "[A]\nx=1\ny=2\n");
  EXPECT_EQ(IniSetString("[A]\nx=1", "B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n");
  EXPECT_EQ(IniSetString("", "A", "x", "1"), "[A]\nx=1\n");
  EXPECT_EQ(IniSetString("[A]", "A", "x", "1"), "[A]\nx=1\n");
}

TEST(IniFile, ReadNeverCreatesAndWriteNeedsTheFolder) {
  test::TempFolder root;
  const std::wstring path = root / "settings.ini";
  EXPECT_EQ(IniFileGetString(path, "Display", "Mode", "windowed"), "windowed");
  EXPECT_EQ(IniFileGetInt(path, "Launcher", "SkipLauncher", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(IniFileSetString(path, "Launcher", "SkipLauncher", std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(IniFileSetString(path, "Launcher", "SkipLauncher", "1"));
  EXPECT_EQ(IniFileGetInt(path, "Launcher", "SkipLauncher", 0), 1);
  EXPECT_EQ(test::ReadText(root.path() / "settings.ini"), "[Launcher]\nSkipLauncher=1\n");
  EXPECT_FALSE(IniFileSetString(root / "missing/settings.ini", "A", "b", "c"));
}

}  // namespace
}  // namespace core
