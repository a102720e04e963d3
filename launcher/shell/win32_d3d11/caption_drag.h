// The header's press, which becomes the system's move of the window only once the pointer moves
// with the button held, as a caption's press does on Windows itself. Under Wine the move is the
// window manager's, which takes the pointer when its request arrives: for a press let go before
// then (a click read on a slow frame, or a manager slow to answer) it follows the pointer until
// the next press and takes that one, a double-click's second, for itself. A click that starts no
// move cannot lose it.
#pragma once

#include <windows.h>

namespace ui {

class CaptionDrag {
 public:
  // A press on the caption, handled instead of the system's default; it still activates the
  // window. A press still held takes the pointer until its release, which then reaches the window
  // wherever it comes; one read after its release is a click and waits for nothing.
  void Press(HWND window);
  // The pointer moved (over the caption or the client area): past the system's drag distance with
  // the button still held, the window first follows the pointer to where it is, then the system's
  // move takes it from there.
  void Follow(HWND window);
  // A button went up or down, or the pointer was taken elsewhere: the press is over.
  void End();

 private:
  HWND window_ = nullptr;
  bool pending_ = false;
  POINT pressedAt_{};  // on the screen
  RECT windowAtPress_{};
};

}  // namespace ui
