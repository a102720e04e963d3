/*
 * Holds the fixed table of settings and turns file text into a selected choice and back. A read
 * goes from the file through IniRead, which is given the fallback, to SelectedOptionIndex; a pick
 * goes the other way through WriteSettingPick. The stored value is not kept here, so each query
 * asks for it again with the path it is given. The table is the only shared state, built on first
 * use and constant afterwards.
 */
#include "settings/game_settings.h"

#include "settings/profile.h"

namespace core {

// Each fallback must match one of its row's values, or an absent key would show the first choice
// by accident. It need not be the first: "MouseSensitivity" falls back to "1", at index 1, so an
// absent key shows "1 (default)", while an unlisted "7" shows index 0, "0.5".
const std::vector<GameSetting>& GameSettingsTable() {
  static const std::vector<GameSetting> table = {
      {"Display", "Mode", "windowed",
       {{"Windowed", "windowed"}, {"Borderless", "borderless"}, {"Fullscreen", "fullscreen"}}},
      {"Display", "GPU", "Auto", {{"Auto (fastest)", "Auto"}}},
      {"Display", "Monitor", "Primary", {{"Primary", "Primary"}}},
      {"Display", "Scale", "1",
       {{"1x (720p)", "1"},
        {"1.5x (1080p)", "1.5"},
        {"2x (1440p)", "2"},
        {"3x (2160p)", "3"},
        {"4x (2880p)", "4"}}},
      {"Display", "FrameRate", "30",
       {{"30 (original)", "30"},
        {"60", "60"},
        {"120 (experimental)", "120"},
        {"144 (experimental)", "144"},
        {"240 (experimental)", "240"},
        {"Unlimited (experimental)", "0"}}},
      {"Display", "VSync", "1", {{"On", "1"}, {"Off", "0"}}},
      {"Display", "FOV", "75",
       {{"75 (original)", "75"}, {"85", "85"}, {"95", "95"}, {"105", "105"}}},
      {"Display", "Ultrawide", "0", {{"Off", "0"}, {"On", "1"}}},
      {"Display", "AntiAliasing", "off", {{"Off", "off"}, {"FXAA", "fxaa"}, {"SMAA", "smaa"}}},
      {"Display", "Anisotropy", "1", {{"Off", "1"}, {"4x", "4"}, {"8x", "8"}, {"16x", "16"}}},
      {"Display", "TextureSharpness", "0",
       {{"Original", "0"}, {"Sharper", "1"}, {"Sharpest", "2"}}},
      {"Display", "Sharpening", "0",
       {{"Off", "0"}, {"Low", "25"}, {"Medium", "50"}, {"High", "100"}}},
      {"Display", "Gamma", "100",
       {{"Original", "100"}, {"Brighter", "120"}, {"Brightest", "140"}, {"Darker", "85"}}},
      {"Display", "HDR", "0", {{"Off", "0"}, {"On", "1"}}},
      {"Audio", "Volume", "100",
       {{"100%", "100"}, {"80%", "80"}, {"60%", "60"}, {"40%", "40"}, {"20%", "20"}}},
      {"Input", "MouseLook", "1", {{"On", "1"}, {"Off", "0"}}},
      {"Input", "MouseInvertY", "0", {{"Off", "0"}, {"On", "1"}}},
      {"Input", "MouseSensitivity", "1",
       {{"0.5", "0.5"}, {"1 (default)", "1"}, {"1.5", "1.5"}, {"2", "2"}, {"3", "3"}}},
      {"Input", "ButtonPrompts", "Auto",
       {{"Auto", "Auto"},
        {"Xbox", "Xbox"},
        {"PlayStation", "PlayStation"},
        {"Keyboard", "Keyboard"}}},
      {"Input", "PlayStationNative", "1", {{"On", "1"}, {"Off", "0"}}},
      {"Input", "StickLinear", "0", {{"Off (console)", "0"}, {"On", "1"}}},
  };
  return table;
}

// The pointer leads into the static table, so it stays valid for the life of the process and must
// not be freed.
const GameSetting* FindGameSetting(std::string_view section, std::string_view key) {
  for (const GameSetting& setting : GameSettingsTable())
    if (setting.section == section && setting.key == key) return &setting;
  return nullptr;
}

// The range test is written out instead of calling tolower, whose result depends on the locale and
// which is undefined for negative char values, as UTF-8 bytes can be.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The comparison is of text, not of numbers: for "Scale", a stored "2.0" does not equal "2" and so
// selects index 0, "1x (720p)". An empty list also gives 0, so check that it has entries before
// indexing with the result.
size_t SelectedOptionIndex(const std::vector<SettingOption>& options, std::string_view stored) {
  const std::string current = LowerAscii(stored);
  size_t selected = 0;
  for (size_t i = 0; i < options.size(); ++i)
    if (LowerAscii(options[i].value) == current) selected = i;
  return selected;
}

// For "FrameRate", a stored "144" gives index 3, and an absent key reads as "30" and gives index
// 0.
size_t CurrentOptionIndex(const std::wstring& settingsPath, std::string_view section,
                          std::string_view key, std::string_view fallback,
                          const std::vector<SettingOption>& options) {
  return SelectedOptionIndex(options, IniRead(settingsPath, section, key, fallback));
}

bool WriteSettingPick(const std::wstring& settingsPath, std::string_view section,
                      std::string_view key, const SettingOption& picked, std::string& error) {
  // The value goes to the file, not the label: picking "Unlimited (experimental)" writes "0".
  return IniWrite(settingsPath, section, key, picked.value, error);
}

std::string SettingPickLine(std::string_view caption, const SettingOption& picked) {
  return std::string(caption) + " -> " + picked.label;
}

// Built on SettingPickLine so that both reports begin alike. The closing full stop is added here,
// so the error text should come without one.
std::string SettingNotSavedLine(std::string_view caption, const SettingOption& picked,
                                std::string_view error) {
  return SettingPickLine(caption, picked) + " not saved (" + std::string(error) + ").";
}

// The text must match exactly, so "01", "2" and "true" show as off, and so does an absent key,
// which reads as "0".
bool SkipLauncherSwitchOn(const std::wstring& settingsPath) {
  return IniRead(settingsPath, kSkipLauncherSection, kSkipLauncherKey, "0") == "1";
}

bool WriteSkipLauncher(const std::wstring& settingsPath, bool on, std::string& error) {
  // Writes the same "1" that SkipLauncherSwitchOn compares with, so a saved switch reads back as
  // it was set.
  return IniWrite(settingsPath, kSkipLauncherSection, kSkipLauncherKey, on ? "1" : "0", error);
}

}  // namespace core
