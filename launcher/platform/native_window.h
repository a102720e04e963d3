// A window of the program's own, named for the system's dialogs without its type: whoever owns
// the window (the shell) makes the token, and the system's own parts read it.
#pragma once

#include <cstdint>

namespace platform {

// The X11 window id here (an HWND on Windows); 0 for no window, or one on a display server that
// cannot name it.
struct NativeWindow {
  uint64_t token = 0;
};

}  // namespace platform
