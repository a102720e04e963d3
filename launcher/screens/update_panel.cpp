// The update panel: what the release check found, the newer release's notes, and the buttons that
// download its setup or check again.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "core/events.h"
#include "core/locations.h"
#include "screens/screens.h"
#include "screens/update_panel.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"
#include "shell/window_control.h"
#include "update/self_update.h"

namespace ui {
namespace {

constexpr const char* kTitle = "ORVX UPLINK // UPDATE";
constexpr const char* kKeptNote = "Only the program is replaced. Game data, settings and saves stay.";
constexpr const char* kNoSetup = "This release has no Windows setup attached.";

std::string InstalledSubtitle() { return std::string("INSTALLED v") + core::kBuildVersion; }

// The height of a text wrapped to the panel's width, in the current font.
float WrappedHeight(const char* text) {
  return ImGui::CalcTextSize(text, nullptr, false, ImGui::GetContentRegionAvail().x).y;
}

// The room the notes leave for what follows them, measured rather than guessed, so that the
// button and the missing-setup line stay whole in any window: the kept-data note, the button
// and, without a setup, that line. In the panel's own font.
float BelowNotes(bool hasSetup) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  PushFontAtItsSize(State.FontHud);
  float below = WrappedHeight(kKeptNote) + spacing;
  ImGui::PopFont();
  below += ImGui::GetFrameHeight() + spacing;
  if (!hasSetup) below += WrappedHeight(kNoSetup) + spacing;
  return below + spacing;
}

void DrawNotes(const core::Release& release, float below) {
  PushFontAtItsSize(State.FontHud);
  // A few lines of notes at least; a window too short for that scrolls the panel instead.
  const float height =
      std::max(ImGui::GetContentRegionAvail().y - below, 3 * ImGui::GetTextLineHeightWithSpacing());
  ImGui::BeginChild("notes", ImVec2(0.0f, height), ImGuiChildFlags_Borders);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(release.notes.empty() ? "(no release notes)" : release.notes.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  ImGui::PopFont();
  HudText(kKeptNote, ColMuted);
}

void StartDownload() {
  // The job works on its own copies: a later check may replace the shared record meanwhile.
  StartJob("download", [release = State.shared_release,
                        installDir = State.install_dir](core::OperationContext& context) {
    core::RunDownloadJob(context, release, installDir, PostQuit);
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
  const bool hasSetup = !release.setup_url.empty();
  DrawNotes(release, BelowNotes(hasSetup));
  if (ThemedButton("DOWNLOAD & INSTALL UPDATE", ColGreen, hasSetup && !State.job_busy.load())) {
    StartDownload();
  }
  if (!hasSetup) {
    ImGui::PushStyleColor(ImGuiCol_Text, ColAmber);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(kNoSetup);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
}

void DrawCheckedRelease(const core::Release& release) {
  std::string subtitle = InstalledSubtitle();
  if (!release.version.empty()) subtitle += " // LATEST v" + core::EscapeControls(release.version);
  PanelHeading(kTitle, subtitle.c_str());
  const CheckOutcome outcome = DescribeCheck(release, State.release_check_made);
  HudText(outcome.text.c_str(), outcome.color);
  ImGui::Spacing();
  if (ThemedButton("CHECK AGAIN", 0, !State.job_busy.load())) StartReleaseCheck();
}

}  // namespace

CheckOutcome DescribeCheck(const core::Release& release, bool checkMade) {
  if (!checkMade) return {"No check for updates has been made yet.", ColText};
  if (release.ok || release.no_release) return {"You have the latest version.", ColGreen};
  return {"Could not check for updates: " + core::EscapeControls(release.error), ColAmber};
}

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
