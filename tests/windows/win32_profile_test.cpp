// The shared table of profile-file cases (support/ini_cases.h) against the system's profile
// functions, through the same platform/profile.h calls that the Linux tests make on the INI engine.
// Under Wine the cases where Wine parts from Windows are skipped, each with its reason.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "scratch.h"
#include "support/ini_cases.h"

namespace {

using test::Scratch;

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// True when the case is to run here; a case skipped under Wine says why.
bool Runs(const char* what, const char* wineDiffers) {
  if (wineDiffers == nullptr || !UnderWine()) return true;
  // Not GoogleTest's skip mark: ctest would take the whole table as skipped.
  std::printf("not run under Wine: %s: %s\n", what, wineDiffers);
  return false;
}

std::wstring CaseFile(const Scratch& dir, const std::string& text) {
  const std::wstring path = dir / L"case.ini";
  if (!text.empty()) {
    EXPECT_TRUE(platform::WriteFileAtomic(path, text));
  }
  return path;
}

TEST(IniCases, Reads) {
  for (const auto& c : test::IniReadCases()) {
    if (!Runs(c.what, c.wineDiffers)) continue;
    Scratch dir;
    EXPECT_EQ(platform::IniFileGetString(CaseFile(dir, c.file), c.section, c.key, "dflt"),
              c.expected)
        << c.what;
    EXPECT_EQ(platform::PathExists(dir / L"case.ini"), !c.file.empty())
        << c.what << ": a read never creates the file";
  }
}

TEST(IniCases, IntegerReads) {
  for (const auto& c : test::IniIntCases()) {
    if (!Runs(c.value.c_str(), c.wineDiffers)) continue;
    Scratch dir;
    EXPECT_EQ(platform::IniFileGetInt(CaseFile(dir, "[L]\r\nk=" + c.value + "\r\n"), "L", "k", 9),
              c.expected)
        << c.value;
  }
}

TEST(IniCases, Writes) {
  for (const auto& c : test::IniWriteCases()) {
    if (!Runs(c.what, c.wineDiffers)) continue;
    Scratch dir;
    EXPECT_TRUE(platform::IniFileSetString(CaseFile(dir, c.file), c.section, c.key, c.value))
        << c.what;
    std::string written;
    if (platform::PathExists(dir / L"case.ini")) {
      EXPECT_TRUE(platform::ReadWholeFile(dir / L"case.ini", written)) << c.what;
    }
    EXPECT_EQ(written, c.expected) << c.what;
  }
}

}  // namespace
