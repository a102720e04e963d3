/*
 * Asks the X server, over a connection opened and closed within the call, whether a Shift key is
 * down.
 */
#include "platform/keyboard.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <initializer_list>

namespace platform {

bool IsShiftHeld() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) return false;
  char keys[32] = {};
  XQueryKeymap(connection, keys);
  bool held = false;
  for (KeySym sym : {XK_Shift_L, XK_Shift_R}) {
    const KeyCode code = XKeysymToKeycode(connection, sym);
    // The key map holds one bit per keycode: 50 is bit 2 of byte 6. Code 0 means no key.
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) held = true;
  }
  XCloseDisplay(connection);
  return held;
}

}  // namespace platform
