// Frame pacing without vertical sync: the waits that hold the loop to one frame per period.
#include <gtest/gtest.h>

#include "shell/frame_pacer.h"

namespace {

constexpr double kPeriod = 1.0 / 60;

TEST(FramePacerTest, FastFramesWaitOutTheirPeriod) {
  ui::FramePacer pacer;
  // Frames that take 2 ms each: one per period, whatever the drawing costs.
  double now = 0;
  int frames = 0;
  while (now < 1.0) {
    now += 0.002;
    now += pacer.WaitAfterFrame(now, kPeriod);
    ++frames;
  }
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
}

TEST(FramePacerTest, ALateFrameStartsAgainFromNowWithoutAHurry) {
  ui::FramePacer pacer;
  EXPECT_NEAR(pacer.WaitAfterFrame(1.0, kPeriod), kPeriod, 1e-9);
  // Half a period late: the next slot still holds, and the wait shrinks to meet it.
  EXPECT_NEAR(pacer.WaitAfterFrame(1.0 + 1.5 * kPeriod, kPeriod), 0.5 * kPeriod, 1e-9);
  // Far behind (a stalled frame): the next frame at once, then one per period from now, with no
  // burst of frames to catch up.
  EXPECT_NEAR(pacer.WaitAfterFrame(2.0, kPeriod), 0.0, 1e-9);
  EXPECT_NEAR(pacer.WaitAfterFrame(2.0 + 0.001, kPeriod), kPeriod - 0.001, 1e-9);
  EXPECT_NEAR(pacer.WaitAfterFrame(2.0 + kPeriod + 0.002, kPeriod), kPeriod - 0.002, 1e-9);
}

TEST(FramePacerTest, FramesSlowerThanAPeriodAreNeverHeldBack) {
  // A software renderer that needs 25 ms a frame draws 40 frames a second, not fewer.
  for (const double frameCost : {0.025, 0.017, 0.040}) {
    ui::FramePacer pacer;
    double now = 0;
    int frames = 0;
    while (now < 1.0) {
      now += frameCost;
      now += pacer.WaitAfterFrame(now, kPeriod);
      ++frames;
    }
    EXPECT_GE(frames, static_cast<int>(1.0 / frameCost) - 1) << frameCost;
  }
}

TEST(FramePacerTest, AnUnknownRefreshRateIs60) {
  EXPECT_EQ(ui::RefreshRateOr60(0), 60.0);
  EXPECT_EQ(ui::RefreshRateOr60(-1), 60.0);
  EXPECT_EQ(ui::RefreshRateOr60(144), 144.0);
}

}  // namespace

// A swap that says it waits for a 60 Hz display: frames that come at the display's rate (or
// slower, or in a burst shorter than the check's window) keep it trusted; frames far above it,
// as from a swap that ignores the request, take the trust away for good.
TEST(RefreshWaitCheckTest, OnlyFramesWellAboveTheDisplaysRateShowASwapThatDoesNotWait) {
  struct Case {
    const char* name;
    double framesPerSecond;
    double seconds;
    bool swapWaits;
  };
  const Case cases[] = {
      {"at the display's rate", 60, 3, true},
      {"slower than the display", 20, 3, true},
      {"a little above, as a display reported a little slow", 80, 3, true},
      {"far above, for a moment too short to judge", 400, 0.4, true},
      {"far above", 400, 1, false},
      {"just above the threshold", 95, 2, false},
  };
  for (const Case& c : cases) {
    ui::RefreshWaitCheck check;
    for (double now = 0; now < c.seconds; now += 1.0 / c.framesPerSecond) {
      check.AfterUnpacedFrame(now, 60);
    }
    EXPECT_EQ(check.SwapWaits(), c.swapWaits) << c.name;
  }
}

TEST(RefreshWaitCheckTest, PacedFramesInBetweenStartTheCountAnew) {
  ui::RefreshWaitCheck check;
  double now = 0;
  // Fast frames in bursts of 0.3 s, each after a wait of the loop's own: never half a second of
  // them in a row.
  for (int burst = 0; burst < 10; ++burst) {
    for (int frame = 0; frame < 120; ++frame, now += 0.0025) check.AfterUnpacedFrame(now, 60);
    check.Interrupt();
    now += 0.1;
  }
  EXPECT_TRUE(check.SwapWaits());
}
