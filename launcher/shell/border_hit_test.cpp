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
  const bool onHeader = static_cast<float>(y) < State.header_height && !State.header_hot;
  return onHeader ? WindowZone::Caption : WindowZone::Client;
}

}  // namespace ui
