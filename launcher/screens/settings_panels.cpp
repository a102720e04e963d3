// The renderer and video panel and the input and controls panel: one selector row per key of the
// game's settings file, read from the file every frame and written on a pick.
#include "screens/settings_panels.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "core/locations.h"
#include "platform/known_folders.h"
#include "platform/text.h"
#include "screens/screens.h"
#include "screens/setting_combo.h"
#include "screens/widgets.h"
#include "settings/game_settings.h"
#include "settings/hardware_options.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

// Several captions name what the user sees rather than the key ("Window" edits "Mode").
constexpr SettingRow kVideoRows[] = {
    {"Window", "Display", "Mode", "Borderless fills the screen at its own resolution."},
    {"Graphics card", "Display", "GPU", "The card that renders the game. Auto picks the fastest."},
    {"Monitor", "Display", "Monitor",
     "Windowed opens centred on it; borderless and fullscreen cover it."},
    {"Resolution", "Display", "Scale",
     "1280x720 times this. Higher is sharper and needs a faster graphics card."},
    {"Frame rate", "Display", "FrameRate",
     "Same game speed at every cap. 30 is the Xbox's own. Above 60 is experimental: physics may "
     "misbehave."},
    {"V-Sync", "Display", "VSync", nullptr},
    {"Field of view", "Display", "FOV", "75 is the game's own."},
    {"Ultrawide", "Display", "Ultrawide", "Wider than 16:9: the view widens instead of black bars."},
    {"Anti-aliasing", "Display", "AntiAliasing", nullptr},
    {"Texture filtering", "Display", "Anisotropy", nullptr},
    {"Texture sharpness", "Display", "TextureSharpness", nullptr},
    {"Sharpening", "Display", "Sharpening", nullptr},
    {"Brightness", "Display", "Gamma", "Display gamma on top of the game's own brightness."},
    {"HDR", "Display", "HDR", "For HDR displays (turn HDR on in Windows too)."},
    {"Master volume", "Audio", "Volume",
     "The whole game's sound, on top of the game's own sliders. Also in-game: F1, Audio."},
};

constexpr SettingRow kControlsRows[] = {
    {"Mouse look", "Input", "MouseLook", "The mouse turns the camera."},
    {"Invert mouse Y", "Input", "MouseInvertY", nullptr},
    {"Mouse sensitivity", "Input", "MouseSensitivity", nullptr},
    {"Button prompts", "Input", "ButtonPrompts", "Auto follows the controller in use."},
    {"PlayStation / Switch pads", "Input", "PlayStationNative",
     "Native support through SDL (when no Xbox pad is connected)."},
    {"Linear stick turning", "Input", "StickLinear",
     "On: the camera turns in proportion to the right stick, without the console's slow start."},
};

// The choices of a key: the machine's cards and monitors for the two hardware keys, the table's
// fixed list for every other.
const std::vector<core::SettingOption>& OptionsOf(const core::GameSetting& setting) {
  if (setting.section == "Display" && setting.key == "GPU") return core::GraphicsCardOptions();
  if (setting.section == "Display" && setting.key == "Monitor") return core::MonitorOptions();
  return setting.options;
}

void DrawRows(std::span<const SettingRow> rows) {
  PushFontAtItsSize(State.FontBody);
  for (const SettingRow& row : rows) {
    const core::GameSetting* setting = core::FindGameSetting(row.section, row.key);
    if (setting == nullptr) continue;
    SettingCombo(row.caption, row.help, row.section, row.key, setting->fallback.c_str(),
                 OptionsOf(*setting));
  }
  ImGui::PopFont();
}

// Where the settings file lives, in the words a user of this system knows it by.
std::string VideoSubtitle() {
  const std::wstring file = platform::KnownFolderShownName(platform::KnownFolderId::LocalAppData) +
                            platform::NativePath(L"/VantrelRecomp/settings.ini");
  return "WRITTEN TO " + core::UpperAscii(platform::WideToUtf8(file)) + " // ALSO IN-GAME: F1";
}

}  // namespace

std::span<const SettingRow> VideoPanelRows() { return kVideoRows; }
std::span<const SettingRow> ControlsPanelRows() { return kControlsRows; }

void DrawVideoPanel() {
  // The machine's cards and monitors are enumerated once, before the first rows need them.
  core::GraphicsCardOptions();
  core::MonitorOptions();
  static const std::string subtitle = VideoSubtitle();
  PanelHeading("RENDERER & VIDEO", subtitle.c_str());
  DrawRows(kVideoRows);
}

void DrawControlsPanel() {
  PanelHeading("INPUT & CONTROLS",
               "XBOX AND PLAYSTATION PADS WORK AS THEY ARE // REMAP IN-GAME: F1");
  DrawRows(kControlsRows);
}

}  // namespace ui
