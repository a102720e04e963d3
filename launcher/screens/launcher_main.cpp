/*
 * Plugs the navigation hook, the frame drawer and the panel rows into the shell's window runner
 * and returns its result.
 */
#include "screens/launcher_main.h"

#include "screens/frame.h"
#include "screens/panels.h"
#include "shell/main_window.h"

namespace ui {

int Main(const std::wstring& updateDir, bool play) {
  LauncherScreens screens;
  screens.enableNavigation = EnableNavigation;
  screens.drawFrame = DrawFrame;
  screens.panels = PanelTable();
  return RunLauncherWindow(updateDir, play, screens);
}

}  // namespace ui
