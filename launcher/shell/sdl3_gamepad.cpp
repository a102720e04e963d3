// The first connected SDL3 gamepad, read into the shared pad state, and the gamepad subsystem's
// life around it: started with the GUI, let go while the game starts, stopped at exit.
#include <SDL3/SDL.h>
#include <imgui.h>

#include "shell/gamepad.h"

namespace ui {

struct Gamepad::Device {
  SDL_Gamepad* pad = nullptr;
};

namespace {

// The shared names follow the Xbox layout, SDL3's the positions: A is the bottom face button.
constexpr SDL_GamepadButton kSdlButtons[kPadButtonCount] = {
    SDL_GAMEPAD_BUTTON_SOUTH,         SDL_GAMEPAD_BUTTON_EAST,
    SDL_GAMEPAD_BUTTON_WEST,          SDL_GAMEPAD_BUTTON_NORTH,
    SDL_GAMEPAD_BUTTON_BACK,          SDL_GAMEPAD_BUTTON_START,
    SDL_GAMEPAD_BUTTON_LEFT_STICK,    SDL_GAMEPAD_BUTTON_RIGHT_STICK,
    SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    SDL_GAMEPAD_BUTTON_DPAD_UP,       SDL_GAMEPAD_BUTTON_DPAD_DOWN,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT,     SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
};
// SDL3 already reads sticks with down positive and triggers from 0 to 32767, as the shared shape.
constexpr SDL_GamepadAxis kSdlAxes[kPadAxisCount] = {
    SDL_GAMEPAD_AXIS_LEFTX,  SDL_GAMEPAD_AXIS_LEFTY,        SDL_GAMEPAD_AXIS_RIGHTX,
    SDL_GAMEPAD_AXIS_RIGHTY, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
};

PadState ReadPad(SDL_Gamepad* pad) {
  PadState state;
  for (int i = 0; i < kPadButtonCount; ++i)
    state.buttons[i] = SDL_GetGamepadButton(pad, kSdlButtons[i]);
  for (int i = 0; i < kPadAxisCount; ++i) state.axes[i] = SDL_GetGamepadAxis(pad, kSdlAxes[i]);
  return state;
}

// The first gamepad SDL lists, opened; null when none is connected or it cannot be opened.
SDL_Gamepad* OpenFirstGamepad() {
  int count = 0;
  SDL_JoystickID* ids = SDL_GetGamepads(&count);
  SDL_Gamepad* pad = ids != nullptr && count > 0 ? SDL_OpenGamepad(ids[0]) : nullptr;
  SDL_free(ids);
  return pad;
}

// ImGui navigates by gamepad only while the backend says it has one.
void MarkHasGamepad(bool has) {
  ImGuiIO& io = ImGui::GetIO();
  if (has) {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  } else {
    io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  }
}

bool GamepadSubsystemUp() { return SDL_WasInit(SDL_INIT_GAMEPAD) != 0; }

}  // namespace

bool Gamepad::Start(SdlEvents events) {
  flushEvents_ = events == SdlEvents::Flush;
  return StartSubsystem();
}

bool Gamepad::StartSubsystem() {
  if (!GamepadSubsystemUp()) {
    const bool sdlDown = SDL_WasInit(0) == 0;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (!SDL_InitSubSystem(SDL_INIT_GAMEPAD)) return false;
    subsystemOurs_ = true;
    sdlOurs_ = sdlOurs_ || sdlDown;
  }
  MarkHasGamepad(true);
  return true;
}

void Gamepad::Update(bool focused) {
  if (released_ || !GamepadSubsystemUp()) return;
  // A platform backend may clear the mark each frame when it finds no pad of its own.
  MarkHasGamepad(true);
  SDL_UpdateGamepads();
  // Nothing else reads SDL's queue here; unread, it would fill up with every axis motion.
  if (flushEvents_) SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
  if (device_ != nullptr && !SDL_GamepadConnected(device_->pad)) Close();
  if (device_ == nullptr) {
    if (SDL_Gamepad* pad = OpenFirstGamepad()) device_ = new Device{pad};
  }
  const double now = static_cast<double>(SDL_GetTicksNS()) / 1e9;
  if (!focused || device_ == nullptr) {
    SendPadKeys(nullptr);
    repeats_.Send(nullptr, now);
    return;
  }
  const PadState state = ReadPad(device_->pad);
  SendPadKeys(&state);
  repeats_.Send(&state, now);
}

void Gamepad::Release() {
  Close();
  released_ = true;
  MarkHasGamepad(false);
  if (!subsystemOurs_) return;
  SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
  subsystemOurs_ = false;
}

void Gamepad::Reclaim() {
  if (!released_) return;
  released_ = false;
  StartSubsystem();
}

void Gamepad::Shutdown() {
  Close();
  if (subsystemOurs_) SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
  subsystemOurs_ = false;
  // SDL as a whole is quit only by whoever started it, and only once nothing of it is in use: a
  // window on SDL still has its video subsystem up here.
  if (sdlOurs_ && SDL_WasInit(0) == 0) SDL_Quit();
  sdlOurs_ = false;
}

void Gamepad::Close() {
  if (device_ != nullptr) SDL_CloseGamepad(device_->pad);
  delete device_;
  device_ = nullptr;
}

}  // namespace ui
