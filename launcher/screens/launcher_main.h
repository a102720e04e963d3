// The launcher: the shell's window showing these screens.
#pragma once

#include <string>

namespace ui {

// Runs the launcher until its window closes and returns the process exit code. With updateDir set,
// the update of that install starts at once as the job "update", and the game starts after it
// when play is set.
int Main(const std::wstring& updateDir, bool play);

}  // namespace ui
