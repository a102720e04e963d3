// The game controller, fed into ImGui's gamepad keys for its navigation: the mapping from a plain
// pad state, shared, and the reading of the first connected pad, one for each window backend
// (SDL's game controllers, XInput).
#pragma once

#include <array>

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

class Gamepad {
 public:
  // Once per frame after the platform backend's frame start: follows connection (closes a pad that
  // went away, opens the first one found) and queues every gamepad key's state as ImGui input
  // events; all of them read as released while the launcher does not have the focus or no pad is
  // open.
  void Update(bool focused);
  void Close();

 private:
  struct Device;  // the open pad, as the backend holds it
  Device* device_ = nullptr;
};

// A stick axis value (-32768..32767) as the strength of a push towards its negative or positive
// side, with a dead zone of 8,000: 0 inside it, rising to 1 at the end of travel.
float StickPush(int value, bool negativeSide);

}  // namespace ui
