// The launcher window.
#pragma once

#include <string>

#include "shell/launcher_screens.h"

namespace ui {

// Runs the launcher showing screens until its window closes and returns the process exit code.
// With updateDir set, the update of that install starts at once as the job "update", and the game
// starts after it when play is set.
int RunLauncherWindow(const std::wstring& updateDir, bool play, const LauncherScreens& screens);

}  // namespace ui
