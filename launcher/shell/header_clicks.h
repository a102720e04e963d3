// The header bar's double-click, which maximises or restores the window. The header drags the
// window through the system, which takes its presses before ImGui sees them, so the presses the
// drag took are paired here.
#pragma once

#include <cstdint>

namespace ui {

class HeaderDoubleClick {
 public:
  // Two presses at most maxDistance pixels apart on each axis pair up.
  explicit HeaderDoubleClick(int maxDistance) : maxDistance_(maxDistance) {}

  // A press on the header's drag area at timeMs, at (x, y) on the screen; true when it completes
  // a double-click (the first press at most intervalMs before), after which the next press starts
  // a new pair.
  bool Press(std::uint32_t timeMs, int x, int y, std::uint32_t intervalMs);
  // A press anywhere else: the next header press starts a new pair.
  void Reset() { pending_ = false; }

 private:
  int maxDistance_;
  bool pending_ = false;
  std::uint32_t firstTime_ = 0;
  int firstX_ = 0;
  int firstY_ = 0;
};

}  // namespace ui
