// The readme panel: a short built-in guide to setting up the game, and buttons that open the
// project's pages (their addresses are build settings) in the web browser.
#include <imgui.h>

#include <initializer_list>

#include "platform/desktop.h"
#include "screens/frame.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

// One titled block of the guide; DrawSection turns the heading into a coloured line and each item
// into a wrapped bullet.
struct ReadmeSection {
  const char* heading;
  // The list does not own its strings' array. The array lives as long as the section only because
  // kReadme is initialised in place from nested braces; assigning a braced list to it later would
  // leave it dangling.
  std::initializer_list<const char*> items;
};

const ReadmeSection kReadme[] = {
    {"1. WHAT YOU NEED (FROM YOUR OWN XBOX 360 COPY)",
     {"Disc 1 (Campaign Part 1 & Multiplayer) as an .iso, or a folder extracted from it.",
      "Disc 2 (Campaign Part 2 & HD Texture Pack) as an .iso, or a folder extracted from it.",
      "Title Update 3: the file tu00000005_00000000 from the folder 4B2E91D7\\000B0000. "
      "tu00000003_00000000, tu00000004_00000000 and tu00000007_00000000 work too.",
      "About 12 GB of free disk space."}},
    {"2. INSTALL",
     {"Click INSTALL GAME FILES on the command deck (it becomes CHECK FOR UPDATES once the game "
      "is installed).",
      "Pick Disc 1, Disc 2, the title update file and an install folder, then click BEGIN "
      "INSTALL.",
      "Discs picked the wrong way round are swapped for you. A wrong disc or title update stops "
      "with a message instead of making a broken install."}},
    {"3. PLAY",
     {"Click LAUNCH GAME. The launcher closes when the game starts.",
      "SKIP LAUNCHER (top bar): the game starts at once next time. Hold Shift while starting to "
      "see the launcher again.",
      "Vexlink rewards (suits, gear, customization pack) are unlocked: Vexlink no longer works "
      "on Xbox 360."}},
    {"4. SETTINGS",
     {"RENDERER & VIDEO and INPUT & CONTROLS: resolution, frame rate, window mode, controls.",
      "In game: press F1 for the same settings, or pick RECOMP SETTINGS in the pause menu."}},
    {"5. UPDATES AND PROBLEMS",
     {"CHECK FOR UPDATES downloads and installs a new version. The top bar shows when one is "
      "out.",
      "VERIFY INTEGRITY checks the installed files.",
      "GAME LOG shows the game's log. COPY LOG puts it on the clipboard for a bug report."}},
    {"OFFICIAL DOWNLOADS ONLY",
     {"Download only from the official Forge, GitLab or GitHub release pages, or from Portdeck / "
      "Tallowin."}},
};

struct ProjectPage {
  const char* button;
  const char* url;
};

// The addresses come from the build (VNR_PAGE_FORGE, VNR_PAGE_GITLAB, VNR_PAGE_GITHUB).
const ProjectPage kPages[] = {
    {"FULL README (FORGE)", VNR_PAGE_FORGE},
    {"GITLAB", VNR_PAGE_GITLAB},
    {"GITHUB", VNR_PAGE_GITHUB},
};

// Only the heading uses the HUD font and green: both are popped before the items, which keep the
// panel's own font and colour.
void DrawSection(const ReadmeSection& section) {
  PushFontAtItsSize(State.FontHud);
  ImGui::PushStyleColor(ImGuiCol_Text, ColGreen);
  ImGui::Text("// %s", section.heading);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  // Position 0 wraps at the right edge of the window; without it TextUnformatted would run long
  // items past the edge.
  ImGui::PushTextWrapPos(0.0f);
  for (const char* item : section.items) {
    // Bullet leaves the cursor on its line, so the item's text follows the mark.
    ImGui::Bullet();
    ImGui::TextUnformatted(item);
  }
  ImGui::PopTextWrapPos();
}

}  // namespace

// The sections scroll inside a child window, while the page buttons stay in view below it.
void DrawReadmePanel() {
  PanelHeading("README", "SETTING UP THE GAME // THE FULL README IS ONLINE");
  // Holds back room for the button row: with 600 pixels left and Px(40) giving 40, the child gets
  // 560.
  const float height = ImGui::GetContentRegionAvail().y - Px(40);
  if (ImGui::BeginChild("##readme", ImVec2(0, height), ImGuiChildFlags_None)) {
    ImGui::Spacing();
    bool first = true;
    for (const ReadmeSection& section : kReadme) {
      if (!first) ImGui::Spacing();
      first = false;
      DrawSection(section);
    }
    // Has to run before EndChild, while the scrolling child is still the current window.
    DrawPanelScrollCues();
  }
  // ImGui needs EndChild even when BeginChild returned false, so it stands outside the if.
  ImGui::EndChild();

  bool first = true;
  for (const ProjectPage& page : kPages) {
    // Skipped for the first button, which would otherwise land beside the child window instead of
    // starting the row under it.
    if (!first) ImGui::SameLine();
    first = false;
    if (ThemedButton(page.button, 0)) platform::OpenUrl(page.url);
  }
}

}  // namespace ui
