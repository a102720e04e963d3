// Key repeat on the clock: when a held key repeats, whatever the frames' length, and how the
// repeats reach ImGui without piling up behind slow frames.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "shell/gamepad.h"
#include "shell/key_repeat.h"
#include "support/imgui_context.h"

namespace ui {
namespace {

// The times (seconds) of the frames that see the key down, then one that sees it up.
struct HoldCase {
  const char* name;
  std::vector<double> framesWhileDown;
  int repeats;
};

TEST(HeldKeyRepeat, RepeatsOnTheClockAndNeverInABurst) {
  std::vector<double> fast;
  for (int i = 0; i < 60; ++i) fast.push_back(i / 60.0);  // one second at 60 frames a second
  const HoldCase cases[] = {
      {"a quarter-second tap on frames of a quarter second", {0.0, 0.25}, 0},
      {"a quarter-second tap on fast frames", {0.0, 0.1, 0.2, 0.25}, 0},
      {"the frame that takes in the release comes late", {0.0, 0.3, 0.45}, 0},
      {"held a second on fast frames: one after the delay, then every interval", fast, 5},
      {"held a second on frames of a quarter second: one a frame at most", {0, .25, .5, .75, 1}, 3},
      {"a frame stalled for two seconds yields one repeat", {0.0, 2.0}, 1},
  };
  for (const HoldCase& c : cases) {
    HeldKeyRepeat repeat;
    int repeats = 0;
    for (const double now : c.framesWhileDown) repeats += repeat.Due(true, now);
    EXPECT_FALSE(repeat.Due(false, c.framesWhileDown.back() + 0.01)) << c.name;
    EXPECT_EQ(repeats, c.repeats) << c.name;
  }
}

TEST(HeldKeyRepeat, APressAfterALetGoWaitsTheWholeDelayAgain) {
  HeldKeyRepeat repeat;
  EXPECT_FALSE(repeat.Due(true, 0.0));
  EXPECT_FALSE(repeat.Due(true, 0.45));
  EXPECT_FALSE(repeat.Due(false, 0.47));
  EXPECT_FALSE(repeat.Due(true, 0.5));
  EXPECT_FALSE(repeat.Due(true, 0.95));
  EXPECT_TRUE(repeat.Due(true, 1.0));
}

class KeyRepeatInImGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui lets go of every gamepad key of a backend without a gamepad.
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    TurnOffFrameKeyRepeat(io);
  }

  // One frame of the given length; whether key counted as pressed (repeats included) in it.
  static bool Frame(float seconds, ImGuiKey key) {
    ImGui::GetIO().DeltaTime = seconds;
    ImGui::NewFrame();
    const bool pressed = ImGui::IsKeyPressed(key, true);
    ImGui::EndFrame();
    return pressed;
  }

  test::ImGuiContextForTests imgui_{400, 300};
};

// ImGui's own repeat, on frames a quarter second long, turned one quarter-second press into
// several; with it off, only the launcher's repeats count.
TEST_F(KeyRepeatInImGui, ImGuiNoLongerRepeatsAKeyHeldOverSlowFrames) {
  ImGui::GetIO().AddKeyEvent(ImGuiKey_DownArrow, true);
  int presses = 0;
  for (int i = 0; i < 8; ++i) presses += Frame(0.25f, ImGuiKey_DownArrow);
  EXPECT_EQ(presses, 1);
}

TEST_F(KeyRepeatInImGui, TheSystemsRepeatsPassOneAPumpAndNoneWhileAKeyChangeWaits) {
  SystemKeyRepeats repeats;
  repeats.NewPump();
  EXPECT_TRUE(repeats.TakeFirst(81));
  EXPECT_FALSE(repeats.TakeFirst(81)) << "a second repeat of the key in one pump";
  repeats.NewPump();
  // Still queued from the last pump: a repeat now would pile up behind it.
  ImGui::GetIO().AddKeyEvent(ImGuiKey_DownArrow, true);
  EXPECT_FALSE(repeats.TakeFirst(81));
  EXPECT_FALSE(repeats.TakeFirst(82)) << "any key change waiting holds every repeat back";
  Frame(0.25f, ImGuiKey_DownArrow);
  EXPECT_TRUE(repeats.TakeFirst(82));
}

// The d-pad held on frames a quarter second long: one press at once, repeats after the delay at
// most every other frame (a repeat is a release and a press, one change a frame), and nothing more
// once it is let go.
TEST_F(KeyRepeatInImGui, TheGamepadsDirectionsRepeatOnTheClockAndStopWhenLetGo) {
  PadDirectionRepeats repeats;
  PadState pad;
  pad.buttons[kPadDpadDown] = true;
  auto frame = [&](double now, const PadState* state) {
    SendPadKeys(state);
    repeats.Send(state, now);
    return Frame(0.25f, ImGuiKey_GamepadDpadDown);
  };
  std::string pressedAt;
  double now = 0;
  for (; now < 2.0; now += 0.25) {
    if (frame(now, &pad)) pressedAt += std::to_string(static_cast<int>(now * 100)) + " ";
  }
  EXPECT_EQ(pressedAt, "0 75 125 175 ");
  int afterLetGo = 0;
  for (int i = 0; i < 6; ++i, now += 0.25) afterLetGo += frame(now, nullptr);
  EXPECT_EQ(afterLetGo, 0);

  // A tap of a quarter second is one press.
  int tap = frame(now, &pad);
  tap += frame(now + 0.25, nullptr);
  for (int i = 2; i < 6; ++i) tap += frame(now + 0.25 * i, nullptr);
  EXPECT_EQ(tap, 1);
}

}  // namespace
}  // namespace ui
