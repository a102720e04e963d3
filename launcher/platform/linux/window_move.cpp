#include "platform/window_move.h"

#include <cstdlib>

#include "platform/linux/xlib.h"

namespace platform {
namespace {

// The extended window manager hints' request to stop a move or resize in progress.
constexpr long kMoveResizeCancel = 11;
constexpr long kSourceApplication = 1;

}  // namespace

void EndWindowMove(NativeWindow window) {
  const char* display = std::getenv("DISPLAY");
  if (window.token == 0 || display == nullptr || *display == '\0') return;
  const XlibFunctions* x = LoadXlib();
  if (x == nullptr) return;
  Display* connection = x->open_display(nullptr);
  if (connection == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window.token);
  event.xclient.message_type = x->intern_atom(connection, "_NET_WM_MOVERESIZE", False);
  event.xclient.format = 32;
  event.xclient.data.l[2] = kMoveResizeCancel;
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = kSourceApplication;
  x->send_event(connection, DefaultRootWindow(connection), False,
                SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Closing the connection sends the request before anything the caller asks next.
  x->close_display(connection);
}

}  // namespace platform
