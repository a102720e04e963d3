#include "shell/frame_pacer.h"

#include <algorithm>

namespace ui {

double RefreshRateOr60(int reportedHz) { return reportedHz > 0 ? reportedHz : 60.0; }

double FramePacer::WaitAfterFrame(double nowSeconds, double periodSeconds) {
  if (nextStart_ < 0) {
    nextStart_ = nowSeconds + periodSeconds;
  } else if (nowSeconds - nextStart_ >= periodSeconds) {
    // A period or more behind: the next frame starts now and the slots count on from it. Waiting
    // here would hold a loop whose frames take longer than a period below the rate it can draw.
    nextStart_ = nowSeconds;
  } else {
    nextStart_ += periodSeconds;
  }
  return std::max(0.0, nextStart_ - nowSeconds);
}

void RefreshWaitCheck::AfterUnpacedFrame(double nowSeconds, double refreshHz) {
  if (!swapWaits_) return;
  if (windowStart_ < 0) {
    windowStart_ = nowSeconds;
    frames_ = 0;
    return;
  }
  ++frames_;
  const double elapsed = nowSeconds - windowStart_;
  if (elapsed < kWindowSeconds) return;
  if (frames_ > kFastFactor * refreshHz * elapsed) swapWaits_ = false;
  windowStart_ = nowSeconds;
  frames_ = 0;
}

}  // namespace ui
