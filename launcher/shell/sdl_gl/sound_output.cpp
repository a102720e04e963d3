// The cues through SDL's audio device.
#include <SDL3/SDL.h>

#include "shell/sound_output.h"

namespace ui {
// The audio stream on the default device, opened on the first cue. A new cue clears what is still
// queued, so two quick clicks restart the click instead of mixing.
void PlayThroughDevice(Cue, const std::vector<std::uint8_t>& buffer) {
  static SDL_AudioStream* stream = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO)) {
      const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 1, kCueSampleRate};
      stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    }
  }
  if (stream == nullptr || buffer.size() <= kCueHeaderSize) return;
  SDL_ClearAudioStream(stream);
  SDL_PutAudioStreamData(stream, buffer.data() + kCueHeaderSize,
                         static_cast<int>(buffer.size() - kCueHeaderSize));
  SDL_ResumeAudioStreamDevice(stream);
}

}  // namespace ui
