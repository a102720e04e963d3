/*
 * Forwards Steam and cancel requests to the shared State.
 */
#include "shell/links.h"

#include "shell/launcher_state.h"
#include "steam/add_to_steam.h"

namespace ui {

bool SteamCommandBusy() { return State.steam.SteamBusy.load(); }

std::string TakeSteamMessage() { return core::TakeSteamResult(State.steam); }

void StartSteam() {
  core::StartAddToSteam(State.steam, State.install_dir, [](const std::string& text, bool warn) {
    AddConsoleLine(text, warn ? ColAmber : ColConsole);
  });
}

// Only raises the flag; StartJob lowers it again before the next job's worker starts.
void RequestInstallCancel() { State.operation.CancelRequested.store(true); }

}  // namespace ui
