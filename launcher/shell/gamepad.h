// The first connected game controller, fed into ImGui's gamepad navigation.
#pragma once

typedef struct _SDL_GameController SDL_GameController;

namespace ui {

class Gamepad {
 public:
  // Once per frame after the platform backend's frame start: follows connection (closes a
  // pad that went away, opens the first one found) and writes the navigation inputs; all of them
  // read as released while the launcher does not have the focus.
  void Update(bool focused);
  // The right face button went down this frame (no repeat).
  bool FaceRightPressed() const { return faceRightPressed_; }
  void Close();

 private:
  SDL_GameController* pad_ = nullptr;
  bool faceRightHeld_ = false;
  bool faceRightPressed_ = false;
};

// A stick axis value (-32768..32767) as the strength of a push towards its negative or positive
// side, with a dead zone of 8,000: 0 inside it, rising to 1 at the end of travel.
float StickPush(int value, bool negativeSide);

}  // namespace ui
