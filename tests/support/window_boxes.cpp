/*
 * Finds outlines in two passes: it collects long horizontal runs of accepted pixels row by row,
 * then pairs each with the nearest fitting run below. The vertical sides are not looked at.
 */
#include "support/window_boxes.h"

#include <cstdlib>

namespace test {

std::vector<Box> OutlinedBoxes(const WindowImage& image, const Box& area,
                               const std::function<bool(WindowImage::Rgb)>& accept, int minWidth,
                               int minHeight, int maxHeight) {
  constexpr int kMaxGap = 6;
  struct Run {
    int x0, x1, y;
  };
  std::vector<Run> runs;
  for (int y = area.y0; y < area.y1; ++y) {
    int start = -1;
    int end = -1;  // one past the last accepted pixel of the run
    // Goes one step past the area to close a run that reaches its edge. The area itself must lie
    // inside the image, as At checks no bounds.
    for (int x = area.x0; x <= area.x1; ++x) {
      const bool on = x < area.x1 && accept(image.At(x, y));
      if (on) {
        if (start < 0) start = x;
        // Six other pixels in a row are bridged; the seventh ends the run.
        end = x + 1;
      } else if (start >= 0 && (x - end >= kMaxGap || x == area.x1)) {
        if (end - start >= minWidth) runs.push_back({start, end, y});
        start = -1;
      }
    }
  }
  std::vector<Box> boxes;
  std::vector<bool> used(runs.size(), false);
  for (size_t i = 0; i < runs.size(); ++i) {
    if (used[i]) continue;
    for (size_t j = i + 1; j < runs.size(); ++j) {
      const int height = runs[j].y - runs[i].y;
      // Runs are in row order, so the later ones are farther still.
      if (height > maxHeight) break;
      if (used[j] || height < minHeight || std::abs(runs[j].x0 - runs[i].x0) > 1 ||
          std::abs(runs[j].x1 - runs[i].x1) > 1)
        continue;
      boxes.push_back({runs[i].x0, runs[i].y, runs[i].x1, runs[j].y});
      // A bottom edge cannot open another box.
      used[j] = true;
      break;
    }
  }
  return boxes;
}

}  // namespace test
