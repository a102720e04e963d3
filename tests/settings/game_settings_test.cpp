/*
 * Pins down the settings table and the way its choices travel to and from the settings file. The
 * table tests compare every key, default and choice with a written-out list, then check how a
 * stored text is matched to a choice. The file tests each start in a temporary folder with no
 * settings file, write one directly or through a pick, and compare both the index shown and the
 * exact bytes left on disk. The launcher's skip switch shares that file but is not in the table,
 * so it is tested through its own functions.
 */
#include "settings/game_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "settings/profile.h"
#include "support/temp_folder.h"

namespace core {
namespace {

// The whole table written out as one line per key: section, key, default, then label=value pairs.
std::string Describe(const GameSetting& s) {
  // The default stands in brackets and the values follow their labels, as in "Display VSync [1]
  // On=1 Off=0". Labels may hold spaces and are not quoted, which is enough for comparing but not
  // for parsing back.
  std::string line = s.section + " " + s.key + " [" + s.fallback + "]";
  for (const SettingOption& o : s.options) line += " " + o.label + "=" + o.value;
  return line;
}

TEST(GameSettingsTable, ListsEveryKeyWithItsDefaultAndChoicesInPanelOrder) {
  // Comparing whole lists makes a missing, extra or moved key fail as well as a changed one. The
  // default need not be the first choice: MouseSensitivity falls back to 1, which is its second.
  const std::vector<std::string> expected = {
      "Display Mode [windowed] Windowed=windowed Borderless=borderless Fullscreen=fullscreen",
      "Display GPU [Auto] Auto (fastest)=Auto",
      "Display Monitor [Primary] Primary=Primary",
      "Display Scale [1] 1x (720p)=1 1.5x (1080p)=1.5 2x (1440p)=2 3x (2160p)=3 4x (2880p)=4",
      "Display FrameRate [30] 30 (original)=30 60=60 120 (experimental)=120 "
      "144 (experimental)=144 240 (experimental)=240 Unlimited (experimental)=0",
      "Display VSync [1] On=1 Off=0",
      "Display FOV [75] 75 (original)=75 85=85 95=95 105=105",
      "Display Ultrawide [0] Off=0 On=1",
      "Display AntiAliasing [off] Off=off FXAA=fxaa SMAA=smaa",
      "Display Anisotropy [1] Off=1 4x=4 8x=8 16x=16",
      "Display TextureSharpness [0] Original=0 Sharper=1 Sharpest=2",
      "Display Sharpening [0] Off=0 Low=25 Medium=50 High=100",
      "Display Gamma [100] Original=100 Brighter=120 Brightest=140 Darker=85",
      "Display HDR [0] Off=0 On=1",
      "Audio Volume [100] 100%=100 80%=80 60%=60 40%=40 20%=20",
      "Input MouseLook [1] On=1 Off=0",
      "Input MouseInvertY [0] Off=0 On=1",
      "Input MouseSensitivity [1] 0.5=0.5 1 (default)=1 1.5=1.5 2=2 3=3",
      "Input ButtonPrompts [Auto] Auto=Auto Xbox=Xbox PlayStation=PlayStation Keyboard=Keyboard",
      "Input PlayStationNative [1] On=1 Off=0",
      "Input StickLinear [0] Off (console)=0 On=1",
  };
  std::vector<std::string> actual;
  for (const GameSetting& s : GameSettingsTable()) actual.push_back(Describe(s));
  EXPECT_EQ(actual, expected);
}

TEST(GameSettingsTable, FindsKeysExactly) {
  // ASSERT ends the test on a null result, so the next line can follow the pointer.
  ASSERT_NE(FindGameSetting("Audio", "Volume"), nullptr);
  EXPECT_EQ(FindGameSetting("Audio", "Volume")->fallback, "100");
  EXPECT_EQ(FindGameSetting("Display", "Volume"), nullptr);
  // SkipLauncher is stored in the same file but must stay out of the table, since every table key
  // is expected to have a row in the panels.
  EXPECT_EQ(FindGameSetting("Launcher", "SkipLauncher"), nullptr);
}

TEST(SelectedOptionIndex, MatchesWithoutCaseAndTakesTheLastMatch) {
  const std::vector<SettingOption> mode = FindGameSetting("Display", "Mode")->options;
  // Two choices with the same value, as two identical graphics cards would give. Either could
  // match "radeon rx", and the expected index is 2, the last.
  const std::vector<SettingOption> twins = {
      {"Auto (fastest)", "Auto"}, {"Card", "Radeon RX"}, {"Card", "Radeon RX"}};
  struct Case {
    const std::vector<SettingOption>* options;
    std::string stored;
    size_t expected;
  } cases[] = {
      {&mode, "windowed", 0},      {&mode, "borderless", 1},   {&mode, "BORDERLESS", 1},
      {&mode, "FullScreen", 2},    {&mode, "", 0},             {&mode, "exclusive", 0},
      {&mode, " borderless", 0},   {&twins, "radeon rx", 2},   {&twins, "Geforce", 0},
      {&twins, "AUTO", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectedOptionIndex(*c.options, c.stored), c.expected) << c.stored;
  // An empty list also gives 0, which is then no valid index, so a caller must know that the list
  // has entries before using the result.
  EXPECT_EQ(SelectedOptionIndex({}, "x"), 0u);
}

// The bytes C3 89 and C3 A9 are the UTF-8 forms of an upper-case and a lower-case accented e. They
// must come through unchanged, because altering single bytes above 127 could break the encoding.
TEST(CaseRules, TouchOnlyAsciiLetters) {
  EXPECT_EQ(LowerAscii("AbC-\xC3\x89\xC3\xA9 Z"), "abc-\xC3\x89\xC3\xA9 z");
  EXPECT_EQ(UpperAscii("play now \xC3\xA9!"), "PLAY NOW \xC3\xA9!");
}

class GameSettingsFile : public ::testing::Test {
 protected:
  test::TempFolder root;
  // Members are initialised in the order of declaration, so root must stay above path. Neither the
  // subfolder nor the file exists until a test writes it.
  std::wstring path = root / "VantrelRecomp/settings.ini";

  // Gives the index a panel would show for the key right now. The key must be in the table, as the
  // lookup result is used without a null check.
  size_t Current(const char* section, const char* key) {
    const GameSetting* s = FindGameSetting(section, key);
    return CurrentOptionIndex(path, section, key, s->fallback, s->options);
  }
};

TEST_F(GameSettingsFile, WithoutAFileEveryKeyShowsItsDefaultAndNothingIsCreated) {
  for (const GameSetting& s : GameSettingsTable()) {
    // A missing key goes through its default and not simply to index 0: MouseSensitivity must show
    // index 1 here, whose value is its default 1.
    const size_t shown = CurrentOptionIndex(path, s.section, s.key, s.fallback, s.options);
    EXPECT_EQ(s.options[shown].value, s.fallback) << s.key;
  }
  // Reading must not even create the folder; only a pick does.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "VantrelRecomp"));
}

TEST_F(GameSettingsFile, APickWritesTheListedValueAndNamesTheLabel) {
  const GameSetting* rate = FindGameSetting("Display", "FrameRate");
  std::string error;
  // Neither folder nor file exists yet, so this also checks that a first pick creates both.
  EXPECT_TRUE(WriteSettingPick(path, "Display", "FrameRate", rate->options[1], error));
  EXPECT_EQ(test::ReadText(root.path() / "VantrelRecomp/settings.ini"), "[Display]\nFrameRate=60\n");
  EXPECT_EQ(SettingPickLine("Frame rate", rate->options[1]), "Frame rate -> 60");
  EXPECT_EQ(Current("Display", "FrameRate"), 1u);

  const GameSetting* volume = FindGameSetting("Audio", "Volume");
  // The second pick must keep the first one's section and append its own after it.
  EXPECT_TRUE(WriteSettingPick(path, "Audio", "Volume", volume->options[2], error));
  EXPECT_EQ(test::ReadText(root.path() / "VantrelRecomp/settings.ini"),
            "[Display]\nFrameRate=60\n[Audio]\nVolume=60\n");
}

TEST_F(GameSettingsFile, AnUpperCaseValueShowsItsChoiceAndARepickWritesTheListedCase) {
  test::WriteText(root.path() / "VantrelRecomp/settings.ini", "[Display]\r\nMode=BORDERLESS\r\n");
  EXPECT_EQ(Current("Display", "Mode"), 1u);
  std::string error;
  // The shown index is already 1, yet picking it again must still write, replacing the upper-case
  // text with the listed one. The CRLF line ends stay as they were.
  EXPECT_TRUE(
      WriteSettingPick(path, "Display", "Mode", FindGameSetting("Display", "Mode")->options[1], error));
  EXPECT_EQ(test::ReadText(root.path() / "VantrelRecomp/settings.ini"), "[Display]\r\nMode=borderless\r\n");
}

// A settings file the user made read-only keeps its value, and the console says the pick was not
// saved instead of reporting it as done.
TEST_F(GameSettingsFile, AReadOnlyFileIsNotReplacedAndThePickSaysSo) {
  const auto file = root.path() / "VantrelRecomp/settings.ini";
  test::WriteText(file, "[Display]\nFrameRate=30\n");
  std::filesystem::permissions(file, std::filesystem::perms(0444));
  const GameSetting* rate = FindGameSetting("Display", "FrameRate");
  std::string error;
  EXPECT_FALSE(WriteSettingPick(path, "Display", "FrameRate", rate->options[1], error));
  EXPECT_EQ(error, "the file is read-only");
  EXPECT_EQ(SettingNotSavedLine("Frame rate", rate->options[1], error),
            "Frame rate -> 60 not saved (the file is read-only).");
  EXPECT_EQ(test::ReadText(file), "[Display]\nFrameRate=30\n");
  // The skip switch has its own write function, which must respect the read-only mark in the same
  // way.
  EXPECT_FALSE(WriteSkipLauncher(path, true, error));
  EXPECT_EQ(test::ReadText(file), "[Display]\nFrameRate=30\n");
}

TEST_F(GameSettingsFile, AnUnknownValueShowsTheFirstChoiceAndStaysInTheFile) {
  const std::string text = "[Audio]\nVolume=55\n[Display]\nGPU=Removed Card 9000\n";
  test::WriteText(root.path() / "VantrelRecomp/settings.ini", text);
  // 55 is none of the listed volumes, so the first choice, 100%, is shown. Showing it must not
  // write it back, or a card that is only temporarily absent would lose its setting.
  EXPECT_EQ(Current("Audio", "Volume"), 0u);
  EXPECT_EQ(Current("Display", "GPU"), 0u);
  EXPECT_EQ(test::ReadText(root.path() / "VantrelRecomp/settings.ini"), text);
}

// The switch compares text while the integer reader parses a number, so the two can differ: "01"
// reads as 1 and "2" as 2, yet both leave the switch off.
TEST_F(GameSettingsFile, TheSkipSwitchIsOnOnlyForExactlyOne) {
  struct Case {
    const char* stored;
    bool switchOn;
    long entryPointReads;
  } cases[] = {{"1", true, 1}, {"2", false, 2}, {"0", false, 0}, {"01", false, 1}, {"yes", false, 0}};
  for (const auto& c : cases) {
    test::WriteText(root.path() / "VantrelRecomp/settings.ini",
                    std::string("[Launcher]\nSkipLauncher=") + c.stored + "\n");
    EXPECT_EQ(SkipLauncherSwitchOn(path), c.switchOn) << c.stored;
    EXPECT_EQ(platform::IniFileGetInt(path, "Launcher", "SkipLauncher", 0), c.entryPointReads) << c.stored;
  }
  std::string error;
  // The file still holds "yes" from the last case, so this replaces an existing value. Switching
  // off writes "0" and does not remove the key.
  EXPECT_TRUE(WriteSkipLauncher(path, true, error));
  EXPECT_EQ(IniRead(path, "Launcher", "SkipLauncher", ""), "1");
  EXPECT_TRUE(WriteSkipLauncher(path, false, error));
  EXPECT_EQ(IniRead(path, "Launcher", "SkipLauncher", ""), "0");
}

}  // namespace
}  // namespace core
