// A double-click that holds on slow frames.
//
// ImGui takes in at most one press or release of a button per frame and times a double-click
// between the frames that take in the two presses. Two presses that a person makes 120 ms apart
// therefore land at least two frames apart, which on frames slower than 150 ms (a software
// renderer on a busy machine) is past ImGui's 0.3 s, and the second press counts as a new click.
#pragma once

struct ImGuiIO;

namespace ui {

class DoubleClickTime {
 public:
  // Before each ImGui::NewFrame, once the backend has set io.DeltaTime: widens the double-click
  // time by the length of the last two frames (at most kMostAdded), the time that the frames
  // themselves put between two presses.
  void BeforeNewFrame(ImGuiIO& io);

  static constexpr float kPersonTime = 0.30f;  // ImGui's own double-click time
  static constexpr float kMostAdded = 0.6f;

 private:
  float previousDelta_ = 0;
};

}  // namespace ui
