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
