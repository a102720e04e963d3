#include "shell/gamepad.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <iterator>

namespace ui {
namespace {

constexpr int kDeadZone = 8000;
// An analog input counts as pressed only above this strength.
constexpr float kPressThreshold = 0.1f;

float Button(SDL_GameController* pad, SDL_GameControllerButton button) {
  return SDL_GameControllerGetButton(pad, button) != 0 ? 1.0f : 0.0f;
}

float Analog(float value) { return value > kPressThreshold ? value : 0.0f; }

}  // namespace

float StickPush(int value, bool negativeSide) {
  const float v = static_cast<float>(value);
  const float push = negativeSide ? (v + kDeadZone) / -(32768.0f - kDeadZone)
                                  : (v - kDeadZone) / (32767.0f - kDeadZone);
  return std::clamp(push, 0.0f, 1.0f);
}

void Gamepad::Update(bool focused) {
  faceRightPressed_ = false;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  SDL_GameControllerUpdate();
  if (pad_ != nullptr && !SDL_GameControllerGetAttached(pad_)) Close();
  if (pad_ == nullptr) {
    for (int i = 0; i < SDL_NumJoysticks() && pad_ == nullptr; ++i) {
      if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    }
  }
  ImGuiIO& io = ImGui::GetIO();
  // Everything reads as released while another window has the focus.
  std::fill(std::begin(io.NavInputs), std::end(io.NavInputs), 0.0f);
  if (pad_ == nullptr || !focused) {
    faceRightHeld_ = false;
    return;
  }
  io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  // This ImGui's navigation knows actions rather than buttons: the south face button activates,
  // east cancels, west opens menus, north edits text; shoulders move focus and tweak values.
  // Start, Back, the triggers, the stick clicks and the right stick have no navigation meaning.
  io.NavInputs[ImGuiNavInput_Activate] = Button(pad_, SDL_CONTROLLER_BUTTON_A);
  io.NavInputs[ImGuiNavInput_Cancel] = Button(pad_, SDL_CONTROLLER_BUTTON_B);
  io.NavInputs[ImGuiNavInput_Menu] = Button(pad_, SDL_CONTROLLER_BUTTON_X);
  io.NavInputs[ImGuiNavInput_Input] = Button(pad_, SDL_CONTROLLER_BUTTON_Y);
  io.NavInputs[ImGuiNavInput_DpadLeft] = Button(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  io.NavInputs[ImGuiNavInput_DpadRight] = Button(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  io.NavInputs[ImGuiNavInput_DpadUp] = Button(pad_, SDL_CONTROLLER_BUTTON_DPAD_UP);
  io.NavInputs[ImGuiNavInput_DpadDown] = Button(pad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  io.NavInputs[ImGuiNavInput_FocusPrev] = Button(pad_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  io.NavInputs[ImGuiNavInput_FocusNext] = Button(pad_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  io.NavInputs[ImGuiNavInput_TweakSlow] = Button(pad_, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  io.NavInputs[ImGuiNavInput_TweakFast] = Button(pad_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  const int x = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY);
  io.NavInputs[ImGuiNavInput_LStickLeft] = Analog(StickPush(x, true));
  io.NavInputs[ImGuiNavInput_LStickRight] = Analog(StickPush(x, false));
  io.NavInputs[ImGuiNavInput_LStickUp] = Analog(StickPush(y, true));
  io.NavInputs[ImGuiNavInput_LStickDown] = Analog(StickPush(y, false));

  const bool held = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B) != 0;
  faceRightPressed_ = held && !faceRightHeld_;
  faceRightHeld_ = held;
}

void Gamepad::Close() {
  if (pad_ != nullptr) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  faceRightHeld_ = false;
}

}  // namespace ui
