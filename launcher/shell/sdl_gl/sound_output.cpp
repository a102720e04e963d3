// The cues through SDL's audio device.
#include <SDL.h>

#include "shell/sound_output.h"

namespace ui {
// The audio device, opened on the first cue. A new cue clears what is still queued, so two quick
// clicks restart the click instead of mixing.
void PlayThroughDevice(Cue, const std::vector<std::uint8_t>& buffer) {
  static SDL_AudioDeviceID device = 0;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec wanted{};
      wanted.freq = kCueSampleRate;
      wanted.format = AUDIO_S16LSB;
      wanted.channels = 1;
      wanted.samples = 1024;
      device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
  }
  if (device == 0 || buffer.size() <= kCueHeaderSize) return;
  SDL_ClearQueuedAudio(device);
  SDL_QueueAudio(device, buffer.data() + kCueHeaderSize,
                 static_cast<Uint32>(buffer.size() - kCueHeaderSize));
  SDL_PauseAudioDevice(device, 0);
}

}  // namespace ui
