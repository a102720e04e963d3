// What the screens may do to the launcher's own window.
#pragma once

#include "platform/native_window.h"

namespace ui {

// The launcher's window, for what the system shows on top of it (no window before it exists).
platform::NativeWindow LauncherWindow();

void MinimiseWindow();
// Maximised to the work area, or back to the size before.
void ToggleMaximiseWindow();
bool IsWindowMaximised();
// Any thread: ends the frame loop as closing the window does (a job that hands over to another
// program closes the launcher this way).
void PostQuit();

// Lets go of the game controller (and of the controller subsystem, when the launcher started it)
// so that the game can take it; ReclaimGamepad undoes that when the game did not start.
void ReleaseGamepad();
void ReclaimGamepad();

}  // namespace ui
