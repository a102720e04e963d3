#include "steam/shortcuts_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text.h"
#include "support/temp_folder.h"
#include "testdata/shortcuts_vdf.h"

namespace core {
namespace {

using testdata::ShortcutEntry;
using testdata::ShortcutsFile;
using testdata::Vdf;

const std::string kName = "Halcrest: Vantrel Recomp";
// A blank and a non-ASCII letter: the path goes into the file as UTF-8, quotes around it.
const std::string kExe = "/home/zo\xC3\xAB/Games/Vantrel Recomp/launcher.exe";
const std::string kFolder = "/home/zo\xC3\xAB/Games/Vantrel Recomp";

std::wstring Wide(const std::string& utf8) { return platform::Utf8ToWide(utf8); }

uint32_t IdOf(const std::string& exe) { return ShortcutAppId("\"" + exe + "\"", kName); }

std::string OurEntry(const std::string& position) {
  return ShortcutEntry(position, IdOf(kExe), kName, kExe, kFolder, kExe);
}

// An entry of another program, as Steam writes it (more keys than ours, AppName in any case).
std::string OtherEntry(const std::string& position, const std::string& appNameKey,
                       const std::string& exe) {
  return Vdf()
      .Map(position)
      .Int("appid", 0x8123'4567u)
      .Text(appNameKey, "Other " + position)
      .Text("Exe", "\"" + exe + "\"")
      .Text("StartDir", "\"/opt\"")
      .Int("LastPlayTime", 1700000000)
      .Map("tags")
      .Text("0", "favorite")
      .End()
      .End()
      .bytes();
}

TEST(ShortcutAppId, IsTheCrcOfPathAndNameWithBit31Set) {
  struct Case {
    std::string quotedExe, name;
    uint32_t id;
  } cases[] = {
      {"", "", 0x8000'0000u},              // CRC-32 of nothing is 0
      {"abc", "", 0xB524'41C2u},           // CRC 0x352441C2: bit 31 added
      {"a", "bc", 0xB524'41C2u},           // path and name are one run of bytes
      {"1234", "56789", 0xCBF4'3926u},     // the check value; bit 31 already set
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortcutAppId(c.quotedExe, c.name), c.id) << c.quotedExe << " + " << c.name;
  EXPECT_NE(ShortcutAppId("\"/a\"", "Game"), ShortcutAppId("\"/A\"", "Game"));
  EXPECT_NE(ShortcutAppId("\"/a\"", "Game"), ShortcutAppId("\"/a\"", "game"));
}

struct FileCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: no file
  bool ok;
  std::string after;  // the whole file afterwards
};

TEST(WriteShortcut, WritesTheEntryByteForByte) {
  const std::string threeOthers = OtherEntry("0", "AppName", "/opt/a") +
                                  OtherEntry("1", "appname", "/opt/b") +
                                  OtherEntry("2", "APPNAME", "/opt/c");
  const std::string listed = ShortcutsFile(OtherEntry("0", "AppName", kExe));
  std::string otherCase = kExe;
  otherCase[1] = 'H';  // "/Home/..."
  const std::string listedInOtherCase = ShortcutsFile(OtherEntry("0", "AppName", otherCase));
  const std::string oneEnd = std::string("\x00shortcuts\x00\x08", 12);

  const FileCase cases[] = {
      {"missing file", std::nullopt, true, ShortcutsFile(OurEntry("0"))},
      {"empty file", "", true, ShortcutsFile(OurEntry("0"))},
      {"the 13-byte empty list", std::string("\x00shortcuts\x00\x08\x08", 13), true,
       ShortcutsFile(OurEntry("0"))},
      {"three entries, AppName in any case", ShortcutsFile(threeOthers), true,
       ShortcutsFile(threeOthers + OurEntry("3"))},
      {"already listed", listed, true, listed},
      {"listed with another case", listedInOtherCase, true,
       ShortcutsFile(OtherEntry("0", "AppName", otherCase) + OurEntry("1"))},
      {"ends with one 0x08", oneEnd, false, oneEnd},
      {"not a shortcuts file", "hello world", false, "hello world"},
      {"one byte", "\x08", false, "\x08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder root;
    const auto path = root.path() / "userdata" / "42" / "config" / "shortcuts.vdf";
    if (c.before) test::WriteText(path, *c.before);
    uint32_t id = 0;
    EXPECT_EQ(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), id), c.ok);
    EXPECT_EQ(id, IdOf(kExe));
    EXPECT_EQ(test::ReadText(path), c.ok || c.before ? std::optional(c.after) : std::nullopt);
  }
}

TEST(WriteShortcut, SecondCallFindsTheEntryAndWritesNothing) {
  test::TempFolder root;
  const auto path = root.path() / "shortcuts.vdf";
  uint32_t first = 0, second = 0;
  ASSERT_TRUE(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), first));
  const auto written = test::ReadText(path);
  ASSERT_TRUE(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(test::ReadText(path), written);
}

TEST(WriteShortcut, IconAndStartFolderComeFromTheirOwnPaths) {
  test::TempFolder root;
  const auto path = root.path() / "shortcuts.vdf";
  uint32_t id = 0;
  ASSERT_TRUE(WriteShortcut(path.wstring(), "Game", L"/g/vantrel.exe", L"/icons/game.png", id));
  EXPECT_EQ(test::ReadText(path),
            ShortcutsFile(ShortcutEntry("0", ShortcutAppId("\"/g/vantrel.exe\"", "Game"), "Game",
                                        "/g/vantrel.exe", "/g", "/icons/game.png")));
}

TEST(WriteShortcut, RefusesWhatItCannotUseWithoutLosingAnything) {
  test::TempFolder root;
  uint32_t id = 0;
  // The account's folder cannot be made: a file stands where it would go.
  test::WriteText(root.path() / "blocked", "keep");
  EXPECT_FALSE(WriteShortcut(root / "blocked/config/shortcuts.vdf", kName, Wide(kExe), Wide(kExe), id));
  EXPECT_EQ(test::ReadText(root.path() / "blocked"), "keep");

  // Something that exists but cannot be read as a file is never replaced by a fresh list.
  const auto folderInTheWay = root.path() / "config" / "shortcuts.vdf";
  std::filesystem::create_directories(folderInTheWay / "inside");
  EXPECT_FALSE(WriteShortcut(folderInTheWay.wstring(), kName, Wide(kExe), Wide(kExe), id));
  EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay / "inside"));
}

}  // namespace
}  // namespace core
