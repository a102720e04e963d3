// SDL3 as third_party/sdl3 builds it for each platform: its gamepad subsystem starts (under Wine
// too, where the Windows build's joystick drivers meet Wine's), and a virtual gamepad reads back
// every button and axis that the launcher's gamepad table names, each on its own. The launcher's
// gamepad tests drive the window through the same virtual pad.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#ifdef _WIN32
#include "shell/win32_d3d11/xinput_dll.h"
#endif

namespace {

// The buttons and axes of the launcher's gamepad table.
constexpr SDL_GamepadButton kTableButtons[] = {
    SDL_GAMEPAD_BUTTON_START,         SDL_GAMEPAD_BUTTON_BACK,
    SDL_GAMEPAD_BUTTON_WEST,          SDL_GAMEPAD_BUTTON_EAST,
    SDL_GAMEPAD_BUTTON_NORTH,         SDL_GAMEPAD_BUTTON_SOUTH,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT,     SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
    SDL_GAMEPAD_BUTTON_DPAD_UP,       SDL_GAMEPAD_BUTTON_DPAD_DOWN,
    SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    SDL_GAMEPAD_BUTTON_LEFT_STICK,    SDL_GAMEPAD_BUTTON_RIGHT_STICK,
};
constexpr SDL_GamepadAxis kTableAxes[] = {
    SDL_GAMEPAD_AXIS_LEFT_TRIGGER, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
    SDL_GAMEPAD_AXIS_LEFTX,        SDL_GAMEPAD_AXIS_LEFTY,
    SDL_GAMEPAD_AXIS_RIGHTX,       SDL_GAMEPAD_AXIS_RIGHTY,
};

class VirtualGamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
#ifdef _WIN32
    // SDL unloads the XInput library when its gamepad subsystem stops, under Wine while Wine's own
    // thread still runs in it; the launcher keeps the library loaded, and so does this test.
    ui::KeepXInputLoaded();
#endif
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.name = "virtual pad";
    id_ = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id_, 0u) << SDL_GetError();
    joystick_ = SDL_OpenJoystick(id_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    gamepad_ = SDL_OpenGamepad(id_);
    ASSERT_NE(gamepad_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (gamepad_ != nullptr) SDL_CloseGamepad(gamepad_);
    if (joystick_ != nullptr) SDL_CloseJoystick(joystick_);
    if (id_ != 0) SDL_DetachVirtualJoystick(id_);
    SDL_Quit();
  }

  SDL_JoystickID id_ = 0;
  SDL_Joystick* joystick_ = nullptr;
  SDL_Gamepad* gamepad_ = nullptr;
};

TEST_F(VirtualGamepad, EachTableButtonReadsAsItselfAlone) {
  for (SDL_GamepadButton pressed : kTableButtons) {
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, pressed, true)) << SDL_GetError();
    SDL_UpdateGamepads();
    for (SDL_GamepadButton button : kTableButtons) {
      EXPECT_EQ(SDL_GetGamepadButton(gamepad_, button), button == pressed)
          << SDL_GetGamepadStringForButton(button) << " with "
          << SDL_GetGamepadStringForButton(pressed) << " pressed";
    }
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick_, pressed, false)) << SDL_GetError();
    SDL_UpdateGamepads();
    EXPECT_FALSE(SDL_GetGamepadButton(gamepad_, pressed)) << SDL_GetGamepadStringForButton(pressed);
  }
}

bool IsTrigger(SDL_GamepadAxis axis) {
  return axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
}

// The raw value that makes `axis` read `reading`: SDL reads a stick as its raw -32768 to 32767 and
// a trigger's full raw range as 0 to 32767, so a trigger at rest is raw -32768.
std::int16_t RawFor(SDL_GamepadAxis axis, int reading) {
  return static_cast<std::int16_t>(IsTrigger(axis) ? reading * 2 - 32768 : reading);
}

TEST_F(VirtualGamepad, EachTableAxisReadsItsValueAlone) {
  for (SDL_GamepadAxis axis : kTableAxes) {
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, axis, RawFor(axis, 0))) << SDL_GetError();
  }
  for (SDL_GamepadAxis moved : kTableAxes) {
    // Both ends and a value inside the dead zone of 8,000 that the table sets.
    const int readings[] = {32767, IsTrigger(moved) ? 0 : -32768, 7999};
    for (int reading : readings) {
      ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, moved, RawFor(moved, reading)))
          << SDL_GetError();
      SDL_UpdateGamepads();
      for (SDL_GamepadAxis axis : kTableAxes) {
        // A trigger's reading is scaled from twice its range, so it may land one below.
        EXPECT_NEAR(SDL_GetGamepadAxis(gamepad_, axis), axis == moved ? reading : 0,
                    IsTrigger(axis) ? 1 : 0)
            << SDL_GetGamepadStringForAxis(axis) << " with " << SDL_GetGamepadStringForAxis(moved)
            << " at " << reading;
      }
    }
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick_, moved, RawFor(moved, 0))) << SDL_GetError();
  }
}

}  // namespace
