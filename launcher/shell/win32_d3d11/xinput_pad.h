// An XInput pad's state in the shared pad shape.
#pragma once

#include <windows.h>
#include <xinput.h>

#include "shell/gamepad.h"

namespace ui {

// XInput's sticks point up for positive y and its triggers run to 255: turned into the shared
// shape (down positive, triggers to 32767) as SDL turns them, each end of a stick's travel to the
// other end exactly.
PadState PadStateFromXInput(const XINPUT_GAMEPAD& pad);

}  // namespace ui
