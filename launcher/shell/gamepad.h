// The first connected game controller, fed into ImGui's gamepad keys for its navigation.
#pragma once

typedef struct _SDL_GameController SDL_GameController;

namespace ui {

class Gamepad {
 public:
  // Once per frame after the platform backend's frame start: follows connection (closes a pad that
  // went away, opens the first one found) and queues every gamepad key's state as ImGui input
  // events; all of them read as released while the launcher does not have the focus or no pad is
  // open.
  void Update(bool focused);
  void Close();

 private:
  SDL_GameController* pad_ = nullptr;
};

// A stick axis value (-32768..32767) as the strength of a push towards its negative or positive
// side, with a dead zone of 8,000: 0 inside it, rising to 1 at the end of travel.
float StickPush(int value, bool negativeSide);

}  // namespace ui
