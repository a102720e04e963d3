// The synthesised cues: their WAV headers and the bounds of their samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {
namespace {

// Only the top byte is cast before its shift: a byte of 128 or more shifted by 24 would not fit a
// signed int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint32_t Le16(const std::vector<std::uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
// Samples are two bytes each after a 44-byte header, so sample n starts at 44 + 2n. The cast
// brings the sign back: 0xFFFF reads as -1.
std::int16_t Sample(const std::vector<std::uint8_t>& b, size_t n) {
  return static_cast<std::int16_t>(Le16(b, 44 + n * 2));
}
std::string Text(const std::vector<std::uint8_t>& b, size_t at, size_t size) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + size));
}

// The byte count is the header plus two bytes a sample: the tick's 1411 samples give 44 + 2822 =
// 2866. The three numbers of a row must be changed together when a cue's length or level changes.
struct CueCase {
  Cue cue;
  size_t samples;
  size_t bytes;
  int bound;  // level * 32767
};
const CueCase kCues[] = {
    {Cue::Tick, 1411, 2866, 1966},
    {Cue::Click, 7497, 15038, 4587},
    {Cue::Fall, 7497, 15038, 4587},
    {Cue::Chime, 22050, 44144, 2621},
};

TEST(SoundCues, HeadersDescribeMono16BitPcm) {
  for (const auto& c : kCues) {
    const auto wav = SynthesizeCue(c.cue);
    ASSERT_EQ(wav.size(), c.bytes);
    EXPECT_EQ(Text(wav, 0, 4), "RIFF");
    // RIFF's size field leaves out the first eight bytes, the tag and the field itself: 2866 - 8 =
    // 2858 for the tick.
    EXPECT_EQ(Le32(wav, 4), c.bytes - 8);
    EXPECT_EQ(Text(wav, 8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 16), 16u);
    EXPECT_EQ(Le16(wav, 20), 1u);
    EXPECT_EQ(Le16(wav, 22), 1u);
    EXPECT_EQ(Le32(wav, 24), 44100u);
    EXPECT_EQ(Le32(wav, 28), 88200u);
    EXPECT_EQ(Le16(wav, 32), 2u);
    EXPECT_EQ(Le16(wav, 34), 16u);
    EXPECT_EQ(Text(wav, 36, 4), "data");
    EXPECT_EQ(Le32(wav, 40), c.samples * 2);
  }
}

TEST(SoundCues, SamplesStartSilentAndStayWithinTheirLevel) {
  for (const auto& c : kCues) {
    const auto wav = SynthesizeCue(c.cue);
    EXPECT_EQ(Sample(wav, 0), 0);
    int peak = 0;
    for (size_t n = 0; n < c.samples; ++n) peak = std::max(peak, std::abs(Sample(wav, n)));
    EXPECT_LE(peak, c.bound);
    // Audible: the peak comes close to the level right after the fade-in.
    EXPECT_GT(peak, c.bound * 7 / 10);
  }
}

// Counts sign changes over a window, which tracks the frequency of the tone there.
int Crossings(const std::vector<std::uint8_t>& wav, size_t from, size_t to) {
  int count = 0;
  for (size_t n = from + 1; n < to; ++n) {
    // Zero counts as positive, so a wave that rises through an exact zero is counted once, not
    // twice.
    if ((Sample(wav, n - 1) < 0) != (Sample(wav, n) < 0)) ++count;
  }
  return count;
}

TEST(SoundCues, PitchFollowsTheCuesShape) {
  // Click steps up from 760 Hz to 1,140 Hz at 55 ms; fall sweeps down from 520 Hz to 210 Hz.
  const auto click = SynthesizeCue(Cue::Click);
  // Both windows keep 5 ms clear of the step at 55 ms, so each one holds a single pitch.
  const int early = Crossings(click, 441, 2205);   // 10-50 ms
  const int late = Crossings(click, 2646, 4410);   // 60-100 ms
  // A tone changes sign twice a cycle: 2 * 760 * 0.04 is about 61 and 2 * 1140 * 0.04 about 91.
  // The margin of 3 covers part cycles at the window's ends.
  EXPECT_NEAR(early, 2 * 760 * 0.04, 3);
  EXPECT_NEAR(late, 2 * 1140 * 0.04, 3);
  const auto fall = SynthesizeCue(Cue::Fall);
  // The first window is 40 ms and the last 30 ms, so a steady tone would give a ratio of only 4 to
  // 3. More than double needs a real drop in pitch.
  EXPECT_GT(Crossings(fall, 0, 1764), Crossings(fall, 6174, 7497) * 2);
}

std::vector<Cue> g_played;
void Record(Cue cue, const std::vector<std::uint8_t>& wav) {
  g_played.push_back(cue);
  EXPECT_EQ(wav, SynthesizeCue(cue));
}

TEST(SoundCues, PlayOnlyWithSoundOn) {
  SetCuePlayer(Record);
  BuildSoundCues();
  State.sfx_enabled = true;
  g_played.clear();
  SoundTick();
  SoundClick();
  SoundFall();
  SoundChime();
  EXPECT_EQ(g_played, (std::vector<Cue>{Cue::Tick, Cue::Click, Cue::Fall, Cue::Chime}));
  State.sfx_enabled = false;
  SoundClick();
  EXPECT_EQ(g_played.size(), 4u);
  // State outlives the test, so the sound is switched back on for whatever runs next.
  State.sfx_enabled = true;
}

}  // namespace
}  // namespace ui
