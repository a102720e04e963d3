// The game controller, fed into ImGui's gamepad keys for its navigation: the mapping from a plain
// pad state, and the reading of the first connected pad through SDL3's gamepads (sdl3_gamepad.cpp),
// the same for both windows.
#pragma once

#include <array>

#include "shell/key_repeat.h"

namespace ui {

// A pad's state in one shape for every backend: buttons by the Xbox layout's names (A the bottom
// face button, B the right, X the left, Y the top); sticks from -32768 to 32767 with right and
// down positive; triggers from 0 to 32767.
enum PadButton {
  kPadA, kPadB, kPadX, kPadY, kPadBack, kPadStart, kPadLeftStick, kPadRightStick,
  kPadLeftShoulder, kPadRightShoulder, kPadDpadUp, kPadDpadDown, kPadDpadLeft, kPadDpadRight,
  kPadButtonCount
};
enum PadAxis { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger,
               kPadAxisCount };
struct PadState {
  std::array<bool, kPadButtonCount> buttons{};
  std::array<int, kPadAxisCount> axes{};
};

// Queues every gamepad key's state as ImGui input events: all of them released when pad is null.
void SendPadKeys(const PadState* pad);

// The pad's direction keys (the d-pad and the left stick), which move the focus, repeated on the
// clock while held (ImGui's own repeat is off, see shell/key_repeat.h).
class PadDirectionRepeats {
 public:
  // After SendPadKeys, with the same pad (null: none) and the time now in seconds.
  void Send(const PadState* pad, double now);

 private:
  std::array<HeldKeyRepeat, 8> keys_{};  // the d-pad's four, then the left stick's four
};

class Gamepad {
 public:
  // Whether SDL's event queue has a reader: a window on SDL's own event pump reads it; one that
  // pumps its own messages leaves it to fill with the pads' events, so the reader empties it.
  enum class SdlEvents { ReadByWindow, Flush };

  // Once the GUI context exists: starts SDL's gamepad subsystem unless something else already
  // did (it is then theirs to stop), with the pads' events taken in the background too (the
  // focus rule is the launcher's own). False when it cannot start, which leaves the launcher
  // without gamepad input and nothing else.
  bool Start(SdlEvents events);
  // Once per frame after the platform backend's frame start: follows connection (closes a pad that
  // went away, opens the first one found) and queues every gamepad key's state as ImGui input
  // events; all of them read as released while the launcher does not have the focus or no pad is
  // open. Does nothing while the subsystem is down or the pad is let go for the game.
  void Update(bool focused);
  // Lets go of the pad, and stops the subsystem when the launcher started it, so that the game
  // finds both free; Reclaim takes them back when the game did not start.
  void Release();
  void Reclaim();
  // At exit: the pad closed, and SDL quit when the launcher started it.
  void Shutdown();
  void Close();

 private:
  bool StartSubsystem();

  struct Device;  // the open pad, as the backend holds it
  Device* device_ = nullptr;
  bool flushEvents_ = false;
  bool subsystemOurs_ = false;  // the gamepad subsystem, started by Start
  bool sdlOurs_ = false;        // SDL as a whole, which nothing had started before Start
  bool released_ = false;
  PadDirectionRepeats repeats_;
};

// A stick axis value (-32768..32767) as the strength of a push towards its negative or positive
// side, with a dead zone of 8,000: 0 inside it, rising to 1 at the end of travel.
float StickPush(int value, bool negativeSide);

}  // namespace ui
