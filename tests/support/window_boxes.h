// Rectangles outlined in a window picture: the buttons and boxes that window tests find and click.
#pragma once

#include <functional>
#include <vector>

#include "support/launcher_window.h"

namespace test {

struct Box {
  int x0, y0, x1, y1;
  int CentreX() const { return (x0 + x1) / 2; }
  int CentreY() const { return (y0 + y1) / 2; }
};

// Rectangles outlined inside area: a run of at least minWidth accepted pixels on one row, closed
// by a run with the same ends between minHeight and maxHeight rows below. Top to bottom. A faded
// picture behind a border may cross it: a run bridges a few other pixels.
std::vector<Box> OutlinedBoxes(const WindowImage& image, const Box& area,
                               const std::function<bool(WindowImage::Rgb)>& accept, int minWidth,
                               int minHeight = 10, int maxHeight = 60);

}  // namespace test
