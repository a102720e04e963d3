/*
 * Forwards the shell's requests to flags and functions in core, and passes Add-to-Steam messages
 * to the console.
 */
#include "shell/links.h"

#include "shell/launcher_state.h"
#include "sources/copy_engine.h"
#include "steam/add_to_steam.h"

namespace ui {

bool SteamCommandBusy() { return core::SteamBusy.load(); }

std::string TakeSteamMessage() { return core::TakeSteamResult(); }

void StartSteam() {
  core::StartAddToSteam(State.install_dir, [](const std::string& text, bool warn) {
    AddConsoleLine(text, warn ? ColAmber : ColConsole);
  });
}

// StartJob clears this flag, so a leftover cancel cannot stop the next job.
void RequestInstallCancel() { core::CancelRequested.store(true); }

}  // namespace ui
