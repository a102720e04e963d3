// The first connected XInput pad (the pads SDL's gamepads stand for on Windows), read into the
// shared pad state.
#include <windows.h>
#include <xinput.h>
#include <imgui.h>

#include "shell/gamepad.h"
#include "shell/win32_d3d11/pad_release.h"

namespace ui {

struct Gamepad::Device {
  DWORD user = 0;
};

namespace {

constexpr WORD kXInputButtons[kPadButtonCount] = {
    XINPUT_GAMEPAD_A,           XINPUT_GAMEPAD_B,          XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,           XINPUT_GAMEPAD_BACK,       XINPUT_GAMEPAD_START,
    XINPUT_GAMEPAD_LEFT_THUMB,  XINPUT_GAMEPAD_RIGHT_THUMB, XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_DOWN,
    XINPUT_GAMEPAD_DPAD_LEFT,   XINPUT_GAMEPAD_DPAD_RIGHT,
};

// XInput's sticks point up for positive y and its triggers run to 255: turned into the shared
// shape (down positive, triggers to 32767) as SDL turns them.
int Down(SHORT y) { return -1 - static_cast<int>(y); }
int Trigger(BYTE value) { return static_cast<int>(value) * 32767 / 255; }

PadState ReadPad(const XINPUT_GAMEPAD& pad) {
  PadState state;
  for (int i = 0; i < kPadButtonCount; ++i) state.buttons[i] = (pad.wButtons & kXInputButtons[i]) != 0;
  state.axes[kPadLeftX] = pad.sThumbLX;
  state.axes[kPadLeftY] = Down(pad.sThumbLY);
  state.axes[kPadRightX] = pad.sThumbRX;
  state.axes[kPadRightY] = Down(pad.sThumbRY);
  state.axes[kPadLeftTrigger] = Trigger(pad.bLeftTrigger);
  state.axes[kPadRightTrigger] = Trigger(pad.bRightTrigger);
  return state;
}

// An empty slot is slow to ask about, so one slot is tried per frame while no pad is open.
DWORD g_nextSlot = 0;
// XInput holds no pad for itself; letting go for the game means no longer reading it.
bool g_released = false;

}  // namespace

bool PadReleased() { return g_released; }
void SetPadReleased(bool released) { g_released = released; }

void Gamepad::Update(bool focused) {
  ImGuiIO& io = ImGui::GetIO();
  // Released for the game: no pad for ImGui to navigate by until the launcher takes it back.
  io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  XINPUT_STATE input{};
  if (!PadReleased()) {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    if (device_ != nullptr && XInputGetState(device_->user, &input) != ERROR_SUCCESS) Close();
    if (device_ == nullptr) {
      const DWORD slot = g_nextSlot;
      g_nextSlot = (g_nextSlot + 1) % XUSER_MAX_COUNT;
      if (XInputGetState(slot, &input) == ERROR_SUCCESS) device_ = new Device{slot};
    }
  }
  if (!focused || device_ == nullptr || PadReleased()) {
    SendPadKeys(nullptr);
    return;
  }
  const PadState state = ReadPad(input.Gamepad);
  SendPadKeys(&state);
}

void Gamepad::Close() {
  delete device_;
  device_ = nullptr;
}

}  // namespace ui
