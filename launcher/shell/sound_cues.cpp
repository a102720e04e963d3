#include "shell/sound_cues.h"

#include <algorithm>
#include <cmath>

#include "shell/launcher_state.h"
#include "shell/sound_output.h"

namespace ui {
namespace {

constexpr int kSampleRate = kCueSampleRate;

// The WAV header, one field per row: offsets into the 44-byte canonical header.
namespace wav {
constexpr size_t kRiff = 0;            // "RIFF"
constexpr size_t kRiffSize = 4;        // buffer size - 8
constexpr size_t kWaveFmt = 8;         // "WAVEfmt "
constexpr size_t kFmtSize = 16;        // 16
constexpr size_t kFormat = 20;         // 1, PCM
constexpr size_t kChannels = 22;       // 1
constexpr size_t kRate = 24;           // samples per second
constexpr size_t kByteRate = 28;       // bytes per second
constexpr size_t kBlockAlign = 32;     // bytes per sample frame
constexpr size_t kBits = 34;           // bits per sample
constexpr size_t kData = 36;           // "data"
constexpr size_t kDataSize = 40;       // samples * 2
constexpr size_t kHeaderSize = kCueHeaderSize;
}  // namespace wav

void PutLe16(std::vector<std::uint8_t>& out, size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::vector<std::uint8_t>& out, size_t at, std::uint32_t value) {
  PutLe16(out, at, value & 0xFFFF);
  PutLe16(out, at + 2, value >> 16);
}

void PutText(std::vector<std::uint8_t>& out, size_t at, const char* text) {
  for (size_t i = 0; text[i] != 0; ++i) out[at + i] = static_cast<std::uint8_t>(text[i]);
}

enum class Wave { Sine, Triangle };

// One cue's recipe: a frequency that either sweeps exponentially from startHz to endHz over
// sweepSeconds and then holds, or (stepAt > 0) jumps from startHz to endHz at stepAt seconds.
struct Recipe {
  int samples;
  Wave wave;
  float startHz;
  float endHz;
  float ratio;         // endHz / startHz, as single precision
  float sweepSeconds;
  float stepAt;
  float decayPerSecond;  // the envelope is exp(-decayPerSecond * t)
  float level;
};

Recipe RecipeOf(Cue cue) {
  switch (cue) {
    case Cue::Tick:
      return {1411, Wave::Sine, 1450.0f, 920.0f, 0.63448274f, 0.028f, 0.0f, 6.0f / 0.032f, 0.06f};
    case Cue::Click:
      return {7497, Wave::Triangle, 760.0f, 1140.0f, 1.0f, 0.0f, 0.055f, 6.0f / 0.17f, 0.14f};
    case Cue::Fall:
      return {7497, Wave::Triangle, 520.0f, 210.0f, 0.40384614f, 0.14f, 0.0f, 6.0f / 0.17f, 0.14f};
    case Cue::Chime:
      return {22050, Wave::Sine, 1780.0f, 1720.0f, 0.96629214f, 0.45f, 0.0f, 12.0f, 0.08f};
  }
  return {0, Wave::Sine, 0, 0, 1, 0, 0, 0, 0};
}

float FrequencyAt(const Recipe& recipe, float t) {
  if (recipe.stepAt > 0) return t < recipe.stepAt ? recipe.startHz : recipe.endHz;
  return recipe.startHz * std::pow(recipe.ratio, std::min(t / recipe.sweepSeconds, 1.0f));
}

float WaveAt(Wave wave, double frac) {
  if (wave == Wave::Sine) return std::sin(6.2831854820251465f * static_cast<float>(frac));
  return static_cast<float>(std::fabs(frac - 0.5) * 4.0 - 1.0);
}

CuePlayer g_player = PlayThroughDevice;
std::vector<std::uint8_t> g_cues[4];

void Play(Cue cue) {
  if (!State.sfx_enabled) return;
  auto& buffer = g_cues[static_cast<int>(cue)];
  if (buffer.empty()) buffer = SynthesizeCue(cue);
  g_player(cue, buffer);
}

}  // namespace

std::vector<std::uint8_t> SynthesizeCue(Cue cue) {
  const Recipe recipe = RecipeOf(cue);
  const auto dataSize = static_cast<std::uint32_t>(recipe.samples * 2);
  std::vector<std::uint8_t> out(wav::kHeaderSize + dataSize);
  PutText(out, wav::kRiff, "RIFF");
  PutLe32(out, wav::kRiffSize, static_cast<std::uint32_t>(out.size() - 8));
  PutText(out, wav::kWaveFmt, "WAVEfmt ");
  PutLe32(out, wav::kFmtSize, 16);
  PutLe16(out, wav::kFormat, 1);
  PutLe16(out, wav::kChannels, 1);
  PutLe32(out, wav::kRate, kSampleRate);
  PutLe32(out, wav::kByteRate, kSampleRate * 2);
  PutLe16(out, wav::kBlockAlign, 2);
  PutLe16(out, wav::kBits, 16);
  PutText(out, wav::kData, "data");
  PutLe32(out, wav::kDataSize, dataSize);

  double phase = 0;
  for (int n = 0; n < recipe.samples; ++n) {
    const float t = static_cast<float>(n) / static_cast<float>(kSampleRate);
    phase += static_cast<double>(FrequencyAt(recipe, t)) / kSampleRate;
    const double frac = phase - std::floor(phase);
    // The first 40 samples ramp up so that the cue starts without a click of its own.
    const float fadeIn = std::min(static_cast<float>(n) / 40.0f, 1.0f);
    const float envelope = std::exp(-recipe.decayPerSecond * t);
    const float value = fadeIn * envelope * recipe.level * WaveAt(recipe.wave, frac) * 32767.0f;
    const auto sample = static_cast<std::int16_t>(value);
    PutLe16(out, wav::kHeaderSize + static_cast<size_t>(n) * 2,
            static_cast<std::uint16_t>(sample));
  }
  return out;
}

void BuildSoundCues() {
  for (Cue cue : {Cue::Tick, Cue::Click, Cue::Fall, Cue::Chime}) {
    g_cues[static_cast<int>(cue)] = SynthesizeCue(cue);
  }
}

void SoundTick() { Play(Cue::Tick); }
void SoundClick() { Play(Cue::Click); }
void SoundFall() { Play(Cue::Fall); }
void SoundChime() { Play(Cue::Chime); }

void SetCuePlayer(CuePlayer player) { g_player = player; }

}  // namespace ui
