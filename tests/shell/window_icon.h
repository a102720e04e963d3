// The icon an X window offers the task bar. Apart from the tests, because Xlib's macros (None,
// Bool, Status) collide with GoogleTest's names.
#pragma once

#include <string>
#include <utility>

namespace test {

// The width and height at the start of the window's _NET_WM_ICON, or {0, 0} when it has none.
// display is ":N", window the decimal X window id.
std::pair<long, long> WindowIconSize(const std::string& display, const std::string& window);

}  // namespace test
