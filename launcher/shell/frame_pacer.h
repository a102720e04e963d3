// Frame pacing for a display whose vertical sync cannot be turned on: without it the frame loop
// would draw as fast as the processor allows, for frames nobody can see.
#pragma once

namespace ui {

// The display's refresh rate in frames per second, or 60 when the display does not say.
double RefreshRateOr60(int reportedHz);

class FramePacer {
 public:
  // The wait after a frame presented at nowSeconds so that the next one starts one period after
  // this one's slot. A loop that fell a period or more behind goes on at once and counts its slots
  // from now: frames slower than a period are never held back, and a stalled frame is not
  // followed by a hurry of frames to catch up the ones never shown.
  double WaitAfterFrame(double nowSeconds, double periodSeconds);

 private:
  double nextStart_ = -1;
};

}  // namespace ui
