#include "steam/shortcuts_file.h"

#include <gtest/gtest.h>

#include <chrono>

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/run_program.h"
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
  std::string error;  // the reason when refused
};

// Every shape of file the launcher may meet, and what becomes of it.
std::vector<FileCase> FileCases() {
  const std::string threeOthers = OtherEntry("0", "AppName", "/opt/a") +
                                  OtherEntry("1", "appname", "/opt/b") +
                                  OtherEntry("2", "APPNAME", "/opt/c");
  const std::string listed = ShortcutsFile(OtherEntry("0", "AppName", kExe));
  std::string otherCase = kExe;
  otherCase[1] = 'H';  // "/Home/..."
  const std::string listedInOtherCase = ShortcutsFile(OtherEntry("0", "AppName", otherCase));
  const std::string oneEnd = std::string("\x00shortcuts\x00\x08", 12);
  const std::string two = ShortcutsFile(OtherEntry("0", "AppName", "/opt/a") +
                                        OtherEntry("1", "AppName", "/opt/b"));
  // Our path where only a launch option names it: the entry is another program's.
  const std::string mentioned =
      Vdf().Map("0").Text("AppName", "Wrapper").Text("Exe", "\"/opt/wrap\"")
          .Text("LaunchOptions", "\"" + kExe + "\"").End().bytes();
  const std::string gap = OtherEntry("0", "AppName", "/opt/a") + OtherEntry("2", "AppName", "/opt/c");
  const std::string unordered =
      OtherEntry("1", "AppName", "/opt/b") + OtherEntry("0", "AppName", "/opt/a");
  const std::string lookalikes = OtherEntry("01", "AppName", "/opt/a") +
                                 OtherEntry("+1", "AppName", "/opt/b") +
                                 OtherEntry("1 ", "AppName", "/opt/c");
  const std::string unknownType =
      ShortcutsFile(Vdf().Map("0").Text("AppName", "A").Raw(std::string("\x07" "big\x00", 5))
                        .Raw(std::string(8, '\x01')).End().bytes());
  // Outside readers keep the last list of a name; ours took the first.
  const std::string twoLists =
      Vdf().Map("shortcuts").Raw(OtherEntry("0", "AppName", "/opt/a")).End()
          .Map("shortcuts").Raw(OtherEntry("0", "AppName", "/opt/b")).End().End().bytes();
  const std::string listAndOtherCase =
      Vdf().Map("shortcuts").End().Map("Shortcuts").End().End().bytes();

  return {
      {"missing file", std::nullopt, true, ShortcutsFile(OurEntry("0")), ""},
      {"empty file", "", true, ShortcutsFile(OurEntry("0")), ""},
      {"the 13-byte empty list", std::string("\x00shortcuts\x00\x08\x08", 13), true,
       ShortcutsFile(OurEntry("0")), ""},
      {"three entries, AppName in any case", ShortcutsFile(threeOthers), true,
       ShortcutsFile(threeOthers + OurEntry("3")), ""},
      {"already listed", listed, true, listed, ""},
      {"listed with another case", listedInOtherCase, true,
       ShortcutsFile(OtherEntry("0", "AppName", otherCase) + OurEntry("1")), ""},
      {"named only in another entry's options", ShortcutsFile(mentioned), true,
       ShortcutsFile(mentioned + OurEntry("1")), ""},
      // The new entry takes the first key no entry has: a count would reuse "2" and hide a game.
      {"a gap in the keys", ShortcutsFile(gap), true, ShortcutsFile(gap + OurEntry("1")), ""},
      {"keys out of order", ShortcutsFile(unordered), true,
       ShortcutsFile(unordered + OurEntry("2")), ""},
      // Steam reads "01" and "+1" as names, not as the number one: "0" and "1" are still free.
      {"keys that only look like numbers", ShortcutsFile(lookalikes), true,
       ShortcutsFile(lookalikes + OurEntry("0")), ""},
      // A stray value in the list holds its key as an entry would.
      {"a value keyed 0 among the entries", ShortcutsFile(Vdf().Int("0", 5).bytes() + gap), true,
       ShortcutsFile(Vdf().Int("0", 5).bytes() + gap + OurEntry("1")), ""},
      {"ends with one 0x08", oneEnd, false, oneEnd, "the file is cut short"},
      {"not a shortcuts file", "hello world", false, "hello world", "the file is cut short"},
      {"one byte", "\x08", false, "\x08", "it holds no shortcuts list"},
      {"cut short by one byte", two.substr(0, two.size() - 1), false,
       two.substr(0, two.size() - 1), "the file is cut short"},
      {"cut short by two bytes", two.substr(0, two.size() - 2), false,
       two.substr(0, two.size() - 2), "the file is cut short"},
      {"cut inside an entry", two.substr(0, 40), false, two.substr(0, 40), "the file is cut short"},
      {"bytes after the end", two + std::string(1, '\0'), false, two + std::string(1, '\0'),
       "bytes follow the end of the list"},
      {"another list than shortcuts", Vdf().Map("screenshots").End().End().bytes(), false,
       Vdf().Map("screenshots").End().End().bytes(), "it holds no shortcuts list"},
      {"two shortcuts lists at the root", twoLists, false, twoLists,
       "it holds more than one shortcuts list"},
      {"a second list in another case", listAndOtherCase, false, listAndOtherCase,
       "it holds more than one shortcuts list"},
      {"a node type it does not know", unknownType, false, unknownType,
       "it holds an unknown node type at byte 25"},
  };
}

TEST(WriteShortcut, WritesTheEntryByteForByte) {
  for (const auto& c : FileCases()) {
    SCOPED_TRACE(c.what);
    test::TempFolder root;
    const auto path = root.path() / "userdata" / "42" / "config" / "shortcuts.vdf";
    if (c.before) test::WriteText(path, *c.before);
    uint32_t id = 0;
    std::string error;
    EXPECT_EQ(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), id, error), c.ok);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(id, IdOf(kExe));
    EXPECT_EQ(test::ReadText(path), c.ok || c.before ? std::optional(c.after) : std::nullopt);
  }
}

// A long list is read and extended in one pass: the free key is found without comparing every
// number with every key (100,000 entries once took minutes).
TEST(WriteShortcut, ALongListTakesItsNextKeyAtOnce) {
  std::string entries;
  for (int n = 0; n < 100000; ++n) {
    const std::string key = std::to_string(n);
    if (n != 99998) entries += OtherEntry(key, "AppName", "/opt/" + key);
  }
  test::TempFolder root;
  const auto path = root.path() / "shortcuts.vdf";
  test::WriteText(path, ShortcutsFile(entries));
  uint32_t id = 0;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), id, error)) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(test::ReadText(path), ShortcutsFile(entries + OurEntry("99998")));
}

TEST(WriteShortcut, SecondCallFindsTheEntryAndWritesNothing) {
  test::TempFolder root;
  const auto path = root.path() / "shortcuts.vdf";
  uint32_t first = 0, second = 0;
  std::string error;
  ASSERT_TRUE(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), first, error));
  const auto written = test::ReadText(path);
  ASSERT_TRUE(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), second, error));
  EXPECT_EQ(first, second);
  EXPECT_EQ(test::ReadText(path), written);
}

TEST(WriteShortcut, IconAndStartFolderComeFromTheirOwnPaths) {
  test::TempFolder root;
  const auto path = root.path() / "shortcuts.vdf";
  uint32_t id = 0;
  std::string error;
  ASSERT_TRUE(
      WriteShortcut(path.wstring(), "Game", L"/g/vantrel.exe", L"/icons/game.png", id, error));
  EXPECT_EQ(test::ReadText(path),
            ShortcutsFile(ShortcutEntry("0", ShortcutAppId("\"/g/vantrel.exe\"", "Game"), "Game",
                                        "/g/vantrel.exe", "/g", "/icons/game.png")));
}

TEST(WriteShortcut, RefusesWhatItCannotUseWithoutLosingAnything) {
  test::TempFolder root;
  uint32_t id = 0;
  std::string error;
  // The account's folder cannot be made: a file stands where it would go.
  test::WriteText(root.path() / "blocked", "keep");
  EXPECT_FALSE(WriteShortcut(root / "blocked/config/shortcuts.vdf", kName, Wide(kExe), Wide(kExe),
                             id, error));
  EXPECT_EQ(error, "its folder cannot be created");
  EXPECT_EQ(test::ReadText(root.path() / "blocked"), "keep");

  // Something that exists but cannot be read as a file is never replaced by a fresh list.
  const auto folderInTheWay = root.path() / "config" / "shortcuts.vdf";
  std::filesystem::create_directories(folderInTheWay / "inside");
  EXPECT_FALSE(WriteShortcut(folderInTheWay.wstring(), kName, Wide(kExe), Wide(kExe), id, error));
  EXPECT_EQ(error, "it cannot be read");
  EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay / "inside"));

  // A link that leads back to itself reads as nothing at all, yet it is no missing file.
  const auto loop = root.path() / "loop" / "shortcuts.vdf";
  std::filesystem::create_directories(loop.parent_path());
  std::filesystem::create_symlink("shortcuts.vdf", loop);
  EXPECT_FALSE(WriteShortcut(loop.wstring(), kName, Wide(kExe), Wide(kExe), id, error));
  EXPECT_EQ(error, "the file cannot be read");
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

// Steam's own reading of the file is what counts: a reader that shares nothing with ours
// (vdf_check.py, written from the format alone) must find in every file we wrote each entry that
// was there before, and ours exactly once.
TEST(WriteShortcut, AnIndependentReaderFindsEveryEntryBeforePlusOursOnce) {
  for (const auto& c : FileCases()) {
    if (!c.ok) continue;  // refused files are compared byte for byte above
    SCOPED_TRACE(c.what);
    test::TempFolder root;
    const auto before = root.path() / "before.vdf";
    const auto path = root.path() / "shortcuts.vdf";
    if (c.before) {
      test::WriteText(before, *c.before);
      test::WriteText(path, *c.before);
    }
    uint32_t id = 0;
    std::string error;
    ASSERT_TRUE(WriteShortcut(path.wstring(), kName, Wide(kExe), Wide(kExe), id, error)) << error;
    const auto result =
        test::RunProgram({"/usr/bin/python3", VNR_VDF_CHECK, c.before ? before.string() : "-",
                          path.string(), "\"" + kExe + "\""});
    EXPECT_EQ(result.out, "ok\n") << result.err;
  }
}

}  // namespace
}  // namespace core
