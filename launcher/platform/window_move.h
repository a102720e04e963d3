// The system's move of a window by its caption, as the launcher's header starts it.
#pragma once

#include "platform/native_window.h"

namespace platform {

// Every press on the caption asks the system to move the window with the pointer until the
// button is let go. On X11 the window manager takes that request as it arrives: for a press read
// only after its release (on a slow frame) it then follows the pointer until the next press,
// which it takes for itself, and for the second press of a double-click it keeps the size the
// window had when the press came, whatever the double-click changes. Ends such a move; the window
// stays where it was before it.
void EndWindowMove(NativeWindow window);

}  // namespace platform
