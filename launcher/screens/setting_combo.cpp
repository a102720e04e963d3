#include "screens/setting_combo.h"

#include <imgui.h>

#include "core/locations.h"
#include "settings/profile.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {
namespace {

// The drop-down starts at this share of the row's width, whatever the caption's width.
constexpr float kComboColumn = 0.42f;

}  // namespace

void ApplySettingPick(std::string_view caption, std::string_view section, std::string_view key,
                      const core::SettingOption& picked) {
  std::string error;
  if (!core::WriteSettingPick(core::UserSettingsPath(), section, key, picked, error)) {
    AddConsoleLine(core::SettingNotSavedLine(caption, picked, error), ColAmber);
    return;
  }
  SoundClick();
  AddConsoleLine(core::SettingPickLine(caption, picked), ColGreen);
}

void SettingCombo(const char* caption, const char* help, const char* section, const char* key,
                  const char* fallback, const std::vector<core::SettingOption>& options) {
  if (options.empty()) return;
  // No copy is kept between frames: a change the running game makes shows at once.
  const size_t selected =
      core::CurrentOptionIndex(core::UserSettingsPath(), section, key, fallback, options);

  ImGui::PushID(key);
  const float lineStart = ImGui::GetCursorPosX();
  const float lineWidth = ImGui::GetContentRegionAvail().x;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(caption);
  ImGui::SameLine(lineStart + lineWidth * kComboColumn);
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);

  const core::SettingOption* picked = nullptr;
  bool hovered = false;
  if (ImGui::BeginCombo("##c", options[selected].label.c_str())) {
    for (size_t i = 0; i < options.size(); ++i) {
      // Two identical cards have the same label: the index keeps their items apart.
      ImGui::PushID(static_cast<int>(i));
      const bool isSelected = i == selected;
      if (ImGui::Selectable(options[i].label.c_str(), isSelected)) picked = &options[i];
      if (isSelected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  } else {
    // While the list is open it covers the row, and the row cannot be hovered anyway.
    hovered = ImGui::IsItemHovered();
  }
  if (help != nullptr && hovered) ImGui::SetTooltip("%s", help);
  ImGui::PopID();

  if (picked != nullptr) ApplySettingPick(caption, section, key, *picked);
}

}  // namespace ui
