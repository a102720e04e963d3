/*
 * Keeps one unpaired press; a press that fails to pair with it takes its place as the first.
 */
#include "shell/header_clicks.h"

#include <cstdlib>

namespace ui {

bool HeaderDoubleClick::Press(std::uint32_t timeMs, int x, int y, std::uint32_t intervalMs) {
  // Unsigned subtraction keeps the gap right when timeMs wraps.
  const bool pairs = pending_ && timeMs - firstTime_ <= intervalMs &&
                     std::abs(x - firstX_) <= maxDistance_ && std::abs(y - firstY_) <= maxDistance_;
  if (pairs) {
    pending_ = false;
    return true;
  }
  pending_ = true;
  firstTime_ = timeMs;
  firstX_ = x;
  firstY_ = y;
  return false;
}

}  // namespace ui
