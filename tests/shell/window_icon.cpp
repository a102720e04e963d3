/*
 * Opens a connection of its own, asks for the first two items of the window's icon property and
 * closes again, giving {0, 0} when the display does not open or the reply has another shape.
 */
#include "window_icon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace test {

std::pair<long, long> WindowIconSize(const std::string& display, const std::string& window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return {0, 0};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::pair<long, long> size{0, 0};
  const Atom icon = XInternAtom(connection, "_NET_WM_ICON", False);
  if (XGetWindowProperty(connection, std::stoul(window), icon, 0, 2, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 2) {
    // Xlib hands 32-bit items as longs.
    const auto* items = reinterpret_cast<const long*>(data);
    size = {items[0], items[1]};
  }
  // Xlib may allocate this even for a reply the checks above turn down.
  if (data != nullptr) XFree(data);
  XCloseDisplay(connection);
  return size;
}

}  // namespace test
