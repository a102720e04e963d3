/*
 * Sets ImGui's double-click time from recent frame lengths: two 0.2 s frames give 0.3 + 0.4 = 0.7
 * s.
 */
#include "shell/double_click.h"

#include <imgui.h>

#include <algorithm>

namespace ui {

void DoubleClickTime::BeforeNewFrame(ImGuiIO& io) {
  const float added = std::min(previousDelta_ + io.DeltaTime, kMostAdded);
  io.MouseDoubleClickTime = kPersonTime + added;
  previousDelta_ = io.DeltaTime;
}

}  // namespace ui
