#include "screens/launcher_main.h"

#include "screens/frame.h"
#include "shell/main_window.h"

namespace ui {

int Main(const std::wstring& updateDir, bool play) {
  LauncherScreens screens;
  screens.enableNavigation = EnableNavigation;
  screens.drawFrame = DrawFrame;
  return RunLauncherWindow(updateDir, play, screens);
}

}  // namespace ui
