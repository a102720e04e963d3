// The gamepad fed into ImGui's gamepad keys, driven through one of SDL's virtual game controllers:
// buttons and sticks in, ImGui's key state out.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "shell/gamepad.h"

namespace ui {
namespace {

class GamepadKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    device_ = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(device_, 0u) << SDL_GetError();
    stick_ = SDL_OpenJoystick(device_);
    ASSERT_NE(stick_, nullptr) << SDL_GetError();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.0f / 60;
    // No renderer here: ImGui bakes glyphs as frames ask and nothing uploads them.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    Frame(true);  // opens the pad
  }
  void TearDown() override {
    pad_.Close();
    ImGui::DestroyContext();
    if (stick_ != nullptr) SDL_CloseJoystick(stick_);
    if (device_ != 0) SDL_DetachVirtualJoystick(device_);
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
  }

  // One frame with the pad read as the launcher reads it.
  void Frame(bool focused) {
    pad_.Update(focused);
    ImGui::NewFrame();
    ImGui::EndFrame();
  }

  static float Analog(ImGuiKey key) { return ImGui::GetKeyData(key)->AnalogValue; }

  SDL_JoystickID device_ = 0;
  SDL_Joystick* stick_ = nullptr;
  Gamepad pad_;
};

TEST_F(GamepadKeys, ButtonsAndSticksBecomeImGuisGamepadKeys) {
  // SDL names the face buttons by where they sit: east is the right one, west the left.
  SDL_SetJoystickVirtualButton(stick_, SDL_GAMEPAD_BUTTON_EAST, 1);
  SDL_SetJoystickVirtualButton(stick_, SDL_GAMEPAD_BUTTON_WEST, 1);
  SDL_SetJoystickVirtualButton(stick_, SDL_GAMEPAD_BUTTON_DPAD_UP, 1);
  SDL_SetJoystickVirtualButton(stick_, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, 1);
  SDL_SetJoystickVirtualAxis(stick_, SDL_GAMEPAD_AXIS_LEFTX, -32768);
  SDL_SetJoystickVirtualAxis(stick_, SDL_GAMEPAD_AXIS_RIGHTY, 20384);  // halfway past the dead zone
  SDL_SetJoystickVirtualAxis(stick_, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
  SDL_SetJoystickVirtualAxis(stick_, SDL_GAMEPAD_AXIS_LEFTY, 4000);  // inside the dead zone
  Frame(true);
  EXPECT_TRUE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad);
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceRight));
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceLeft));
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadDpadUp));
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadL1));
  EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadR1));
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadLStickLeft), 1.0f);
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadLStickRight), 0.0f);
  EXPECT_NEAR(Analog(ImGuiKey_GamepadRStickDown), 0.5f, 0.001f);
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadRStickUp), 0.0f);
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadR2), 1.0f);
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadL2), 0.0f);
  EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadLStickDown)) << "inside the dead zone";
  EXPECT_TRUE(ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false));

  // Held on: down, but no new press.
  Frame(true);
  EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceRight));
  EXPECT_FALSE(ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false));
}

TEST_F(GamepadKeys, EverythingReadsReleasedWithoutTheFocusOrThePad) {
  SDL_SetJoystickVirtualButton(stick_, SDL_GAMEPAD_BUTTON_SOUTH, 1);
  SDL_SetJoystickVirtualAxis(stick_, SDL_GAMEPAD_AXIS_LEFTX, 32767);
  Frame(true);
  ASSERT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  Frame(false);
  EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadLStickRight), 0.0f);

  Frame(true);
  ASSERT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  // The pad goes away with its button held.
  SDL_CloseJoystick(stick_);
  stick_ = nullptr;
  ASSERT_TRUE(SDL_DetachVirtualJoystick(device_));
  device_ = 0;
  Frame(true);
  EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
  EXPECT_FLOAT_EQ(Analog(ImGuiKey_GamepadLStickRight), 0.0f);
}

}  // namespace
}  // namespace ui
