/*
 * Checks the INI calls in core that take a path. A read or a deletion leaves the disk untouched
 * when the file is absent, while a write creates the file and the folders above it.
 */
#include "settings/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace core {
namespace {

TEST(IniPrimitives, AReadNeverCreatesTheFileOrItsFolder) {
  test::TempFolder root;
  const std::wstring path = root / "data/VantrelRecomp/settings.ini";
  EXPECT_EQ(IniRead(path, "Display", "Mode", "windowed"), "windowed");
  // True means that the key is absent afterwards, so a missing file counts as success.
  EXPECT_TRUE(IniDelete(path, "Display", "Mode"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "data"));
}

TEST(IniPrimitives, TheFirstWriteCreatesTheFolderWithItsParents) {
  test::TempFolder root;
  const std::wstring path = root / "data/VantrelRecomp/settings.ini";
  EXPECT_TRUE(IniWrite(path, "Display", "Mode", "borderless"));
  EXPECT_EQ(test::ReadText(root.path() / "data/VantrelRecomp/settings.ini"),
            "[Display]\nMode=borderless\n");
  EXPECT_EQ(IniRead(path, "display", "MODE", "windowed"), "borderless");
}

TEST(IniPrimitives, DeletionRemovesOnlyTheKeyLine) {
  test::TempFolder root;
  const std::wstring path = root / "launcher.ini";
  test::WriteText(root.path() / "launcher.ini", "[Labels]\nSlot1=PLAY NOW\nSlot2=SETUP\n");
  EXPECT_TRUE(IniDelete(path, "labels", "slot1"));
  EXPECT_TRUE(IniDelete(path, "Labels", "Slot5"));
  // Slot2 exists, but under [Labels]: a deletion that ignored the section would take the line that
  // must remain.
  EXPECT_TRUE(IniDelete(path, "Other", "Slot2"));
  EXPECT_EQ(test::ReadText(root.path() / "launcher.ini"), "[Labels]\nSlot2=SETUP\n");
}

TEST(IniPrimitives, ReadsAreCutAt511Characters) {
  test::TempFolder root;
  const std::wstring path = root / "a.ini";
  EXPECT_TRUE(IniWrite(path, "s", "k", std::string(700, 'x')));
  EXPECT_EQ(IniRead(path, "s", "k", ""), std::string(511, 'x'));
  // The limit holds for the default too: 700 characters come back as 511.
  EXPECT_EQ(IniRead(path, "s", "missing", std::string(700, 'd')), std::string(511, 'd'));
}

}  // namespace
}  // namespace core
