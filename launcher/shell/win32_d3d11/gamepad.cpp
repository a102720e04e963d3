// The first connected XInput pad (the pads SDL's gamepads stand for on Windows), read into the
// shared pad state.
#include <windows.h>
#include <xinput.h>
#include <imgui.h>

#include "shell/gamepad.h"
#include "shell/win32_d3d11/pad_release.h"
#include "shell/win32_d3d11/xinput_pad.h"

namespace ui {

struct Gamepad::Device {
  DWORD user = 0;
};

namespace {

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
  const PadState state = PadStateFromXInput(input.Gamepad);
  SendPadKeys(&state);
}

void Gamepad::Close() {
  delete device_;
  device_ = nullptr;
}

}  // namespace ui
