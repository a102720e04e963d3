// The profile-file behaviour that the program relies on, as one table of cases run against both
// backends of platform/profile.h: the Linux INI engine (tests/settings/ini_cases_test.cpp) and the
// system's profile functions under Wine (tests/windows/win32_profile_test.cpp). A case that Wine
// answers otherwise than Windows carries the reason; the Windows tests skip it under Wine only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace test {

// Where Wine's profile functions part from Windows'.
inline constexpr const char* kWineRewritesTheFile =
    "Wine writes the whole file back from its parsed form, dropping blank lines and the blanks "
    "around names and values";
inline constexpr const char* kWineReadsCommentsAsKeys =
    "Wine keeps a line starting with ';' as a key of that name";

struct IniReadCase {
  const char* what;
  std::string file;  // the file's bytes; empty means no file at all
  const char* section;
  const char* key;
  std::string expected;  // read with the fallback "dflt"
  const char* wineDiffers = nullptr;
};

struct IniIntCase {
  std::string value;  // the whole value of k in section [L]
  long expected;      // read with the fallback 9
  const char* wineDiffers = nullptr;
};

struct IniWriteCase {
  const char* what;
  std::string file;  // empty means no file at all
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nullopt removes the key
  std::string expected;              // the file's bytes afterwards; empty means still no file
  const char* wineDiffers = nullptr;
};

inline const std::string kIniReadFile =
    "[Display]\r\n"
    "  Mode  =  borderless  \r\n"
    "mode=second wins never\r\n"
    "Quoted=\"x y\"\r\n"
    "Single='z'\r\n"
    "Mixed=\"a'\r\n"
    "Semi=a;b\r\n"
    "Eq=a=b\r\n"
    "Empty=\r\n"
    "Inner=a  b\r\n"
    "no equals here\r\n"
    "[display]\r\n"
    "FOV=95\r\n"
    "[ Audio ]\r\n"
    "Volume=80\r\n";

inline std::vector<IniReadCase> IniReadCases() {
  const std::string& f = kIniReadFile;
  return {
      {"blanks around names and values are ignored", f, "Display", "Mode", "borderless"},
      {"names compare without regard to case", f, "DISPLAY", "MODE", "borderless"},
      {"double quotes are removed", f, "Display", "Quoted", "x y"},
      {"single quotes are removed", f, "Display", "Single", "z"},
      {"mixed quotes stay", f, "Display", "Mixed", "\"a'"},
      {"a ';' inside a value is part of it", f, "Display", "Semi", "a;b"},
      {"the value is everything after the first '='", f, "Display", "Eq", "a=b"},
      {"an empty value is not the fallback", f, "Display", "Empty", ""},
      {"blanks inside a value stay", f, "Display", "Inner", "a  b"},
      {"only the first section of a name is searched", f, "Display", "FOV", "dflt"},
      {"blanks inside the brackets are ignored", f, "Audio", "Volume", "80"},
      {"a missing section", f, "Missing", "Mode", "dflt"},
      {"a missing key", f, "Display", "Absent", "dflt"},
      {"a line without '=' is no key", f, "Display", "no equals here", "dflt"},
      {"a missing file", "", "Display", "Mode", "dflt"},
      {"a key before any section belongs to none", "k=early\r\n[s]\r\nk=late\r\n", "s", "k",
       "late"},
      {"a comment line never matches a key", "[s]\r\n;k=hidden\r\nk=shown\r\n", "s", ";k", "dflt",
       kWineReadsCommentsAsKeys},
      {"lines ended by a line feed alone", "[s]\nk=v\n", "s", "k", "v"},
      {"a value cut to 511 characters", "[s]\r\nk=" + std::string(600, 'v') + "\r\n", "s", "k",
       std::string(511, 'v')},
  };
}

inline std::vector<IniIntCase> IniIntCases() {
  return {
      {"1", 1},     {"  42", 42}, {"-7", -7}, {"+3", 3},   {"2x", 2},
      {"0x1F", 31}, {"x", 0},     {"", 9},    {"\"5\"", 5}, {"0", 0},
      {"4294967295", -1},
  };
}

inline std::vector<IniWriteCase> IniWriteCases() {
  const std::string f = "; top\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\n[B]\r\nz=3\r\n";
  return {
      {"replace a value", f, "A", "y", "5", "; top\r\n[A]\r\nx=1\r\n; note\r\ny=5\r\n[B]\r\nz=3\r\n"},
      {"insert after the last key of the section", f, "A", "w", "9",
       "; top\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\nw=9\r\n[B]\r\nz=3\r\n"},
      {"append a new section at the end", f, "C", "k", "v", f + "[C]\r\nk=v\r\n"},
      {"remove a key, keep the header", f, "B", "z", std::nullopt,
       "; top\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\n[B]\r\n"},
      {"remove a missing key", f, "B", "q", std::nullopt, f},
      {"the first write creates the file", "", "Launcher", "SkipLauncher", "1",
       "[Launcher]\r\nSkipLauncher=1\r\n"},
      {"removing from no file creates none", "", "Launcher", "SkipLauncher", std::nullopt, ""},
      {"a write keeps the file's spelling of the name", "[Display]\r\nMode=windowed\r\n",
       "display", "MODE", "borderless", "[Display]\r\nMode=borderless\r\n"},
      {"a write keeps blanks on the other lines", "[A]\r\nx = 1\r\ny=2\r\n", "A", "y", "3",
       "[A]\r\nx = 1\r\ny=3\r\n", kWineRewritesTheFile},
      {"a write keeps blank lines", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "B", "y", "3",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=3\r\n", kWineRewritesTheFile},
      {"a new key goes after the last key, before blank lines", "[A]\r\nx=1\r\n\r\n[B]\r\n",
       "A", "w", "2", "[A]\r\nx=1\r\nw=2\r\n\r\n[B]\r\n", kWineRewritesTheFile},
  };
}

}  // namespace test
