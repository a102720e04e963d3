// The first connected SDL gamepad, read into the shared pad state.
#include <SDL3/SDL.h>
#include <imgui.h>

#include "shell/gamepad.h"

namespace ui {

struct Gamepad::Device {
  SDL_Gamepad* pad = nullptr;
};

namespace {

// The shared names follow the Xbox layout; SDL names the face buttons by where they sit.
constexpr SDL_GamepadButton kSdlButtons[kPadButtonCount] = {
    SDL_GAMEPAD_BUTTON_SOUTH,         SDL_GAMEPAD_BUTTON_EAST,
    SDL_GAMEPAD_BUTTON_WEST,          SDL_GAMEPAD_BUTTON_NORTH,
    SDL_GAMEPAD_BUTTON_BACK,          SDL_GAMEPAD_BUTTON_START,
    SDL_GAMEPAD_BUTTON_LEFT_STICK,    SDL_GAMEPAD_BUTTON_RIGHT_STICK,
    SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    SDL_GAMEPAD_BUTTON_DPAD_UP,       SDL_GAMEPAD_BUTTON_DPAD_DOWN,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT,     SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
};
constexpr SDL_GamepadAxis kSdlAxes[kPadAxisCount] = {
    SDL_GAMEPAD_AXIS_LEFTX,  SDL_GAMEPAD_AXIS_LEFTY,        SDL_GAMEPAD_AXIS_RIGHTX,
    SDL_GAMEPAD_AXIS_RIGHTY, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
};

PadState ReadPad(SDL_Gamepad* pad) {
  PadState state;
  for (int i = 0; i < kPadButtonCount; ++i) state.buttons[i] = SDL_GetGamepadButton(pad, kSdlButtons[i]);
  for (int i = 0; i < kPadAxisCount; ++i) state.axes[i] = SDL_GetGamepadAxis(pad, kSdlAxes[i]);
  return state;
}

SDL_Gamepad* OpenFirstGamepad() {
  int count = 0;
  SDL_JoystickID* pads = SDL_GetGamepads(&count);
  SDL_Gamepad* opened = count > 0 ? SDL_OpenGamepad(pads[0]) : nullptr;
  SDL_free(pads);
  return opened;
}

}  // namespace

void Gamepad::Update(bool focused) {
  ImGuiIO& io = ImGui::GetIO();
  // ImGui navigates by gamepad only while the backend says it has one: that is while the
  // gamepad subsystem is up (the game takes it over while it runs).
  io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  if (SDL_WasInit(SDL_INIT_GAMEPAD) != 0) {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    SDL_UpdateGamepads();
    if (device_ != nullptr && !SDL_GamepadConnected(device_->pad)) Close();
    if (device_ == nullptr) {
      if (SDL_Gamepad* pad = OpenFirstGamepad()) device_ = new Device{pad};
    }
  }
  if (!focused || device_ == nullptr) {
    SendPadKeys(nullptr);
    return;
  }
  const PadState state = ReadPad(device_->pad);
  SendPadKeys(&state);
}

void Gamepad::Close() {
  if (device_ != nullptr) SDL_CloseGamepad(device_->pad);
  delete device_;
  device_ = nullptr;
}

}  // namespace ui
