// The game-log panel: the tail of "vantrel.log" in the install folder, reloaded on demand only,
// with buttons to reload it, copy it for a bug report and show it in the file manager.
#include "screens/log_panel.h"

#include <imgui.h>

#include <string>

#include "core/workers.h"
#include "platform/desktop.h"
#include "platform/text.h"
#include "screens/game_log.h"
#include "screens/screens.h"
#include "screens/widgets.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

struct GameLogView {
  std::string text;
  bool loaded = false;
  // The text's length when the view last followed it to its end: a refresh that brings new
  // lines scrolls to them, one that brings nothing new leaves the reader where they were.
  size_t shownLength = 0;
};

GameLogView g_log;

void DrawLogText() {
  PushFontAtItsSize(State.FontHud);
  const float height = ImGui::GetContentRegionAvail().y - Px(44);
  if (ImGui::BeginChild("log", ImVec2(0, height), ImGuiChildFlags_Borders,
                        ImGuiWindowFlags_HorizontalScrollbar)) {
    if (!g_log.text.empty()) {
      ImGui::TextUnformatted(g_log.text.data(), g_log.text.data() + g_log.text.size());
      if (g_log.text.size() != g_log.shownLength) {
        ImGui::SetScrollHereY(1.0f);
        g_log.shownLength = g_log.text.size();
      }
    } else {
      g_log.shownLength = 0;
      ImGui::PushStyleColor(ImGuiCol_Text, ColMuted);
      ImGui::TextUnformatted("No log yet: start the game once, then refresh.");
      ImGui::PopStyleColor();
    }
  }
  ImGui::EndChild();
  ImGui::PopFont();
}

void ShowLogInFileManager() {
  // The desktop may take a moment to answer; the frame loop does not wait for it.
  core::StartWorker([path = GameLogPath(State.install_dir)] { platform::ShowInFileManager(path); });
}

}  // namespace

const std::string& LoadedGameLog() { return g_log.text; }

void LoadGameLog() {
  g_log.loaded = true;
  g_log.text.clear();
  if (State.install_dir.empty()) return;
  g_log.text = ReadGameLogTail(GameLogPath(State.install_dir));
}

void DrawLogPanel() {
  if (!g_log.loaded) LoadGameLog();
  const bool installed = !State.install_dir.empty();
  const std::string subtitle =
      installed ? platform::WideToUtf8(GameLogPath(State.install_dir)) +
                      " // WRITTEN EACH TIME THE GAME STARTS"
                : "THE GAME IS NOT INSTALLED";
  PanelHeading("GAME LOG", subtitle.c_str());

  DrawLogText();

  if (ThemedButton("REFRESH", 0)) LoadGameLog();
  ImGui::SameLine();
  if (ThemedButton("COPY LOG", 0, !g_log.text.empty())) {
    ImGui::SetClipboardText(g_log.text.c_str());
    AddConsoleLine("Game log copied to the clipboard.", ColGreen);
  }
  ImGui::SameLine();
  if (ThemedButton("OPEN LOG FOLDER", 0, installed)) ShowLogInFileManager();
}

}  // namespace ui
