// The game's settings file: every key the launcher's selectors edit, with its default and its
// choices, the rule that maps a stored value to a choice, and the launcher's own skip switch that
// lives in the same file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One choice of a selector: the text shown and the text written to the file.
struct SettingOption {
  std::string label;
  std::string value;
};

// One key of the file. The "GPU" and "Monitor" keys list only their first choice here; the cards
// and monitors of the machine are appended at run time (hardware_options.h).
struct GameSetting {
  std::string section;
  std::string key;
  std::string fallback;  // what an absent key reads as
  std::vector<SettingOption> options;
};

// Every key the selectors write, in the order the panels show them.
const std::vector<GameSetting>& GameSettingsTable();
// The table's entry for section and key (compared exactly), or null.
const GameSetting* FindGameSetting(std::string_view section, std::string_view key);

// Lower-cases ASCII letters only, byte by byte: other bytes (UTF-8 included) are kept.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// The choice a stored value selects: the last option whose value equals it without regard to ASCII
// case, or 0 (the first option) when none does. The file is never rewritten to match.
size_t SelectedOptionIndex(const std::vector<SettingOption>& options, std::string_view stored);

// The choice that settingsPath currently selects for a key (its default when the key is absent).
size_t CurrentOptionIndex(const std::wstring& settingsPath, std::string_view section,
                          std::string_view key, std::string_view fallback,
                          const std::vector<SettingOption>& options);

// What a pick does to the file: the option's value, exactly as listed, written under the key.
// False with the reason when the file could not take it (it is read-only, for one).
bool WriteSettingPick(const std::wstring& settingsPath, std::string_view section,
                      std::string_view key, const SettingOption& picked, std::string& error);

// The console line that reports a pick: "Frame rate -> 60".
std::string SettingPickLine(std::string_view caption, const SettingOption& picked);
// The console line of a pick the file did not take: "Frame rate -> 60 not saved (the file is
// read-only)."
std::string SettingNotSavedLine(std::string_view caption, const SettingOption& picked,
                                std::string_view error);

// The launcher's skip switch, stored as [Launcher] SkipLauncher in the game's settings file.
inline constexpr const char* kSkipLauncherSection = "Launcher";
inline constexpr const char* kSkipLauncherKey = "SkipLauncher";
// The header switch shows on only for exactly "1" (the entry point skips for any non-zero number).
bool SkipLauncherSwitchOn(const std::wstring& settingsPath);
bool WriteSkipLauncher(const std::wstring& settingsPath, bool on, std::string& error);

}  // namespace core
