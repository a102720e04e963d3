// An XInput pad read into the shared pad shape that the launcher's navigation maps: every button
// to its own name, the sticks turned to point down for positive y, the triggers to full range.
#include <gtest/gtest.h>

#include <windows.h>
#include <xinput.h>

#include <vector>

#include "shell/gamepad.h"
#include "shell/win32_d3d11/xinput_pad.h"

namespace ui {
namespace {

TEST(XInputPad, EachButtonReadsAsItsOwnName) {
  struct Case { WORD bit; PadButton button; };
  const std::vector<Case> cases = {
      {XINPUT_GAMEPAD_A, kPadA}, {XINPUT_GAMEPAD_B, kPadB}, {XINPUT_GAMEPAD_X, kPadX},
      {XINPUT_GAMEPAD_Y, kPadY}, {XINPUT_GAMEPAD_BACK, kPadBack},
      {XINPUT_GAMEPAD_START, kPadStart}, {XINPUT_GAMEPAD_LEFT_THUMB, kPadLeftStick},
      {XINPUT_GAMEPAD_RIGHT_THUMB, kPadRightStick},
      {XINPUT_GAMEPAD_LEFT_SHOULDER, kPadLeftShoulder},
      {XINPUT_GAMEPAD_RIGHT_SHOULDER, kPadRightShoulder},
      {XINPUT_GAMEPAD_DPAD_UP, kPadDpadUp}, {XINPUT_GAMEPAD_DPAD_DOWN, kPadDpadDown},
      {XINPUT_GAMEPAD_DPAD_LEFT, kPadDpadLeft}, {XINPUT_GAMEPAD_DPAD_RIGHT, kPadDpadRight},
  };
  ASSERT_EQ(cases.size(), static_cast<size_t>(kPadButtonCount));
  for (const auto& c : cases) {
    XINPUT_GAMEPAD pad{};
    pad.wButtons = c.bit;
    const PadState state = PadStateFromXInput(pad);
    for (int button = 0; button < kPadButtonCount; ++button)
      EXPECT_EQ(state.buttons[button], button == c.button) << "bit " << c.bit << ", button "
                                                           << button;
  }
}

TEST(XInputPad, SticksPointDownForPositiveYAndTriggersRunToFullRange) {
  struct Case { SHORT x; SHORT y; int sharedX; int sharedY; };
  const std::vector<Case> sticks = {
      {0, 0, 0, -1},
      {32767, 32767, 32767, -32768},   // right and fully up
      {-32768, -32768, -32768, 32767},  // left and fully down: no overflow at either end
      {9000, -9000, 9000, 8999},
  };
  for (const auto& c : sticks) {
    XINPUT_GAMEPAD pad{};
    pad.sThumbLX = pad.sThumbRX = c.x;
    pad.sThumbLY = pad.sThumbRY = c.y;
    const PadState state = PadStateFromXInput(pad);
    EXPECT_EQ(state.axes[kPadLeftX], c.sharedX);
    EXPECT_EQ(state.axes[kPadRightX], c.sharedX);
    EXPECT_EQ(state.axes[kPadLeftY], c.sharedY) << "y " << c.y;
    EXPECT_EQ(state.axes[kPadRightY], c.sharedY) << "y " << c.y;
  }
  // A stick pushed up is a full push towards the negative side, as the navigation reads it.
  XINPUT_GAMEPAD up{};
  up.sThumbLY = 32767;
  EXPECT_FLOAT_EQ(StickPush(PadStateFromXInput(up).axes[kPadLeftY], true), 1.0f);
  EXPECT_FLOAT_EQ(StickPush(PadStateFromXInput(up).axes[kPadLeftY], false), 0.0f);

  struct Trigger { BYTE value; int shared; };
  for (const Trigger& c : std::vector<Trigger>{{0, 0}, {255, 32767}, {128, 16447}}) {
    XINPUT_GAMEPAD pad{};
    pad.bLeftTrigger = pad.bRightTrigger = c.value;
    const PadState state = PadStateFromXInput(pad);
    EXPECT_EQ(state.axes[kPadLeftTrigger], c.shared);
    EXPECT_EQ(state.axes[kPadRightTrigger], c.shared);
  }
}

}  // namespace
}  // namespace ui
