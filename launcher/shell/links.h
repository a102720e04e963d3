// The shell's links to subsystems that keep their own state: the Add-to-Steam command and the
// cancellation of a running install.
#pragma once

#include <string>

namespace ui {

// The Add-to-Steam command as the header and the globe reach it.
bool SteamCommandBusy();
// The command's waiting result message, taken out (empty when there is none).
std::string TakeSteamMessage();
void StartSteam();

// Asks a running install to stop and remove what it wrote.
void RequestInstallCancel();

}  // namespace ui
