/*
 * Converts one XInput gamepad reading into the shared pad state, testing button bits through a
 * table and rescaling axes without any dead zone.
 */
#include "shell/win32_d3d11/xinput_pad.h"

namespace ui {
namespace {

// Entry i fills state.buttons[i], so the order must follow the shared button numbering; a missing
// entry would be 0 and never read as pressed.
constexpr WORD kXInputButtons[kPadButtonCount] = {
    XINPUT_GAMEPAD_A,           XINPUT_GAMEPAD_B,          XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,           XINPUT_GAMEPAD_BACK,       XINPUT_GAMEPAD_START,
    XINPUT_GAMEPAD_LEFT_THUMB,  XINPUT_GAMEPAD_RIGHT_THUMB, XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_DOWN,
    XINPUT_GAMEPAD_DPAD_LEFT,   XINPUT_GAMEPAD_DPAD_RIGHT,
};

// -32768..32767 mirrored: 32767 (up) becomes -32768, -32768 (down) becomes 32767.
int Down(SHORT y) { return -1 - static_cast<int>(y); }
// Multiplying before dividing keeps the precision: 255 gives exactly 32767, 128 gives 16447, and
// the largest product, 8355585, fits an int.
int Trigger(BYTE value) { return static_cast<int>(value) * 32767 / 255; }

}  // namespace

PadState PadStateFromXInput(const XINPUT_GAMEPAD& pad) {
  PadState state;
  for (int i = 0; i < kPadButtonCount; ++i)
    state.buttons[i] = (pad.wButtons & kXInputButtons[i]) != 0;
  state.axes[kPadLeftX] = pad.sThumbLX;
  state.axes[kPadLeftY] = Down(pad.sThumbLY);
  state.axes[kPadRightX] = pad.sThumbRX;
  state.axes[kPadRightY] = Down(pad.sThumbRY);
  state.axes[kPadLeftTrigger] = Trigger(pad.bLeftTrigger);
  state.axes[kPadRightTrigger] = Trigger(pad.bRightTrigger);
  return state;
}

}  // namespace ui
