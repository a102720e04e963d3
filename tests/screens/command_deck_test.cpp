// The command deck driven frame by frame through ImGui without a window: clicks, double-clicks,
// typing and keys go in as ImGui input, and the labels, launcher.ini, the console, the sounds and
// the screen come out. Also the dispatch table, called directly.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/events.h"
#include "screens/command_deck_geometry.h"
#include "screens/frame.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/fonts_theme.h"
#include "shell/launcher_prefs_ui.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"
#include "shell/startup.h"
#include "support/temp_folder.h"
#include "support/imgui_context.h"

namespace {

namespace fs = std::filesystem;

std::vector<ui::Cue> g_played;

void RecordCue(ui::Cue cue, const std::vector<std::uint8_t>&) { g_played.push_back(cue); }

constexpr float kWidth = 1040;
constexpr float kHeight = 660;

// Where slot i sits in a 1040 x 660 frame at scale 1.
ImVec2 SlotCentre(int slot) {
  const ui::SlotColumn column = ui::LayOutSlots(60 + 36, kHeight - 44 - 32, 1);
  const float width = ui::DeckWidth(kWidth, 1) - 24;
  return ImVec2(30 + width / 2, column.top + static_cast<float>(slot) * column.step + column.height / 2);
}

// A point on slot i's label input, while it has one.
ImVec2 LabelInputPoint(int slot) { return ImVec2(100, SlotCentre(slot).y + 10); }

class CommandDeckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::State.ui_scale = 1;
    ui::BuildFonts();
    ui::ApplyTheme();
    ui::EnableNavigation();

    ui::State.console_lines.clear();
    ui::State.status_text = ui::kStatusIdle;
    ui::State.current_screen = ui::Screen::Home;
    ui::State.quit_requested = false;
    ui::State.install_dir.clear();
    ui::State.install_damaged = false;
    ui::State.release_checked.store(1);
    ui::State.sfx_enabled = true;
    ui::SetLabelEditMode(false);
    ui::LoadLauncherPreferences();
    ui::State.sfx_enabled = true;
    ui::SetCuePlayer(RecordCue);
    g_played.clear();
    Frames(2);
  }

  void TearDown() override {
    // What a test set going (a release check, a job) ends before the next test and before the
    // process does: a release check still opening libcurl at exit would meet OpenSSL's own
    // clean-up. The flags that stop them are then lowered for the next test.
    ui::StopBackgroundWork([] {});
    ui::State.operation.AbandonTransfers.store(false);
    ui::State.operation.CancelRequested.store(false);
    ui::State.steam.SteamStopRequested.store(false);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ImGui::GetIO().DeltaTime = 1.0f / 60;
      ImGui::NewFrame();
      ui::DrawFrame();
      ImGui::Render();
    }
  }

  void MoveTo(ImVec2 point) {
    ImGui::GetIO().AddMousePosEvent(point.x, point.y);
    Frames(1);
  }

  static void Button(bool down) {
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, down);
  }

  void Click(ImVec2 point) {
    MoveTo(point);
    Button(true);
    Frames(1);
    Button(false);
    Frames(1);
  }

  void DoubleClick(ImVec2 point) {
    Click(point);
    Button(true);
    Frames(1);
    Button(false);
    // The button lets go of the pointer a frame later, and the input takes the keys the frame
    // after it asked for them.
    Frames(3);
  }

  // One frame of a machine so busy that two frames outlast ImGui's double-click time.
  void SlowFrame() {
    ImGui::GetIO().DeltaTime = 0.2f;
    ImGui::NewFrame();
    ui::DrawFrame();
    ImGui::Render();
  }

  // Frames until a click can no longer become a double-click.
  void WaitOutDoubleClick() {
    Frames(static_cast<int>(ImGui::GetIO().MouseDoubleClickTime * 60) + 2);
  }

  void Type(const std::string& text) {
    for (const char c : text) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    Frames(1);
  }

  void Press(ImGuiKey key) {
    ImGui::GetIO().AddKeyEvent(key, true);
    Frames(1);
    ImGui::GetIO().AddKeyEvent(key, false);
    Frames(1);
  }

  static std::string Label(int slot) { return ui::State.slot_labels.at(static_cast<size_t>(slot)).data(); }

  std::string LauncherIni() const {
    return test::ReadText(home_.path() / ".local/share/VantrelRecomp/launcher.ini").value_or("");
  }

  bool HasLine(const std::string& text, ui::Color color) const {
    for (const ui::ConsoleLine& line : ui::State.console_lines) {
      if (line.text == text && line.color == color) return true;
    }
    return false;
  }

  std::string Console() const {
    std::string all;
    for (const ui::ConsoleLine& line : ui::State.console_lines) all += line.text + "\n";
    return all;
  }

  test::ImGuiContextForTests imgui_{kWidth, kHeight};
  test::TempFolder home_;
  test::ScopedEnv env_{{"HOME", home_.path().string()},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"XDG_CONFIG_HOME", std::nullopt}};
};

TEST_F(CommandDeckTest, ClickingASlotDispatchesIt) {
  Click(SlotCentre(2));
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Video);
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 03] :: \"RENDERER & VIDEO\"", ui::ColCyan)) << Console();
  EXPECT_EQ(g_played.back(), ui::Cue::Click);
  EXPECT_FALSE(ui::State.quit_requested);

  // Leaving cannot be taken back: it waits out the double-click time first. The click is taken at
  // once, with its cue, and the wait's end runs the action without a second one.
  Click(SlotCentre(5));
  EXPECT_FALSE(ui::State.quit_requested);
  ASSERT_EQ(g_played.back(), ui::Cue::Fall) << "no cue for the click";
  const size_t cues = g_played.size();
  WaitOutDoubleClick();
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 06] :: \"EXIT ORVX\"", ui::ColCyan)) << Console();
  EXPECT_EQ(g_played.size(), cues);
  EXPECT_TRUE(ui::State.quit_requested);
}

// A double-click meant to rename never runs a slot that cannot be taken back; one whose action
// only opens a panel runs at the first click, as a single click does.
TEST_F(CommandDeckTest, ADoubleClickRenamesWithoutRunningTheSlot) {
  struct Case {
    int slot;
    const char* dispatched;  // the line the first click adds, or nullptr for none
  };
  const Case cases[] = {
      {0, nullptr},
      {4, nullptr},
      {5, nullptr},
      {2, "DISPATCH [SLOT 03] :: \"RENDERER & VIDEO\""},
  };
  for (const Case& c : cases) {
    ui::State.console_lines.clear();
    DoubleClick(SlotCentre(c.slot));
    ASSERT_TRUE(ImGui::IsAnyItemActive()) << "slot " << c.slot << ": the label input has the keys";
    WaitOutDoubleClick();
    EXPECT_FALSE(ui::State.quit_requested) << c.slot;
    EXPECT_EQ(Console().find("DISPATCH") != std::string::npos, c.dispatched != nullptr)
        << c.slot << "\n" << Console();
    if (c.dispatched != nullptr) {
      EXPECT_TRUE(HasLine(c.dispatched, ui::ColCyan)) << Console();
    }
    Press(ImGuiKey_Escape);
    ASSERT_FALSE(ImGui::IsAnyItemActive()) << c.slot;
  }
}

// Frames too slow for ImGui's double-click time split a double-click into two clicks; a second
// click on the slot that still waits renames it all the same, and never runs it.
TEST_F(CommandDeckTest, ADoubleClickSplitBySlowFramesStillRenames) {
  MoveTo(SlotCentre(5));
  for (int i = 0; i < 2; ++i) {
    Button(true);
    SlowFrame();
    Button(false);
    SlowFrame();
  }
  Frames(3);
  EXPECT_TRUE(ImGui::IsAnyItemActive()) << "the label input has the keys";
  WaitOutDoubleClick();
  EXPECT_FALSE(ui::State.quit_requested);
  EXPECT_EQ(Console().find("DISPATCH"), std::string::npos) << Console();
}

// A click on one slot while another waits runs the waiting one too: it was no double-click.
TEST_F(CommandDeckTest, AClickElsewhereRunsTheWaitingSlot) {
  Click(SlotCentre(5));
  EXPECT_EQ(Console().find("DISPATCH"), std::string::npos) << Console();
  Click(SlotCentre(3));
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 06] :: \"EXIT ORVX\"", ui::ColCyan)) << Console();
  EXPECT_TRUE(ui::State.quit_requested);
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 04] :: \"INPUT & CONTROLS\"", ui::ColCyan)) << Console();
}

TEST_F(CommandDeckTest, MovingOntoAnotherSlotTicksOnce) {
  MoveTo(ImVec2(600, 300));
  MoveTo(SlotCentre(1));
  MoveTo(SlotCentre(2));
  MoveTo(ImVec2(SlotCentre(2).x + 5, SlotCentre(2).y));
  MoveTo(ImVec2(600, 300));
  EXPECT_EQ(g_played, (std::vector<ui::Cue>{ui::Cue::Tick, ui::Cue::Tick}));

  ui::State.sfx_enabled = false;
  MoveTo(SlotCentre(3));
  EXPECT_EQ(g_played.size(), 2u);
}

TEST_F(CommandDeckTest, DoubleClickTypeAndEnterStoreTheLabel) {
  DoubleClick(SlotCentre(1));
  // The first click of the two has already dispatched the slot.
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 02] :: \"INSTALL GAME FILES\"", ui::ColCyan)) << Console();
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Install);
  ASSERT_TRUE(ImGui::IsAnyItemActive()) << "the label input has the keys";

  Type("my setup");
  EXPECT_EQ(Label(1), "MY SETUP") << Label(1);
  Press(ImGuiKey_Enter);
  const std::string stored = Label(1);
  EXPECT_NE(LauncherIni().find("Slot2=" + stored + "\n"), std::string::npos) << LauncherIni();
  EXPECT_TRUE(HasLine("Renamed [SLOT 02] -> \"" + stored + "\"", ui::ColAmber)) << Console();
  EXPECT_FALSE(ImGui::IsAnyItemActive());

  // The slot is a button again and dispatches under its new name.
  Click(SlotCentre(1));
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 02] :: \"" + stored + "\"", ui::ColCyan)) << Console();
}

TEST_F(CommandDeckTest, ALabelHoldsAtMost26Characters) {
  DoubleClick(SlotCentre(3));
  // The input starts with the old label selected, so the typing replaces it.
  Type("abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(Label(3), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  Press(ImGuiKey_Enter);
  EXPECT_NE(LauncherIni().find("Slot4=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"), std::string::npos)
      << LauncherIni();
}

TEST_F(CommandDeckTest, EscapeWhileTypingPutsTheOldLabelBack) {
  test::WriteText(home_.path() / ".local/share/VantrelRecomp/launcher.ini",
                  "[Labels]\nSlot5=CHECK DISCS\n");
  ui::LoadLauncherPreferences();
  DoubleClick(SlotCentre(4));
  Type("XYZ");
  EXPECT_NE(Label(4), "CHECK DISCS");
  Press(ImGuiKey_Escape);
  EXPECT_EQ(Label(4), "CHECK DISCS");
  // Nothing was renamed, and the console says nothing of it.
  EXPECT_EQ(Console().find("Renamed"), std::string::npos) << Console();
  EXPECT_NE(LauncherIni().find("Slot5=CHECK DISCS\n"), std::string::npos) << LauncherIni();
  EXPECT_FALSE(ImGui::IsAnyItemActive());
}

TEST_F(CommandDeckTest, EscapeBeforeTheInputTakesTheKeysReloadsEveryLabel) {
  core::SetSlotLabel(ui::State.slot_labels[0], "UNSAVED");
  Click(SlotCentre(2));
  Button(true);
  Frames(1);  // the double-click: slot 03 is marked for relabelling
  // ImGui takes a key after a button change only in the next frame, so the key goes first to
  // arrive in the same frame as the release.
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
  Button(false);
  Frames(1);  // the button still holds the pointer, so the input has not taken the keys
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
  Frames(2);
  EXPECT_EQ(Label(0), "LAUNCH GAME");
  EXPECT_FALSE(ImGui::IsAnyItemActive()) << "no slot is marked any more";
  EXPECT_EQ(Console().find("Renamed"), std::string::npos) << Console();
}

TEST_F(CommandDeckTest, EnterInEditModeStoresTheLabelAndEndsTheMode) {
  ui::SetLabelEditMode(true);
  Frames(1);
  Click(LabelInputPoint(0));
  EXPECT_EQ(ui::State.console_lines.size(), 0u) << "in edit mode a click only edits";
  Type("!");
  Press(ImGuiKey_Enter);
  EXPECT_FALSE(ui::LabelEditMode());
  EXPECT_NE(LauncherIni().find("Slot1=" + Label(0) + "\n"), std::string::npos) << LauncherIni();
  EXPECT_TRUE(HasLine("Renamed [SLOT 01] -> \"" + Label(0) + "\"", ui::ColAmber)) << Console();
}

TEST_F(CommandDeckTest, ResetDefaultsRemovesTheStoredLabels) {
  test::WriteText(home_.path() / ".local/share/VantrelRecomp/launcher.ini",
                  "[Launcher]\nSfx=1\n[Labels]\nSlot1=FIRE\nSlot6=BYE\n");
  ui::LoadLauncherPreferences();
  ui::SetLabelEditMode(true);
  Frames(1);
  // "RESET DEFAULTS" ends at the deck's inner right edge, one line below the lower rule.
  const float right = 18 + ui::DeckWidth(kWidth, 1) - 12;
  Click(ImVec2(right - 20, kHeight - 44 - 24 + 6 + 6));
  EXPECT_FALSE(ui::LabelEditMode());
  EXPECT_EQ(Label(0), "LAUNCH GAME");
  EXPECT_EQ(Label(5), "EXIT ORVX");
  EXPECT_EQ(LauncherIni().find("Slot"), std::string::npos) << LauncherIni();
  EXPECT_NE(LauncherIni().find("Sfx=1"), std::string::npos) << LauncherIni();
  EXPECT_TRUE(HasLine("Command deck labels restored to factory defaults.", ui::ColConsole))
      << Console();
  EXPECT_EQ(g_played.back(), ui::Cue::Click);
}

// --- Keys ---------------------------------------------------------------------------------

// The deck is walked with the arrow keys and run with Enter or Space, at once (keys cannot
// double-click); leaving a panel with Escape puts the focus back on the slot that opened it.
TEST_F(CommandDeckTest, ArrowsWalkTheDeckAndEnterOrSpaceRunsTheSlot) {
  // The first arrow starts from slot 01, the deck's default focus.
  Press(ImGuiKey_DownArrow);
  Press(ImGuiKey_Enter);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Install);
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 02] :: \"INSTALL GAME FILES\"", ui::ColCyan)) << Console();

  // Back on the map, the focus is on slot 02 again: one step down is slot 03.
  Press(ImGuiKey_Escape);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Home);
  Press(ImGuiKey_DownArrow);
  Press(ImGuiKey_Space);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Video) << Console();

  // Slot 06 by keys closes at once.
  Press(ImGuiKey_Escape);
  for (int i = 0; i < 3; ++i) Press(ImGuiKey_DownArrow);
  Press(ImGuiKey_Enter);
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 06] :: \"EXIT ORVX\"", ui::ColCyan)) << Console();
  EXPECT_TRUE(ui::State.quit_requested);
}

// Up and right from the deck reach the header's pills, never the minimise, maximise or close
// buttons beyond them: Enter there toggles the sound pill, the last item before them.
TEST_F(CommandDeckTest, ArrowsNeverReachTheWindowButtons) {
  Press(ImGuiKey_DownArrow);
  for (int i = 0; i < 3; ++i) Press(ImGuiKey_UpArrow);
  for (int i = 0; i < 12; ++i) Press(ImGuiKey_RightArrow);
  Press(ImGuiKey_Enter);
  EXPECT_FALSE(ui::State.quit_requested);
  EXPECT_FALSE(ui::State.sfx_enabled) << Console();
}

// The frame's vertices in the theme's amber (the focus frame's colour) whose height is near y and
// which lie across the deck's column: the top or bottom edge of a frame around a slot.
int AmberEdgeVertices(float y) {
  const ImGuiWindow* frame = ImGui::FindWindowByName("##orvx");
  if (frame == nullptr) return 0;
  int count = 0;
  for (const ImDrawVert& vertex : frame->DrawList->VtxBuffer) {
    const bool deck = vertex.pos.x > 20 && vertex.pos.x < ui::DeckWidth(kWidth, 1) + 20;
    if (vertex.col == ui::ColAmber && deck && std::abs(vertex.pos.y - y) < 2.5f) ++count;
  }
  return count;
}

// The focus frame is ImGui's navigation cursor, which keys and the gamepad move alike: Down from
// slot 01 frames slot 02, 4 pixels outside its top and bottom, and leaves slot 01 bare; Up frames
// slot 01 again.
TEST_F(CommandDeckTest, KeysAndThePadFrameTheFocusedSlotAlike) {
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_HasGamepad;
  const ui::SlotColumn column = ui::LayOutSlots(60 + 36, kHeight - 44 - 32, 1);
  const float first = column.top;
  const float second = column.top + column.step;
  const ImGuiKey walks[][2] = {{ImGuiKey_DownArrow, ImGuiKey_UpArrow},
                               {ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadDpadUp}};
  for (const auto& walk : walks) {
    SCOPED_TRACE(ImGui::GetKeyName(walk[0]));
    Press(walk[0]);
    EXPECT_GT(AmberEdgeVertices(second - 4), 0) << "slot 02's top edge";
    EXPECT_GT(AmberEdgeVertices(second + column.height + 4), 0) << "slot 02's bottom edge";
    EXPECT_EQ(AmberEdgeVertices(first - 4), 0) << "slot 01 framed too";
    Press(walk[1]);
    EXPECT_GT(AmberEdgeVertices(first - 4), 0) << "slot 01's top edge";
    // Slot 02's top edge would lie a pixel from slot 01's bottom one: its bottom tells.
    EXPECT_EQ(AmberEdgeVertices(second + column.height + 4), 0) << "slot 02 still framed";
  }
}

// --- The console band -----------------------------------------------------------------------

// The console's child window: its scroll position is what the player sees.
ImGuiWindow* ConsoleWindow() {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (std::string(window->Name).find("/##log") != std::string::npos) return window;
  }
  return nullptr;
}

TEST_F(CommandDeckTest, TheConsoleFollowsNewLinesOnlyWhileItShowsItsEnd) {
  for (int i = 0; i < 60; ++i) ui::AddConsoleLine("line " + std::to_string(i), ui::ColConsole);
  Frames(3);
  ImGuiWindow* console = ConsoleWindow();
  ASSERT_NE(console, nullptr);
  ASSERT_GT(console->ScrollMax.y, 0) << "the lines overflow the console";
  EXPECT_EQ(console->Scroll.y, console->ScrollMax.y);

  // Scrolled up to read, the view stays put while lines arrive.
  MoveTo(ImVec2(600, 550));
  ImGui::GetIO().AddMouseWheelEvent(0, 3);
  Frames(2);
  const float reading = console->Scroll.y;
  ASSERT_LT(reading, console->ScrollMax.y - 1);
  for (int i = 0; i < 5; ++i) {
    ui::AddConsoleLine("more " + std::to_string(i), ui::ColConsole);
    Frames(1);
  }
  EXPECT_EQ(console->Scroll.y, reading);

  // Back at the end, it follows again.
  ImGui::GetIO().AddMouseWheelEvent(0, -50);
  Frames(2);
  ASSERT_EQ(console->Scroll.y, console->ScrollMax.y);
  const float end = console->ScrollMax.y;
  ui::AddConsoleLine("last", ui::ColConsole);
  Frames(2);
  EXPECT_GT(console->ScrollMax.y, end);
  EXPECT_EQ(console->Scroll.y, console->ScrollMax.y);
}

// --- Panels in the smallest window ----------------------------------------------------------

// The panel host's child window; nothing of the panel lies below its fold while it cannot scroll.
ImGuiWindow* PanelWindow() {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (std::string(window->Name).find("/##panel") != std::string::npos && window->Active) {
      return window;
    }
  }
  return nullptr;
}

// At 760 x 500, the smallest window, each panel keeps its buttons in view (what does not fit
// scrolls inside the panel, above the buttons). The video panel, which has no button, scrolls
// whole and says so (see the scroll cue test).
TEST_F(CommandDeckTest, AtTheSmallestWindowEveryPanelKeepsItsActionInView) {
  ImGui::GetIO().DisplaySize = ImVec2(760, 500);
  struct Case {
    const char* name;
    ui::Screen screen;
    bool installed;
    bool newer;
  };
  const Case cases[] = {
      {"install, first time", ui::Screen::Install, false, false},
      {"install again", ui::Screen::Install, true, false},
      {"update without a setup", ui::Screen::Update, true, true},
      {"update check failed", ui::Screen::Update, true, false},
      {"game log", ui::Screen::Log, true, false},
      {"readme", ui::Screen::Readme, false, false},
      {"controls", ui::Screen::Controls, true, false},
  };
  for (const Case& c : cases) {
    ui::State.current_screen = c.screen;
    // A long install folder: the installed heading's subtitle names it.
    ui::State.install_dir =
        c.installed ? (home_.path() / "Games" / "Halcrest Vantrel Recompiled Edition").wstring()
                    : L"";
    ui::State.shared_release = {};
    ui::State.shared_release.newer = c.newer;
    ui::State.shared_release.version = "9.9.9";
    ui::State.shared_release.notes = std::string(40, 'x') + "\nline\nline\nline\nline\nline";
    ui::State.shared_release.error = "no connection to the forge";
    Frames(3);
    ImGuiWindow* panel = PanelWindow();
    ASSERT_NE(panel, nullptr) << c.name;
    EXPECT_EQ(panel->ScrollMax.y, 0) << c.name << ": " << panel->ContentSize.y << " high in "
                                     << panel->Size.y;
    // Nothing runs past the panel's right edge, where it would be cut without an ellipsis.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->Active || std::string(window->Name).find("/##panel") == std::string::npos) continue;
      EXPECT_LE(window->ContentSize.x, window->Size.x) << c.name << ": " << window->Name;
    }
  }
}

// A panel that scrolls says so at the edge that hides rows: at 760 x 500 the video rows run below
// the view, and once scrolled to their end, above it; the six controls rows fit and show no cue;
// the install fields and the readme, which scroll inside the panel, show it too.
TEST_F(CommandDeckTest, APanelThatScrollsShowsWhichEdgeHidesRows) {
  struct Case {
    const char* name;
    ImVec2 window;
    ui::Screen screen;
    bool scrolledToTheEnd;
    bool moreAbove;
    bool moreBelow;
  };
  const Case cases[] = {
      {"video, smallest, top", ImVec2(760, 500), ui::Screen::Video, false, false, true},
      {"video, smallest, end", ImVec2(760, 500), ui::Screen::Video, true, true, false},
      {"video, tall window", ImVec2(1040, 1000), ui::Screen::Video, false, false, false},
      {"controls, smallest", ImVec2(760, 500), ui::Screen::Controls, false, false, false},
      // The install fields scroll on their own, above the action row.
      {"install fields, smallest", ImVec2(760, 500), ui::Screen::Install, false, false, true},
      {"readme, default size", ImVec2(1040, 660), ui::Screen::Readme, false, false, true},
  };
  for (const Case& c : cases) {
    ImGui::GetIO().DisplaySize = c.window;
    ui::State.current_screen = c.screen;
    Frames(3);
    ImGuiWindow* panel = PanelWindow();
    ASSERT_NE(panel, nullptr) << c.name;
    // ImGui clamps a scroll target to the panel's end.
    ImGui::SetScrollY(panel, c.scrolledToTheEnd ? 1e6f : 0);
    Frames(2);
    EXPECT_EQ(ui::Layout.panelMoreAbove, c.moreAbove) << c.name;
    EXPECT_EQ(ui::Layout.panelMoreBelow, c.moreBelow) << c.name;
  }
  // Leaving the panel leaves no cue behind for the next one.
  ui::State.current_screen = ui::Screen::Home;
  Frames(2);
  EXPECT_FALSE(ui::Layout.panelMoreAbove);
  EXPECT_FALSE(ui::Layout.panelMoreBelow);
}

// At 760 x 500 the header has no room for GAME LOG and EDIT LABELS; the globe's view offers them
// above its target strip (whose top is 34 above the view's bottom at 333), right to left after
// ADD TO STEAM, so that the game log and renaming stay one click away.
TEST_F(CommandDeckTest, ANarrowWindowsViewOffersThePillsTheHeaderLeftOut) {
  // Narrower than the usual minimum, as an exact size can be: the header has no room for either.
  const float width = 700;
  ImGui::GetIO().DisplaySize = ImVec2(width, 500);
  Frames(2);
  ASSERT_FALSE(ui::Layout.headerShowsLog);
  ASSERT_FALSE(ui::Layout.headerShowsEdit);
  const float y = 333 - 34 - 30 + 11;
  float right = width - 18 - 14;
  if (!ui::Layout.headerShowsSteam) right -= ui::HeaderPillWidth("ADD TO STEAM") + 8;
  const float logWidth = ui::HeaderPillWidth("GAME LOG");
  Click(ImVec2(right - logWidth / 2, y));
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Log);

  ui::State.current_screen = ui::Screen::Home;
  Frames(1);
  right -= logWidth + 8;
  Click(ImVec2(right - ui::HeaderPillWidth("EDIT LABELS") / 2, y));
  EXPECT_TRUE(ui::LabelEditMode());
  EXPECT_TRUE(HasLine("Command deck label edit mode enabled.", ui::ColAmber)) << Console();

  // With room in the header, the view offers neither.
  ui::SetLabelEditMode(false);
  ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  Frames(2);
  EXPECT_TRUE(ui::Layout.headerShowsLog);
  EXPECT_TRUE(ui::Layout.headerShowsEdit);
}

// --- The dispatch table ---------------------------------------------------------------------

class DispatchTest : public CommandDeckTest {
 protected:
  // An install whose game notes that it ran.
  fs::path MakeInstall(bool runnable) {
    const fs::path dir = home_.path() / "Vantrel Install";
    test::WriteText(dir / "game" / "default.img", "image");
    test::WriteText(dir / "vantrel.exe",
                    "#!/bin/sh\ntouch '" + (home_.path() / "started").string() + "'\n");
    fs::permissions(dir / "vantrel.exe", runnable ? fs::perms::owner_all : fs::perms::owner_read);
    ui::State.install_dir = dir.wstring();
    return dir;
  }

  bool GameStarted() const {
    for (int i = 0; i < 300; ++i) {
      if (fs::exists(home_.path() / "started")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static void WaitForJob() {
    for (int i = 0; i < 500 && ui::State.job_busy.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

// A refused action is no dispatch: the console gives only the reason.
TEST_F(DispatchTest, LaunchWithoutAnInstallOpensTheInstallPanel) {
  ui::Dispatch(0);
  EXPECT_EQ(Console().find("DISPATCH"), std::string::npos) << Console();
  EXPECT_TRUE(HasLine("The game is not installed yet: set it up from your discs first.",
                      ui::ColAmber))
      << Console();
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Install);
  EXPECT_FALSE(ui::State.quit_requested);
}

TEST_F(DispatchTest, LaunchWaitsForARunningJob) {
  MakeInstall(true);
  ui::State.job_busy.store(true);
  ui::Dispatch(0);
  ui::State.job_busy.store(false);
  EXPECT_TRUE(HasLine("Wait for the current operation to finish.", ui::ColAmber)) << Console();
  EXPECT_EQ(Console().find("DISPATCH"), std::string::npos) << Console();
  EXPECT_FALSE(ui::State.quit_requested);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(home_.path() / "started"));
}

TEST_F(DispatchTest, LaunchStartsTheGameAndEndsTheLauncher) {
  const fs::path dir = MakeInstall(true);
  ui::Dispatch(0);
  EXPECT_TRUE(GameStarted());
  EXPECT_TRUE(ui::State.quit_requested);
  EXPECT_EQ(ui::State.status_text, "MISSION LAUNCHED // HANDING OFF TO VANTREL.EXE");
  EXPECT_EQ(ui::State.status_color, ui::ColGreen);
  EXPECT_TRUE(HasLine("Game started: " + (dir / "vantrel.exe").string(), ui::ColGreen))
      << Console();
}

TEST_F(DispatchTest, AGameThatDoesNotStartKeepsTheLauncherOpen) {
  MakeInstall(false);
  ui::Dispatch(0);
  EXPECT_TRUE(HasLine("Could not start vantrel.exe.", ui::ColAmber)) << Console();
  EXPECT_FALSE(ui::State.quit_requested);
}

TEST_F(DispatchTest, TheSecondSlotOpensInstallOrUpdate) {
  ui::Dispatch(1);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Install);

  MakeInstall(true);
  // A finished check is started again, and its answer (here: no server) replaces the old one.
  ui::State.shared_release.version = "9.9.9";
  ui::Dispatch(1);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Update);
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 02] :: \"CHECK FOR UPDATES\"", ui::ColCyan)) << Console();
  for (int i = 0; i < 1000 && ui::State.release_checked.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(ui::State.release_checked.load(), 1);
  EXPECT_EQ(ui::State.shared_release.version, "");
}

TEST_F(DispatchTest, PanelSlotsOpenTheirPanels) {
  ui::Dispatch(2);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Video);
  ui::Dispatch(3);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Controls);
  EXPECT_TRUE(HasLine("DISPATCH [SLOT 04] :: \"INPUT & CONTROLS\"", ui::ColCyan)) << Console();
}

// A verify asked for while another job runs is answered, as LAUNCH GAME is.
TEST_F(DispatchTest, VerifyDuringAnotherJobSaysToWait) {
  MakeInstall(true);
  ui::State.job_busy.store(true);
  ui::State.job_name = "install";
  ui::Dispatch(4);
  ui::State.job_busy.store(false);
  EXPECT_TRUE(HasLine("Wait for the current operation to finish.", ui::ColAmber)) << Console();
  EXPECT_EQ(Console().find("DISPATCH"), std::string::npos) << Console();
  EXPECT_EQ(ui::State.job_name, "install");
}

TEST_F(DispatchTest, VerifyRunsAsAJobOnTheInstall) {
  ui::Dispatch(4);
  EXPECT_TRUE(HasLine("Nothing to verify: the game is not installed.", ui::ColAmber)) << Console();
  EXPECT_EQ(Console().find("DISPATCH"), std::string::npos) << Console();
  EXPECT_FALSE(ui::State.job_busy.load());

  MakeInstall(true);
  ui::Dispatch(4);
  EXPECT_EQ(ui::State.job_name, "verify");
  WaitForJob();
  ui::DrainEvents();
  // This install's image is not the real one.
  EXPECT_EQ(ui::State.status_text, "INSTALL DAMAGED");
}

// The failed verify's message sends the player to install again; slot 02 takes them there until
// an install or a verify succeeds.
TEST_F(DispatchTest, AFailedVerifyTurnsSlot02BackIntoTheWayToRepair) {
  MakeInstall(true);
  ui::Dispatch(4);
  WaitForJob();
  ui::DrainEvents();
  ASSERT_TRUE(HasLine("The install is damaged: install again from the discs.", ui::ColAmber))
      << Console();
  EXPECT_EQ(ui::SlotLabel(1), "INSTALL GAME FILES");
  ui::Dispatch(1);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Install);

  core::EmitDone(ui::State.operation, "verify", true, "The install is complete.");
  ui::DrainEvents();
  EXPECT_EQ(ui::SlotLabel(1), "CHECK FOR UPDATES");
  ui::Dispatch(1);
  EXPECT_EQ(ui::State.current_screen, ui::Screen::Update);

  // A repair by installing again ends it as well.
  ui::Dispatch(4);
  WaitForJob();
  ui::DrainEvents();
  ASSERT_EQ(ui::SlotLabel(1), "INSTALL GAME FILES");
  ui::State.install_job_dir = ui::State.install_dir;
  core::EmitDone(ui::State.operation, "install", true, "Installed.");
  ui::DrainEvents();
  EXPECT_EQ(ui::SlotLabel(1), "CHECK FOR UPDATES");
}

}  // namespace
