#include "shell/border_hit_test.h"

#include "shell/launcher_state.h"
#include "shell/startup.h"

namespace ui {

WindowZone ZoneAt(int x, int y, int width, int height, bool maximised) {
  if (!maximised) {
    const int b = static_cast<int>(kResizeBorder * State.ui_scale);
    const bool left = x < b;
    const bool right = x >= width - b;
    const bool top = y < b;
    const bool bottom = y >= height - b;
    if (top && left) return WindowZone::TopLeft;
    if (top && right) return WindowZone::TopRight;
    if (bottom && left) return WindowZone::BottomLeft;
    if (bottom && right) return WindowZone::BottomRight;
    if (left) return WindowZone::Left;
    if (right) return WindowZone::Right;
    if (top) return WindowZone::Top;
    if (bottom) return WindowZone::Bottom;
  }
  // The hover state is the last frame's, which on a slow frame is older than the pointer's move:
  // where the header's buttons lie is known by place as well, so that a quick move to one and a
  // press is never taken for a drag of the window.
  const float itemsLeft = static_cast<float>(width) - State.header_items_width;
  const bool onHeader = static_cast<float>(y) < State.header_height && !State.header_hot &&
                        static_cast<float>(x) < itemsLeft;
  return onHeader ? WindowZone::Caption : WindowZone::Client;
}

}  // namespace ui
