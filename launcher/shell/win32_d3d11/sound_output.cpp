#include <windows.h>
#include <mmsystem.h>

#include "shell/sound_output.h"

namespace ui {

// From memory and asynchronously: a new cue stops the one still playing, as on the other backend.
void PlayThroughDevice(Cue, const std::vector<std::uint8_t>& wav) {
  if (wav.empty()) return;
  PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace ui
