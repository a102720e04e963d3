// One selector row of the video and controls panels: a caption and a drop-down bound to one key
// of the game's settings file, read every frame and written when the user picks a choice.
#pragma once

#include <string_view>
#include <vector>

#include "settings/game_settings.h"

namespace ui {

// Draws the row in the current panel and handles a pick. help may be null (no tooltip).
void SettingCombo(const char* caption, const char* help, const char* section, const char* key,
                  const char* fallback, const std::vector<core::SettingOption>& options);

// What a pick does: the value into settings.ini, the click (when sounds are on), and the console
// line "caption -> label" in green. Also when the pick is the choice already shown.
void ApplySettingPick(std::string_view caption, std::string_view section, std::string_view key,
                      const core::SettingOption& picked);

}  // namespace ui
