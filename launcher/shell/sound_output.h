// Where a cue's sound goes by default: the audio output of each window backend.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/sound_cues.h"

namespace ui {

// Plays a complete WAV image (SynthesizeCue's) at once, cutting off a cue still sounding. The
// buffer lives until the process ends.
void PlayThroughDevice(Cue cue, const std::vector<std::uint8_t>& wav);

}  // namespace ui
