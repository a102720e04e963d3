/*
 * Translates a plain pad state into ImGui key events by walking two tables, one for buttons and
 * one for analog inputs. SendPadKeys queues the current state of every key in them;
 * PadDirectionRepeats::Send then walks the same tables for the direction keys alone and adds a
 * release and a press when a held one is due to repeat. Both read analog inputs through
 * AnalogValue and the same threshold, so they agree on what is held.
 */
#include "shell/gamepad.h"

#include <imgui.h>

#include <algorithm>

namespace ui {
namespace {

constexpr int kDeadZone = 8000;
// An analog input counts as pressed only above this strength.
constexpr float kPressThreshold = 0.1f;

struct ButtonKey {
  ImGuiKey key;
  PadButton button;
};

constexpr ButtonKey kButtons[] = {
    {ImGuiKey_GamepadStart, kPadStart},
    {ImGuiKey_GamepadBack, kPadBack},
    {ImGuiKey_GamepadFaceLeft, kPadX},
    {ImGuiKey_GamepadFaceRight, kPadB},
    {ImGuiKey_GamepadFaceUp, kPadY},
    {ImGuiKey_GamepadFaceDown, kPadA},
    {ImGuiKey_GamepadDpadLeft, kPadDpadLeft},
    {ImGuiKey_GamepadDpadRight, kPadDpadRight},
    {ImGuiKey_GamepadDpadUp, kPadDpadUp},
    {ImGuiKey_GamepadDpadDown, kPadDpadDown},
    {ImGuiKey_GamepadL1, kPadLeftShoulder},
    {ImGuiKey_GamepadR1, kPadRightShoulder},
    {ImGuiKey_GamepadL3, kPadLeftStick},
    {ImGuiKey_GamepadR3, kPadRightStick},
};

enum class Reading { Trigger, Negative, Positive };

struct AnalogKey {
  ImGuiKey key;
  PadAxis axis;
  Reading reading;
};

// Each stick axis has two entries, one per side, and at most one of them reads above 0 at a time.
constexpr AnalogKey kAnalogs[] = {
    {ImGuiKey_GamepadL2, kPadLeftTrigger, Reading::Trigger},
    {ImGuiKey_GamepadR2, kPadRightTrigger, Reading::Trigger},
    {ImGuiKey_GamepadLStickLeft, kPadLeftX, Reading::Negative},
    {ImGuiKey_GamepadLStickRight, kPadLeftX, Reading::Positive},
    {ImGuiKey_GamepadLStickUp, kPadLeftY, Reading::Negative},
    {ImGuiKey_GamepadLStickDown, kPadLeftY, Reading::Positive},
    {ImGuiKey_GamepadRStickLeft, kPadRightX, Reading::Negative},
    {ImGuiKey_GamepadRStickRight, kPadRightX, Reading::Positive},
    {ImGuiKey_GamepadRStickUp, kPadRightY, Reading::Negative},
    {ImGuiKey_GamepadRStickDown, kPadRightY, Reading::Positive},
};

float AnalogValue(const PadState& pad, const AnalogKey& analog) {
  const int value = pad.axes[analog.axis];
  if (analog.reading == Reading::Trigger) {
    return std::clamp(static_cast<float>(value) / 32767.0f, 0.0f, 1.0f);
  }
  return StickPush(value, analog.reading == Reading::Negative);
}

// The d-pad and the left stick, which move the focus.
bool MovesFocus(ImGuiKey key) {
  // Relies on ImGui declaring each group's four keys in an unbroken run from left to down.
  return (key >= ImGuiKey_GamepadDpadLeft && key <= ImGuiKey_GamepadDpadDown) ||
         (key >= ImGuiKey_GamepadLStickLeft && key <= ImGuiKey_GamepadLStickDown);
}

}  // namespace

void SendPadKeys(const PadState* pad) {
  ImGuiIO& io = ImGui::GetIO();
  // ImGui drops events that repeat a key's state, so sending every key each frame costs nothing.
  for (const ButtonKey& button : kButtons) {
    io.AddKeyEvent(button.key, pad != nullptr && pad->buttons[button.button]);
  }
  for (const AnalogKey& analog : kAnalogs) {
    const float value = pad != nullptr ? AnalogValue(*pad, analog) : 0.0f;
    // A stick pushed right counts as pressed from 10477, where 2477 / 24767 is just over 0.1.
    io.AddKeyAnalogEvent(analog.key, value > kPressThreshold, value);
  }
}

// A repeat is a release queued before the key's press, which ImGui takes in over two frames.
void PadDirectionRepeats::Send(const PadState* pad, double now) {
  ImGuiIO& io = ImGui::GetIO();
  // Slots go by position: the entries that pass MovesFocus take them in table order, buttons
  // first. Four in each table fill the eight; one more would run past the array.
  auto repeat = keys_.begin();
  for (const ButtonKey& button : kButtons) {
    if (!MovesFocus(button.key)) continue;
    const bool down = pad != nullptr && pad->buttons[button.button];
    // Due stands left of the && so that it sees the key's state on each call, held or not, and the
    // iterator moves on either way.
    if ((repeat++)->Due(down, now) && !KeyChangeWaiting(button.key)) {
      io.AddKeyEvent(button.key, false);
      io.AddKeyEvent(button.key, true);
    }
  }
  for (const AnalogKey& analog : kAnalogs) {
    if (!MovesFocus(analog.key)) continue;
    const float value = pad != nullptr ? AnalogValue(*pad, analog) : 0.0f;
    if ((repeat++)->Due(value > kPressThreshold, now) && !KeyChangeWaiting(analog.key)) {
      io.AddKeyAnalogEvent(analog.key, false, 0.0f);
      io.AddKeyAnalogEvent(analog.key, true, value);
    }
  }
}

float StickPush(int value, bool negativeSide) {
  const float v = static_cast<float>(value);
  // Divides by the travel beyond the dead zone, which differs by one between the sides, so both
  // ends reach 1. On the positive side 20384 gives 12384 / 24767, about 0.5, while 5000 comes out
  // negative and is clamped to 0.
  const float push = negativeSide ? (v + kDeadZone) / -(32768.0f - kDeadZone)
                                  : (v - kDeadZone) / (32767.0f - kDeadZone);
  return std::clamp(push, 0.0f, 1.0f);
}

}  // namespace ui
