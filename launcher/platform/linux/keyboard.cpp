#include "platform/keyboard.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/linux/xlib.h"

namespace platform {

bool IsShiftHeld() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  // Without libX11 the key cannot be read, which counts as not held, as without a display.
  const XlibFunctions* x = LoadXlib();
  if (x == nullptr) return false;
  Display* connection = x->open_display(nullptr);
  if (connection == nullptr) return false;
  char keys[32] = {};
  x->query_keymap(connection, keys);
  bool held = false;
  for (KeySym sym : {XK_Shift_L, XK_Shift_R}) {
    const KeyCode code = x->keysym_to_keycode(connection, sym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) held = true;
  }
  x->close_display(connection);
  return held;
}

}  // namespace platform
