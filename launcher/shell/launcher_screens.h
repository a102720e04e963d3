// What the launcher's window shows, handed to the shell by the screens, the layer above it: the
// shell owns the window and the frame loop, the screens draw each frame into it.
#pragma once

#include <span>

#include "shell/launcher_state.h"

namespace ui {

// One panel of the main view: the screen it is, the name that VNR_LAUNCHER_PANEL opens it by, and
// what draws it inside the panel host.
struct Panel {
  Screen screen = Screen::Home;
  const char* name = nullptr;
  void (*draw)() = nullptr;
};

struct LauncherScreens {
  // Once per ImGui context, before its first frame.
  void (*enableNavigation)() = nullptr;
  // The whole screen, once per frame inside an ImGui frame.
  void (*drawFrame)() = nullptr;
  // Every panel, one row each.
  std::span<const Panel> panels;
};

}  // namespace ui
