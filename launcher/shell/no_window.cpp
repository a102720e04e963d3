// The launcher window of a build that has none yet (the Windows build, until its Win32 and
// Direct3D 11 window lands): the window mode answers as it does when no graphics device can be
// made, so that a parent sees exit code 1 instead of a window that never comes.
#include <string>

#include "platform/console.h"
#include "shell/main_window.h"

namespace ui {

int Main(const std::wstring& updateDir, bool play) {
  (void)updateDir;
  (void)play;
  platform::WriteStderr("Direct3D 11 is not available on this PC.\n");
  return 1;
}

}  // namespace ui
