// Keyboard state read outside any window.
#pragma once

namespace platform {

// True when a Shift key is held down at this moment; false when that cannot be told.
bool IsShiftHeld();

}  // namespace platform
