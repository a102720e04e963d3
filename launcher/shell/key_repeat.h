// Key repeat on the clock.
//
// ImGui repeats a held key by the frames' time: it counts a key as held from the frame that takes
// in its press to the frame that takes in its release, and takes in one change of a key a frame.
// On slow frames the release comes in late, and a tap of a quarter second stepped the focus four
// times. The launcher turns ImGui's own repeat off and repeats on the clock instead: the keyboard
// at the system's own repeat (the repeated key-downs of a held key, timed by the system and set by
// the player), the gamepad, which has no such thing, by HeldKeyRepeat.
#pragma once

#include <vector>

struct ImGuiIO;

namespace ui {

// Once per ImGui context: no key repeats by the frames' time.
void TurnOffFrameKeyRepeat(ImGuiIO& io);

// Whether ImGui still holds a change of the key (ImGuiKey_None: of any key) that it has not taken
// in. A repeat is let through only when none waits: ImGui takes in one change of a key a frame,
// and a repeat is two (a release and a press), so on slow frames a repeat each frame would pile
// up and go on stepping after the key was let go.
bool KeyChangeWaiting(int imguiKey);

// The system's repeated key-downs that one pump of the window's events takes in, at most one a key:
// behind a slow frame they pile up, and each would step once more after the key was let go.
class SystemKeyRepeats {
 public:
  void NewPump() { taken_.clear(); }
  // Whether a repeated key-down of key (the backend's own key code) becomes a press of its own:
  // the first of this pump, with no key change still waiting in ImGui.
  bool TakeFirst(int key);

 private:
  std::vector<int> taken_;
};

// The repeats of one held key, timed on the clock: the first kDelay after the press, then one
// every kInterval, and never more than one a call however long the frame took.
class HeldKeyRepeat {
 public:
  static constexpr double kDelay = 0.5;
  static constexpr double kInterval = 0.1;

  // Each frame: whether the key is down and the time now in seconds; true when a repeat is due.
  bool Due(bool down, double now);

 private:
  bool down_ = false;
  double next_ = 0;  // when the next repeat is due
};

}  // namespace ui
