// The install panel: the two discs, the title update and the install folder, the two shortcut
// choices, and the button that starts the install job or aborts it.
#include "screens/install_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include <array>
#include <string>

#include "core/install_args.h"
#include "core/locations.h"
#include "ops/install.h"
#include "platform/text.h"
#include "screens/path_field.h"
#include "screens/frame.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"
#include "shell/links.h"

namespace ui {
namespace {

constexpr const char* kTitle = "INSTALL GAME FILES";
constexpr const char* kNewInstallSubtitle =
    "YOUR OWN COPY // BOTH DISCS + TITLE UPDATE 3 // ABOUT 12 GB";
constexpr const char* kInstalledNote =
    "The game is set up. Install again only to repair it or to move it: pick the discs again "
    "below.";
// After a verify that failed, in the warning's colour, as the status line and the console say it.
constexpr const char* kRepairableNote =
    "The last verify found damaged files. REPAIR writes only those again: pick the discs again "
    "below.";
constexpr const char* kDamagedNote =
    "The last verify found the install damaged. Install again to repair it: pick the discs again "
    "below.";
constexpr const char* kDisc1Hint =
    "Quorath's Halcrest - Vantrel (USA, Europe) (En,Fr,Es,Nl,Sv,No,Da) (Disc 1) (Campaign Part 1 "
    "& Multiplayer).iso";
constexpr const char* kDisc2Hint =
    "Quorath's Halcrest - Vantrel (USA, Europe) (En,Fr,Es,Nl,Sv,No,Da) (Disc 2) (Campaign Part 2 "
    "& HD Texture Pack).iso";
constexpr const char* kTitleUpdateHint =
    "Title Update 3 for Halcrest: Vantrel: the file tu00000005_00000000 from the folder "
    "4B2E91D7\\000B0000 (tu00000003_00000000, tu00000004_00000000 or tu00000007_00000000 work "
    "too).";
// The action button sits this far right of the check boxes.
constexpr float kActionGap = 24;

const std::array<platform::FileFilter, 2> kDiscFilters = {{
    {"Xbox 360 disc image (*.iso)", "*.iso"},
    {"All files", "*.*"},
}};
const std::array<platform::FileFilter, 2> kTitleUpdateFilters = {{
    {"Title update (tu*)", "tu*"},
    {"All files", "*.*"},
}};

// What the user has entered; the install folder lives in the shared state, which the start-up
// fills and a finished install reads.
struct InstallForm {
  char disc1[kPathFieldSize] = {};
  char disc2[kPathFieldSize] = {};
  char titleUpdate[kPathFieldSize] = {};
  bool desktopShortcut = true;
  bool startMenuShortcut = true;
};

InstallForm g_form;

// The heading follows the last verify's verdict: an install it found damaged is not called
// installed and set up.
void DrawHeading() {
  if (State.install_dir.empty()) {
    PanelHeading(kTitle, kNewInstallSubtitle);
    return;
  }
  const bool damaged = State.install_damaged;
  const std::string subtitle =
      std::string(damaged ? "INSTALL DAMAGED // " : "INSTALLED // ") +
      platform::WideToUtf8(State.install_dir) + " // v" +
      platform::WideToUtf8(core::ReadInstalledVersion(State.install_dir));
  PanelHeading(kTitle, subtitle.c_str(), damaged ? ColAmber : ColMuted);
  const char* note = !damaged                    ? kInstalledNote
                     : State.install_repairable ? kRepairableNote
                                                : kDamagedNote;
  PushFontAtItsSize(State.FontHud);
  if (damaged) ImGui::PushStyleColor(ImGuiCol_Text, ColAmber);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(note);
  ImGui::PopTextWrapPos();
  if (damaged) ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::Spacing();
}

bool AllFieldsFilled() {
  return g_form.disc1[0] != '\0' && g_form.disc2[0] != '\0' && g_form.titleUpdate[0] != '\0' &&
         State.install_dir_text[0] != '\0';
}

void BeginInstall(bool repair) {
  AddConsoleLine(std::string(repair ? "Repair " : "Install to ") + State.install_dir_text, ColCyan);
  core::InstallArgs args;
  args.disc1 = platform::Utf8ToWide(g_form.disc1);
  args.disc2 = platform::Utf8ToWide(g_form.disc2);
  args.titleUpdate = platform::Utf8ToWide(g_form.titleUpdate);
  args.installDir = platform::Utf8ToWide(State.install_dir_text);
  args.desktopShortcut = g_form.desktopShortcut;
  args.startMenuShortcut = g_form.startMenuShortcut;
  // The job owns its copy: editing the fields meanwhile changes nothing in the running install.
  const bool started =
      repair ? StartJob("install",
                        [args](core::OperationContext& context) { core::Repair(context, args); })
             : StartJob("install",
                        [args](core::OperationContext& context) { core::Install(context, args); });
  if (started) State.install_job_dir = args.installDir;
}

void DrawActionRow() {
  ImGui::Checkbox("Desktop shortcut", &g_form.desktopShortcut);
  ImGui::SameLine();
  ImGui::Checkbox("Start menu shortcut", &g_form.startMenuShortcut);
  ImGui::SameLine(0.0f, Px(kActionGap));
  const InstallAction action =
      ChooseInstallAction(State.job_busy.load(), State.job_name, !State.install_dir.empty(),
                          AllFieldsFilled(), State.install_damaged && State.install_repairable);
  if (action.abort) {
    if (ThemedButton(action.label, 0, action.enabled)) {
      RequestInstallCancel();
      AddConsoleLine("Cancelling: the files written so far are removed.", ColAmber);
    }
  } else if (ThemedButton(action.label, ColGreen, action.enabled)) {
    BeginInstall(action.repair);
  }
}

}  // namespace

InstallAction ChooseInstallAction(bool jobBusy, std::string_view jobName, bool installed,
                                  bool fieldsFilled, bool repairable) {
  if (jobBusy && jobName == "install") return {"ABORT INSTALL", true, true};
  const bool enabled = !jobBusy && fieldsFilled;
  if (installed && repairable) return {"REPAIR", false, enabled, true};
  return {installed ? "INSTALL AGAIN" : "BEGIN INSTALL", false, enabled};
}

void DrawInstallPanel() {
  // The fields take the height they need, but never so much that the action row below them
  // leaves the panel: in a short window they scroll and BEGIN INSTALL stays in view.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float actionRow = ImGui::GetFrameHeight() + style.ItemSpacing.y;
  const float fieldsRoom = std::max(ImGui::GetContentRegionAvail().y - actionRow, actionRow);
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, fieldsRoom));
  if (ImGui::BeginChild("##fields", ImVec2(0, 0),
                        ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_NavFlattened)) {
    DrawHeading();
    PathField("DISC 1 // DISC IMAGE (.ISO)", kDisc1Hint, g_form.disc1, false, kDiscFilters);
    PathField("DISC 2 // DISC IMAGE (.ISO)", kDisc2Hint, g_form.disc2, false, kDiscFilters);
    PathField("TITLE UPDATE 3 // FILE", kTitleUpdateHint, g_form.titleUpdate, false,
              kTitleUpdateFilters);
    PathField("INSTALL FOLDER", nullptr, State.install_dir_text, true, {});
    DrawPanelScrollCues();
  }
  ImGui::EndChild();
  DrawActionRow();
}

}  // namespace ui
