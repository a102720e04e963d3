// What the pointer is over in the launcher's borderless window: a border that resizes it, the
// header bar that drags it (where no widget is under the pointer), or the client area. Each window
// backend answers its system's hit test from this.
#pragma once

namespace ui {

enum class WindowZone {
  Client, Caption, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight
};

// (x, y) in client pixels of a width x height window. A maximised window has no borders.
WindowZone ZoneAt(int x, int y, int width, int height, bool maximised);

}  // namespace ui
