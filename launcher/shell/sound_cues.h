// The four sound cues: short tones synthesised at start-up as complete WAV images in memory and
// played through the audio device. Each Sound* call is a no-op while sfx_enabled is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {

enum class Cue { Tick, Click, Fall, Chime };

// The cues' format: mono 16-bit samples at this rate, after a header of this size.
inline constexpr int kCueSampleRate = 44100;
inline constexpr std::size_t kCueHeaderSize = 44;

// A canonical 44-byte WAV header (PCM, mono, 44,100 Hz, 16-bit) followed by the cue's samples.
std::vector<std::uint8_t> SynthesizeCue(Cue cue);

// Builds the four buffers once; they live until the process ends.
void BuildSoundCues();

void SoundTick();   // the pointer moved to another command slot
void SoundClick();  // an action
void SoundFall();   // failure, exit
void SoundChime();  // completion, an update available

// Where a played cue goes. The default hands it to the audio device; a test swaps in a recorder.
using CuePlayer = void (*)(Cue cue, const std::vector<std::uint8_t>& wav);
void SetCuePlayer(CuePlayer player);

}  // namespace ui
