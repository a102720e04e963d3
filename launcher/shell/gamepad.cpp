#include "shell/gamepad.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace ui {
namespace {

constexpr int kDeadZone = 8000;
// An analog input counts as pressed only above this strength.
constexpr float kPressThreshold = 0.1f;

struct ButtonKey {
  ImGuiKey key;
  SDL_GameControllerButton button;
};

// SDL names the face buttons by the Xbox layout: A is the bottom one, B the right, X the left.
constexpr ButtonKey kButtons[] = {
    {ImGuiKey_GamepadStart, SDL_CONTROLLER_BUTTON_START},
    {ImGuiKey_GamepadBack, SDL_CONTROLLER_BUTTON_BACK},
    {ImGuiKey_GamepadFaceLeft, SDL_CONTROLLER_BUTTON_X},
    {ImGuiKey_GamepadFaceRight, SDL_CONTROLLER_BUTTON_B},
    {ImGuiKey_GamepadFaceUp, SDL_CONTROLLER_BUTTON_Y},
    {ImGuiKey_GamepadFaceDown, SDL_CONTROLLER_BUTTON_A},
    {ImGuiKey_GamepadDpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {ImGuiKey_GamepadDpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {ImGuiKey_GamepadDpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {ImGuiKey_GamepadDpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {ImGuiKey_GamepadL1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {ImGuiKey_GamepadR1, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {ImGuiKey_GamepadL3, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {ImGuiKey_GamepadR3, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
};

enum class Reading { Trigger, Negative, Positive };

struct AnalogKey {
  ImGuiKey key;
  SDL_GameControllerAxis axis;
  Reading reading;
};

constexpr AnalogKey kAnalogs[] = {
    {ImGuiKey_GamepadL2, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Reading::Trigger},
    {ImGuiKey_GamepadR2, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Reading::Trigger},
    {ImGuiKey_GamepadLStickLeft, SDL_CONTROLLER_AXIS_LEFTX, Reading::Negative},
    {ImGuiKey_GamepadLStickRight, SDL_CONTROLLER_AXIS_LEFTX, Reading::Positive},
    {ImGuiKey_GamepadLStickUp, SDL_CONTROLLER_AXIS_LEFTY, Reading::Negative},
    {ImGuiKey_GamepadLStickDown, SDL_CONTROLLER_AXIS_LEFTY, Reading::Positive},
    {ImGuiKey_GamepadRStickLeft, SDL_CONTROLLER_AXIS_RIGHTX, Reading::Negative},
    {ImGuiKey_GamepadRStickRight, SDL_CONTROLLER_AXIS_RIGHTX, Reading::Positive},
    {ImGuiKey_GamepadRStickUp, SDL_CONTROLLER_AXIS_RIGHTY, Reading::Negative},
    {ImGuiKey_GamepadRStickDown, SDL_CONTROLLER_AXIS_RIGHTY, Reading::Positive},
};

float AnalogValue(SDL_GameController* pad, const AnalogKey& analog) {
  const int value = SDL_GameControllerGetAxis(pad, analog.axis);
  if (analog.reading == Reading::Trigger) {
    return std::clamp(static_cast<float>(value) / 32767.0f, 0.0f, 1.0f);
  }
  return StickPush(value, analog.reading == Reading::Negative);
}

// Queues the pad's state, or every key released when there is no pad to read.
void SendKeys(SDL_GameController* pad) {
  ImGuiIO& io = ImGui::GetIO();
  for (const ButtonKey& button : kButtons) {
    io.AddKeyEvent(button.key,
                   pad != nullptr && SDL_GameControllerGetButton(pad, button.button) != 0);
  }
  for (const AnalogKey& analog : kAnalogs) {
    const float value = pad != nullptr ? AnalogValue(pad, analog) : 0.0f;
    io.AddKeyAnalogEvent(analog.key, value > kPressThreshold, value);
  }
}

}  // namespace

float StickPush(int value, bool negativeSide) {
  const float v = static_cast<float>(value);
  const float push = negativeSide ? (v + kDeadZone) / -(32768.0f - kDeadZone)
                                  : (v - kDeadZone) / (32767.0f - kDeadZone);
  return std::clamp(push, 0.0f, 1.0f);
}

void Gamepad::Update(bool focused) {
  ImGuiIO& io = ImGui::GetIO();
  // ImGui navigates by gamepad only while the backend says it has one: that is while the
  // controller subsystem is up (the game takes it over while it runs).
  io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    SDL_GameControllerUpdate();
    if (pad_ != nullptr && !SDL_GameControllerGetAttached(pad_)) Close();
    for (int i = 0; i < SDL_NumJoysticks() && pad_ == nullptr; ++i) {
      if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    }
  }
  // ImGui drops events that repeat a key's state, so sending every key each frame costs nothing.
  SendKeys(focused ? pad_ : nullptr);
}

void Gamepad::Close() {
  if (pad_ != nullptr) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
}

}  // namespace ui
