/*
 * Tells whether either Shift key is down now, by the high bit of its state.
 */
#include "platform/keyboard.h"

#include <windows.h>

namespace platform {

bool IsShiftHeld() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace platform
