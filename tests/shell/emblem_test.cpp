// Shrinking the icon for the header emblem.
#include <gtest/gtest.h>

#include "shell/emblem.h"

namespace ui {
namespace {

// Colour follows the parity of x + y, so every aligned 2 x 2 block of an even-sized image holds
// two white and two black pixels.
Image Checker(int size) {
  Image image;
  image.width = image.height = size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint8_t v = ((x + y) % 2 == 0) ? 255 : 0;
      image.rgba.insert(image.rgba.end(), {v, v, v, 255});
    }
  }
  return image;
}

TEST(ShrinkTowards, HalvesWhileTheResultStaysAtLeastTheSize) {
  struct Case { int from; int minSize; int to; };
  // From 256 with a minimum of 35 the halving goes 128, 64 and stops, since 32 would be too small.
  // An image already below the minimum (256 against 300) keeps its size.
  const Case cases[] = {{256, 35, 64}, {256, 64, 64}, {256, 65, 128}, {256, 300, 256}, {8, 1, 1}};
  for (const auto& c : cases) {
    const Image out = ShrinkTowards(Checker(c.from), c.minSize);
    EXPECT_EQ(out.width, c.to) << c.from << " to at least " << c.minSize;
    EXPECT_EQ(out.height, c.to);
    EXPECT_EQ(out.rgba.size(), static_cast<size_t>(c.to * c.to * 4));
  }
}

TEST(ShrinkTowards, AveragesEachBlockOfFour) {
  // A checkerboard averages to mid grey everywhere; alpha stays opaque.
  const Image out = ShrinkTowards(Checker(4), 2);
  ASSERT_EQ(out.width, 2);
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    // Two 255s and two 0s average 127.5, so 128 also pins the rounding: truncation would give 127.
    EXPECT_EQ(out.rgba[i], 128);
    EXPECT_EQ(out.rgba[i + 3], 255);
  }
}

}  // namespace
}  // namespace ui
