// The first connected SDL game controller, read into the shared pad state.
#include <SDL.h>
#include <imgui.h>

#include "shell/gamepad.h"

namespace ui {

struct Gamepad::Device {
  SDL_GameController* pad = nullptr;
};

namespace {

// The shared names follow SDL's, which follow the Xbox layout.
constexpr SDL_GameControllerButton kSdlButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
constexpr SDL_GameControllerAxis kSdlAxes[kPadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

PadState ReadPad(SDL_GameController* pad) {
  PadState state;
  for (int i = 0; i < kPadButtonCount; ++i)
    state.buttons[i] = SDL_GameControllerGetButton(pad, kSdlButtons[i]) != 0;
  for (int i = 0; i < kPadAxisCount; ++i) state.axes[i] = SDL_GameControllerGetAxis(pad, kSdlAxes[i]);
  return state;
}

}  // namespace

void Gamepad::Update(bool focused) {
  ImGuiIO& io = ImGui::GetIO();
  // ImGui navigates by gamepad only while the backend says it has one: that is while the
  // controller subsystem is up (the game takes it over while it runs).
  io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    SDL_GameControllerUpdate();
    if (device_ != nullptr && !SDL_GameControllerGetAttached(device_->pad)) Close();
    for (int i = 0; i < SDL_NumJoysticks() && device_ == nullptr; ++i) {
      if (!SDL_IsGameController(i)) continue;
      if (SDL_GameController* pad = SDL_GameControllerOpen(i)) device_ = new Device{pad};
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
  if (device_ != nullptr) SDL_GameControllerClose(device_->pad);
  delete device_;
  device_ = nullptr;
}

}  // namespace ui
