/*
 * Checks how the launcher's slot labels and its sound switch travel between memory and
 * launcher.ini. Loading fills both from the file, with defaults where a key is missing. Typing
 * changes only a label's buffer; a commit then brings that slot into its final form and stores or
 * removes its key. The fixture's path lies in a folder that does not exist at first, so a commit
 * or a switch write on a fresh start has to create it.
 */
#include "settings/launcher_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace core {
namespace {

const std::vector<std::string> kDefaults = {"LAUNCH GAME",      "INSTALL GAME FILES",
                                            "RENDERER & VIDEO", "INPUT & CONTROLS",
                                            "VERIFY INTEGRITY", "EXIT ORVX"};

class LauncherPrefs : public ::testing::Test {
 protected:
  // The initializers of file and path each use the member before them, and members are initialized
  // in the order of declaration, so this order must stay.
  test::TempFolder root;
  std::filesystem::path file = root.path() / "VantrelRecomp/launcher.ini";
  std::wstring path = file.wstring();
  SlotLabels labels{};
  // Starts as the opposite of the default, so a load that failed to set it would show.
  bool sfx = false;

  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const SlotLabelBuffer& b : labels) out.emplace_back(b.data());
    return out;
  }
  void Type(int slot, const std::string& text) {
    SetSlotLabel(labels[static_cast<size_t>(slot)], text);
  }
};

TEST_F(LauncherPrefs, AFirstStartGivesTheDefaultsAndCreatesNothing) {
  LoadLauncherPrefs(path, labels, sfx);
  EXPECT_EQ(Labels(), kDefaults);
  EXPECT_TRUE(sfx);
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
  for (int slot = 0; slot < kSlotCount; ++slot) {
    EXPECT_EQ(DefaultSlotLabel(slot), kDefaults[slot]);
    EXPECT_STREQ(DefaultSlotLabels()[static_cast<size_t>(slot)].data(), kDefaults[slot].c_str());
  }
}

TEST_F(LauncherPrefs, LoadsStoredLabelsAsTheyStand) {
  // Keys count from 1 and the array from 0, so Slot6 is expected[5].
  test::WriteText(file, "[Labels]\nSlot1=play now\nSlot6=  QUIT  \nSlot3=\n");
  LoadLauncherPrefs(path, labels, sfx);
  std::vector<std::string> expected = kDefaults;
  expected[0] = "play now";  // no case change on load
  expected[5] = "QUIT";
  expected[2] = "";  // an empty stored value is a value
  EXPECT_EQ(Labels(), expected);
}

// The value is compared as text once the reader has taken off spaces and quotes, so a quoted 0
// counts but 00 does not.
TEST_F(LauncherPrefs, OnlyTheExactZeroTurnsSoundsOff) {
  struct Case {
    const char* file;
    bool sfx;
  } cases[] = {
      {"[Launcher]\nSfx=0\n", false},  {"[Launcher]\nSfx= 0 \n", false},
      {"[Launcher]\nSfx=1\n", true},   {"[Launcher]\nSfx=no\n", true},
      {"[Launcher]\nSfx=00\n", true},  {"[Launcher]\nSfx=\n", true},
      {"[Launcher]\nsfx=\"0\"\n", false}, {"[Labels]\nSfx=0\n", true},
  };
  for (const auto& c : cases) {
    test::WriteText(file, c.file);
    LoadLauncherPrefs(path, labels, sfx);
    EXPECT_EQ(sfx, c.sfx) << c.file;
  }
}

TEST_F(LauncherPrefs, CommitStoresOnlyLabelsThatDifferFromTheDefaults) {
  test::WriteText(file, "; mine\n[Labels]\nSlot1=OLD\nSlot6=BYE\n[Launcher]\nSfx=0\n");
  LoadLauncherPrefs(path, labels, sfx);
  // The steps build on each other: each starts from the labels and the file that the last one
  // left, so their order matters. A commit capitalizes ASCII letters and leaves é alone. Text that
  // then equals the default removes the key: launch game becomes LAUNCH GAME, and the Slot1 line
  // goes. Empty text restores the default in the same way.
  struct Step {
    int slot;
    std::string typed;
    std::string shown;
    std::string fileAfter;
  } steps[] = {
      {0, "play now", "PLAY NOW",
       "; mine\n[Labels]\nSlot1=PLAY NOW\nSlot6=BYE\n[Launcher]\nSfx=0\n"},
      {0, "launch game", "LAUNCH GAME", "; mine\n[Labels]\nSlot6=BYE\n[Launcher]\nSfx=0\n"},
      {5, "", "EXIT ORVX", "; mine\n[Labels]\n[Launcher]\nSfx=0\n"},
      {2, "Vid\xC3\xA9o", "VID\xC3\xA9O", "; mine\n[Labels]\nSlot3=VID\xC3\xA9O\n[Launcher]\nSfx=0\n"},
      {2, "RENDERER & VIDEO", "RENDERER & VIDEO", "; mine\n[Labels]\n[Launcher]\nSfx=0\n"},
      {4, "VERIFY INTEGRITY", "VERIFY INTEGRITY", "; mine\n[Labels]\n[Launcher]\nSfx=0\n"},
  };
  for (const auto& s : steps) {
    Type(s.slot, s.typed);
    CommitSlotLabel(path, labels, s.slot);
    EXPECT_EQ(Labels()[static_cast<size_t>(s.slot)], s.shown) << s.typed;
    EXPECT_EQ(test::ReadText(file), s.fileAfter) << s.typed;
  }
}

TEST_F(LauncherPrefs, ACommitOnAFirstStartCreatesTheFolderAndFile) {
  LoadLauncherPrefs(path, labels, sfx);
  Type(1, "setup");
  CommitSlotLabel(path, labels, 1);
  EXPECT_EQ(test::ReadText(file), "[Labels]\nSlot2=SETUP\n");
  // Fresh buffers, so SETUP can only come from the file.
  SlotLabels reloaded{};
  bool reloadedSfx = false;
  LoadLauncherPrefs(path, reloaded, reloadedSfx);
  EXPECT_EQ(std::string(reloaded[1].data()), "SETUP");
}

TEST_F(LauncherPrefs, LongLabelsAreCutTo31Bytes) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
  test::WriteText(file, "[Labels]\nSlot1=" + forty + "\n");
  LoadLauncherPrefs(path, labels, sfx);
  EXPECT_EQ(Labels()[0], forty.substr(0, 31));

  // A cut never leaves half of a two-byte character behind.
  Type(1, std::string(30, 'A') + "\xC3\xA9" + "B");
  // 30 + 2 bytes would pass the limit of 31, so the whole character goes. In the next case 29 + 2
  // is exactly 31, and only the B is cut.
  EXPECT_EQ(Labels()[1], std::string(30, 'A'));
  Type(1, std::string(29, 'A') + "\xC3\xA9" + "B");
  EXPECT_EQ(Labels()[1], std::string(29, 'A') + "\xC3\xA9");
}

TEST_F(LauncherPrefs, TheSoundSwitchIsStoredAsOneOrZero) {
  WriteSfxEnabled(path, false);
  EXPECT_EQ(test::ReadText(file), "[Launcher]\nSfx=0\n");
  LoadLauncherPrefs(path, labels, sfx);
  EXPECT_FALSE(sfx);
  WriteSfxEnabled(path, true);
  EXPECT_EQ(test::ReadText(file), "[Launcher]\nSfx=1\n");
  LoadLauncherPrefs(path, labels, sfx);
  EXPECT_TRUE(sfx);
}

}  // namespace
}  // namespace core
