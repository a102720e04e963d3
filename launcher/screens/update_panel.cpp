// The update panel: what the release check found, the newer release's notes, and the buttons that
// download its setup or check again.
#include <imgui.h>

#include <string>

#include "core/events.h"
#include "core/locations.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"
#include "shell/window_control.h"
#include "update/self_update.h"

namespace ui {
namespace {

constexpr const char* kTitle = "ORVX UPLINK // UPDATE";
// Room kept under the notes for the line below them and the button.
constexpr float kBelowNotes = 60;

std::string InstalledSubtitle() { return std::string("INSTALLED v") + core::kBuildVersion; }

void DrawNotes(const core::Release& release) {
  ImGui::PushFont(State.FontHud);
  const float height = ImGui::GetContentRegionAvail().y - Px(kBelowNotes);
  ImGui::BeginChild("notes", ImVec2(0.0f, height), ImGuiChildFlags_Border);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(release.notes.empty() ? "(no release notes)" : release.notes.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  ImGui::PopFont();
  HudText("Only the program is replaced. Game data, settings and saves stay.", ColMuted);
}

void StartDownload() {
  // The job works on its own copies: a later check may replace the shared record meanwhile.
  StartJob("download", [release = State.shared_release, installDir = State.install_dir] {
    core::RunDownloadJob(release, installDir, QueueSink, PostQuit);
  });
}

void DrawNewerRelease(const core::Release& release) {
  const std::string subtitle =
      InstalledSubtitle() + " // LATEST v" + core::EscapeControls(release.version);
  PanelHeading(kTitle, subtitle.c_str());
  if (!release.name.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ColGreen);
    ImGui::TextUnformatted(core::EscapeControls(release.name).c_str());
    ImGui::PopStyleColor();
  }
  DrawNotes(release);
  const bool hasSetup = !release.setup_url.empty();
  if (ThemedButton("DOWNLOAD & INSTALL UPDATE", ColGreen, hasSetup && !State.job_busy.load())) {
    StartDownload();
  }
  if (!hasSetup) {
    ImGui::PushStyleColor(ImGuiCol_Text, ColAmber);
    ImGui::TextUnformatted("This release has no Windows setup attached.");
    ImGui::PopStyleColor();
  }
}

void DrawCheckedRelease(const core::Release& release) {
  std::string subtitle = InstalledSubtitle();
  if (!release.version.empty()) subtitle += " // LATEST v" + core::EscapeControls(release.version);
  PanelHeading(kTitle, subtitle.c_str());
  if (release.ok || release.no_release) {
    HudText("You have the latest version.", ColGreen);
  } else {
    HudText(("Could not check for updates: " + core::EscapeControls(release.error)).c_str(),
            ColAmber);
  }
  ImGui::Spacing();
  if (ThemedButton("CHECK AGAIN", 0, !State.job_busy.load())) StartReleaseCheck();
}

}  // namespace

void DrawUpdatePanel() {
  // The record belongs to the release-check worker until it publishes it.
  if (State.release_checked.load() != 1) {
    PanelHeading(kTitle, (InstalledSubtitle() + " // CHECKING...").c_str());
    return;
  }
  const core::Release& release = State.shared_release;
  if (release.newer) {
    DrawNewerRelease(release);
  } else {
    DrawCheckedRelease(release);
  }
}

}  // namespace ui
