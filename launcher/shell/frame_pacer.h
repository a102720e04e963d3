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

// Whether a swap chain that was asked to wait for the display's refresh really does. Some do not
// (a virtual display, Wine's Direct3D on one, drivers that take the request and ignore it), and a
// loop that trusts them draws as fast as the processor allows. Frames that come well above the
// display's rate for half a second show it; the swap is then taken not to wait, for good.
class RefreshWaitCheck {
 public:
  // After each frame presented without a wait of the loop's own, at nowSeconds.
  void AfterUnpacedFrame(double nowSeconds, double refreshHz);
  // A gap in the frames (a wait of the loop's own, a minimised window) starts the count anew.
  void Interrupt() { windowStart_ = -1; }
  bool SwapWaits() const { return swapWaits_; }

  static constexpr double kWindowSeconds = 0.5;
  // Frames above this many times the display's rate cannot have waited for it.
  static constexpr double kFastFactor = 1.5;

 private:
  bool swapWaits_ = true;
  double windowStart_ = -1;
  int frames_ = 0;
};

}  // namespace ui
