#include "shell/frame_pacer.h"

#include <algorithm>

namespace ui {

double RefreshRateOr60(int reportedHz) { return reportedHz > 0 ? reportedHz : 60.0; }

double FramePacer::WaitAfterFrame(double nowSeconds, double periodSeconds) {
  if (nextStart_ < 0 || nowSeconds - nextStart_ >= periodSeconds) {
    nextStart_ = nowSeconds + periodSeconds;
  } else {
    nextStart_ += periodSeconds;
  }
  return std::max(0.0, nextStart_ - nowSeconds);
}

}  // namespace ui
