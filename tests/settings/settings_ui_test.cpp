// The launcher side of the settings: a selector row driven with the mouse in a window-less ImGui
// context, and the preferences as the running launcher holds them.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>

#include "screens/setting_combo.h"
#include "shell/launcher_prefs_ui.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"
#include "support/imgui_context.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

std::vector<Cue> g_played;
void RecordCue(Cue cue, const std::vector<std::uint8_t>&) { g_played.push_back(cue); }

std::vector<std::string> ConsoleTexts() {
  std::vector<std::string> texts;
  for (const ConsoleLine& line : State.console_lines) texts.push_back(line.text);
  return texts;
}

// A fresh data home per test: settings.ini and launcher.ini land in <temp>/VantrelRecomp.
class SettingsUi : public ::testing::Test {
 protected:
  test::TempFolder root;
  test::ScopedEnv env{{"XDG_DATA_HOME", root.path().string()}, {"HOME", root.path().string()}};
  std::filesystem::path settings = root.path() / "VantrelRecomp/settings.ini";
  std::filesystem::path launcherIni = root.path() / "VantrelRecomp/launcher.ini";

  void SetUp() override {
    State.console_lines.clear();
    State.sfx_enabled = true;
    SetCuePlayer(RecordCue);
    g_played.clear();
  }
};

TEST_F(SettingsUi, APickWritesClicksAndReports) {
  const core::GameSetting* rate = core::FindGameSetting("Display", "FrameRate");
  ApplySettingPick("Frame rate", "Display", "FrameRate", rate->options[1]);
  EXPECT_EQ(test::ReadText(settings), "[Display]\nFrameRate=60\n");
  EXPECT_EQ(g_played, std::vector<Cue>{Cue::Click});
  ASSERT_EQ(ConsoleTexts(), std::vector<std::string>{"Frame rate -> 60"});
  EXPECT_EQ(State.console_lines[0].color, ColGreen);

  State.sfx_enabled = false;
  ApplySettingPick("Frame rate", "Display", "FrameRate", rate->options[5]);
  EXPECT_EQ(test::ReadText(settings), "[Display]\nFrameRate=0\n");
  EXPECT_EQ(g_played, std::vector<Cue>{Cue::Click});  // no second click
  EXPECT_EQ(ConsoleTexts().back(), "Frame rate -> Unlimited (experimental)");
}

TEST_F(SettingsUi, PreferencesLoadCommitAndToggle) {
  test::WriteText(launcherIni, "[Labels]\nSlot2=SETUP\n[Launcher]\nSfx=0\n");
  LoadLauncherPreferences();
  EXPECT_STREQ(State.slot_labels[1].data(), "SETUP");
  EXPECT_STREQ(State.slot_labels[0].data(), "LAUNCH GAME");
  EXPECT_FALSE(State.sfx_enabled);

  core::SetSlotLabel(State.slot_labels[1], "install game files");
  CommitSlotLabel(1);
  EXPECT_STREQ(State.slot_labels[1].data(), "INSTALL GAME FILES");
  EXPECT_EQ(test::ReadText(launcherIni), "[Labels]\n[Launcher]\nSfx=0\n");

  ToggleSoundCues();  // off -> on: stored, and the click confirms it
  EXPECT_TRUE(State.sfx_enabled);
  EXPECT_EQ(g_played, std::vector<Cue>{Cue::Click});
  ToggleSoundCues();  // on -> off: stored, silent
  EXPECT_FALSE(State.sfx_enabled);
  EXPECT_EQ(g_played, std::vector<Cue>{Cue::Click});
  EXPECT_EQ(test::ReadText(launcherIni), "[Labels]\n[Launcher]\nSfx=0\n");

  // Escape in the deck reloads: unsaved edits are dropped.
  core::SetSlotLabel(State.slot_labels[3], "UNSAVED");
  LoadLauncherPreferences();
  EXPECT_STREQ(State.slot_labels[3].data(), "INPUT & CONTROLS");
}

// Draws frames of one panel with two rows in a window-less context, with the mouse where a test
// puts it.
class SelectorRows : public SettingsUi {
 protected:
  void SetUp() override {
    SettingsUi::SetUp();
    ImGui::GetIO().DeltaTime = 1.0f / 60;
  }

  // One frame; returns the rectangle of the frame-rate combo when its list is closed.
  void Frame(ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(mouse.x, mouse.y);
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(500, 400));
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    const core::GameSetting* rate = core::FindGameSetting("Display", "FrameRate");
    SettingCombo("Frame rate", "Same game speed at every cap.", "Display", "FrameRate",
                 rate->fallback.c_str(), rate->options);
    rateCombo = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const core::GameSetting* vsync = core::FindGameSetting("Display", "VSync");
    SettingCombo("V-Sync", nullptr, "Display", "VSync", vsync->fallback.c_str(), vsync->options);
    vsyncCombo = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::End();
    ImGui::Render();
  }
  void Click(ImVec2 at) {
    Frame(at, true);
    Frame(at, false);
  }
  bool TooltipShown() {
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    return tooltip != nullptr && tooltip->Active;
  }
  // The open list's item i, from the popup's first line and the selectable spacing.
  ImVec2 ListItem(int i) {
    ImGuiWindow* popup = ImGui::GetCurrentContext()->NavWindow;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float step = ImGui::GetFontSize() + style.ItemSpacing.y;
    return ImVec2(popup->DC.CursorStartPos.x + 20,
                  popup->DC.CursorStartPos.y + step * static_cast<float>(i) + ImGui::GetFontSize() / 2);
  }

  test::ImGuiContextForTests imgui_{800, 600};
  ImRect rateCombo, vsyncCombo;
};

TEST_F(SelectorRows, TheDropDownStartsAt42PercentOfTheRow) {
  Frame(ImVec2(-1, -1), false);
  const float contentLeft = ImGui::GetStyle().WindowPadding.x;
  const float contentWidth = 500 - 2 * contentLeft;
  EXPECT_NEAR(rateCombo.Min.x, contentLeft + 0.42f * contentWidth, 0.5f);
  EXPECT_NEAR(vsyncCombo.Min.x, rateCombo.Min.x, 0.5f);
  EXPECT_NEAR(rateCombo.Max.x, contentLeft + contentWidth, 1.0f);  // widths are floored
}

TEST_F(SelectorRows, HelpShowsOnlyForRowsThatHaveIt) {
  Frame(ImVec2(-1, -1), false);
  const ImVec2 overRate = rateCombo.GetCenter(), overVsync = vsyncCombo.GetCenter();
  Frame(overRate, false);
  Frame(overRate, false);
  EXPECT_TRUE(TooltipShown());
  Frame(overVsync, false);
  Frame(overVsync, false);
  EXPECT_FALSE(TooltipShown());
}

TEST_F(SelectorRows, PickingFromTheListWritesTheChoice) {
  // ImGui gives the keyboard focus to a new window's first item in the frame after the window
  // appears, and a click on that item in that very frame counts as a key press: a person's first
  // click comes later.
  Frame(ImVec2(-1, -1), false);
  Frame(ImVec2(-1, -1), false);
  Click(rateCombo.GetCenter());  // opens the list
  Frame(rateCombo.GetCenter(), false);
  EXPECT_FALSE(std::filesystem::exists(settings));  // opening writes nothing
  Click(ListItem(1));
  Frame(ImVec2(-1, -1), false);
  EXPECT_EQ(test::ReadText(settings), "[Display]\nFrameRate=60\n");
  EXPECT_EQ(ConsoleTexts(), std::vector<std::string>{"Frame rate -> 60"});
  EXPECT_EQ(g_played, std::vector<Cue>{Cue::Click});
}

}  // namespace
}  // namespace ui
