// libX11, opened the first time the launcher reads or asks something of the display server
// outside SDL: the Shift key at start, and the window manager's move of the window.
#pragma once

#include <X11/Xlib.h>

namespace platform {

struct XlibFunctions {
  decltype(&XOpenDisplay) open_display;
  decltype(&XCloseDisplay) close_display;
  decltype(&XQueryKeymap) query_keymap;
  decltype(&XKeysymToKeycode) keysym_to_keycode;
  decltype(&XInternAtom) intern_atom;
  decltype(&XSendEvent) send_event;
};

// The functions, or null without libX11.
const XlibFunctions* LoadXlib();

}  // namespace platform
