// What the launcher's window shows, handed to the shell by the screens, the layer above it: the
// shell owns the window and the frame loop, the screens draw each frame into it.
#pragma once

namespace ui {

struct LauncherScreens {
  // Once per ImGui context, before its first frame.
  void (*enableNavigation)() = nullptr;
  // The whole screen, once per frame inside an ImGui frame.
  void (*drawFrame)() = nullptr;
};

}  // namespace ui
