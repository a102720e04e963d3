#include "platform/keyboard.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/posix/loaded_library.h"

namespace platform {
namespace {

// libX11 is opened only when the program starts without arguments on a display: the one moment
// the Shift key is read outside the window.
struct XlibFunctions {
  decltype(&XOpenDisplay) open_display;
  decltype(&XCloseDisplay) close_display;
  decltype(&XQueryKeymap) query_keymap;
  decltype(&XKeysymToKeycode) keysym_to_keycode;

  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, open_display, XOpenDisplay);
    VNR_BIND_FUNCTION(from, close_display, XCloseDisplay);
    VNR_BIND_FUNCTION(from, query_keymap, XQueryKeymap);
    VNR_BIND_FUNCTION(from, keysym_to_keycode, XKeysymToKeycode);
  }
};

const XlibFunctions* LoadXlib() {
  static LoadedLibrary<XlibFunctions> library("libX11.so.6");
  std::string error;
  return library.Get(error);
}

}  // namespace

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
