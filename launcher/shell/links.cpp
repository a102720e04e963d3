#include "shell/links.h"

#include "sources/copy_engine.h"
#include "shell/launcher_state.h"

namespace ui {

// Adding to Steam has not landed in this build: the button says so instead of pretending.
bool SteamCommandBusy() { return false; }
std::string TakeSteamMessage() { return {}; }
void StartSteam() { AddConsoleLine("Adding to Steam is not available in this build.", ColAmber); }

void RequestInstallCancel() { core::CancelRequested.store(true); }

}  // namespace ui
