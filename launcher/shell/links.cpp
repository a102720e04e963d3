#include "shell/links.h"

#include "core/locations.h"
#include "platform/text.h"
#include "settings/ini_file.h"
#include "sources/copy_engine.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

std::wstring LauncherIniPath() { return core::UserDataDir() + platform::NativePath(L"/launcher.ini"); }

}  // namespace

void LoadLauncherPreferences() {
  // Only the exact value "0" turns the cues off.
  State.sfx_enabled = core::IniFileGetString(LauncherIniPath(), "Launcher", "Sfx", "1") != "0";
}

void WriteSoundPreference(bool enabled) {
  core::IniFileSetString(LauncherIniPath(), "Launcher", "Sfx", std::string(enabled ? "1" : "0"));
}

// Adding to Steam has not landed in this build: the button says so instead of pretending.
bool SteamCommandBusy() { return false; }
std::string TakeSteamMessage() { return {}; }
void StartSteam() { AddConsoleLine("Adding to Steam is not available in this build.", ColAmber); }

void RequestInstallCancel() { core::CancelRequested.store(true); }

}  // namespace ui
