// Whether the pad was let go for the game (ReleaseGamepad) and not taken back yet.
#pragma once

namespace ui {

bool PadReleased();
void SetPadReleased(bool released);

}  // namespace ui
