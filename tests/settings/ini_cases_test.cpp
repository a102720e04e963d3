// The shared table of profile-file cases (support/ini_cases.h) against the Linux INI engine, through
// the same platform/profile.h calls that the Windows tests make on the system's profile functions.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "support/ini_cases.h"
#include "support/temp_folder.h"

namespace {

// The file of one case: written when the case has one, left absent otherwise.
std::wstring CaseFile(const test::TempFolder& root, const std::string& text) {
  if (!text.empty()) test::WriteText(root.path() / "case.ini", text);
  return root / "case.ini";
}

// A file that the stand-in creates starts with Linux line ends, where Windows writes "\r\n"; a
// file that exists keeps its own.
std::string AsCreatedHere(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

TEST(IniCases, Reads) {
  for (const auto& c : test::IniReadCases()) {
    test::TempFolder root;
    EXPECT_EQ(platform::IniFileGetString(CaseFile(root, c.file), c.section, c.key, "dflt"),
              c.expected)
        << c.what;
    EXPECT_EQ(std::filesystem::exists(root.path() / "case.ini"), !c.file.empty())
        << c.what << ": a read never creates the file";
  }
}

TEST(IniCases, IntegerReads) {
  for (const auto& c : test::IniIntCases()) {
    test::TempFolder root;
    EXPECT_EQ(platform::IniFileGetInt(CaseFile(root, "[L]\r\nk=" + c.value + "\r\n"), "L", "k", 9),
              c.expected)
        << c.value;
  }
}

TEST(IniCases, Writes) {
  for (const auto& c : test::IniWriteCases()) {
    test::TempFolder root;
    EXPECT_TRUE(platform::IniFileSetString(CaseFile(root, c.file), c.section, c.key, c.value))
        << c.what;
    const std::string expected = c.file.empty() ? AsCreatedHere(c.expected) : c.expected;
    EXPECT_EQ(test::ReadText(root.path() / "case.ini").value_or(""), expected) << c.what;
  }
}

}  // namespace
