// The rows of the video and controls panels: which key of the game's settings file each selector
// edits, under which caption and with which help text.
#pragma once

#include <span>

namespace ui {

struct SettingRow {
  const char* caption;
  const char* section;
  const char* key;
  const char* help;  // null: the row has no tooltip
};

std::span<const SettingRow> VideoPanelRows();
std::span<const SettingRow> ControlsPanelRows();

}  // namespace ui
