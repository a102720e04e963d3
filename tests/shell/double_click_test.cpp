// A double-click across slow frames: the presses go in as the backend queues them, and ImGui's own
// count of the click says whether it took them as a double-click.
#include <gtest/gtest.h>
#include <imgui.h>

#include "shell/double_click.h"
#include "support/imgui_context.h"

namespace ui {
namespace {

class DoubleClickFrames : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::GetIO().AddMousePosEvent(100, 100); }

  // One frame of the given length; returns ImGui's click count of the left button in it.
  int Frame(float seconds, bool widen = true) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = seconds;
    if (widen) time_.BeforeNewFrame(io);
    ImGui::NewFrame();
    const int count = io.MouseClickedCount[0];
    ImGui::EndFrame();
    return count;
  }

  // Two quick clicks queued before a frame: ImGui takes in one press or release per frame.
  int SecondPressCount(float frameSeconds, bool widen = true) {
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < 3; ++i) Frame(frameSeconds, widen);
    for (bool down : {true, false, true, false}) io.AddMouseButtonEvent(0, down);
    EXPECT_EQ(Frame(frameSeconds, widen), 1);  // the first press
    Frame(frameSeconds, widen);                // its release
    return Frame(frameSeconds, widen);         // the second press
  }

  test::ImGuiContextForTests imgui_{400, 300};
  DoubleClickTime time_;
};

TEST_F(DoubleClickFrames, TwoQuickClicksAreADoubleClickOnFramesOfAQuarterSecond) {
  EXPECT_EQ(SecondPressCount(0.25f, false), 1) << "ImGui alone splits them";
  EXPECT_EQ(SecondPressCount(0.25f), 2);
}

TEST_F(DoubleClickFrames, FastFramesKeepImGuisTime) {
  EXPECT_EQ(SecondPressCount(1.0f / 60), 2);
  // Two presses 0.4 s apart at 60 frames a second are two clicks.
  ImGuiIO& io = ImGui::GetIO();
  io.AddMouseButtonEvent(0, true);
  io.AddMouseButtonEvent(0, false);
  Frame(1.0f / 60);
  for (int i = 0; i < 24; ++i) Frame(1.0f / 60);
  io.AddMouseButtonEvent(0, true);
  EXPECT_EQ(Frame(1.0f / 60), 1);
  EXPECT_LT(io.MouseDoubleClickTime, DoubleClickTime::kPersonTime + 0.05f);
}

TEST_F(DoubleClickFrames, AStalledWindowDoesNotJoinClicksSecondsApart) {
  EXPECT_EQ(SecondPressCount(1.5f), 1);
  EXPECT_EQ(ImGui::GetIO().MouseDoubleClickTime,
            DoubleClickTime::kPersonTime + DoubleClickTime::kMostAdded);
}

}  // namespace
}  // namespace ui
