#include "shell/win32_d3d11/caption_drag.h"

#include <cstdlib>

namespace ui {
namespace {

bool LeftButtonHeld() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// Where the pointer was at the message being handled, on the screen.
POINT MessagePoint() {
  const DWORD position = GetMessagePos();
  return POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

}  // namespace

void CaptionDrag::Press(HWND window) {
  End();
  SetForegroundWindow(window);
  if (!LeftButtonHeld() || !GetWindowRect(window, &windowAtPress_)) return;
  window_ = window;
  pressedAt_ = MessagePoint();
  pending_ = true;
  SetCapture(window);
}

void CaptionDrag::End() {
  if (!pending_) return;
  // Cleared first: giving the pointer back sends WM_CAPTURECHANGED, which ends the press again.
  pending_ = false;
  if (GetCapture() == window_) ReleaseCapture();
}

void CaptionDrag::Follow(HWND window) {
  if (!pending_ || window != window_) return;
  if (!LeftButtonHeld()) {
    End();
    return;
  }
  const POINT now = MessagePoint();
  const int dx = now.x - pressedAt_.x;
  const int dy = now.y - pressedAt_.y;
  if (std::abs(dx) < GetSystemMetrics(SM_CXDRAG) && std::abs(dy) < GetSystemMetrics(SM_CYDRAG))
    return;
  End();
  // The system's move keeps the window where it is against the pointer from the moment it
  // starts, so the window is first put where the press's point is under the pointer (a
  // maximised window is the system's to restore or keep).
  if (!IsZoomed(window))
    SetWindowPos(window, nullptr, windowAtPress_.left + dx, windowAtPress_.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  DefWindowProcW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(now.x, now.y));
}

}  // namespace ui
