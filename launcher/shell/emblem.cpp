/*
 * Shrinks an RGBA image by repeated halving, each pass averaging blocks of 2x2 pixels into a new
 * image that replaces the last.
 */
#include "shell/emblem.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace ui {

Image ShrinkTowards(Image image, int minSize) {
  // With minSize 40, 256x256 goes to 128, then 64, and stops because 32 is too small. The shorter
  // side decides.
  while (image.width / 2 >= minSize && image.height / 2 >= minSize) {
    Image half;
    // An odd side loses its last column or row: width 5 gives 2.
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.rgba.resize(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 4);
    for (int y = 0; y < half.height; ++y) {
      for (int x = 0; x < half.width; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              const size_t at = (static_cast<size_t>(y * 2 + dy) * static_cast<size_t>(image.width) +
                                 static_cast<size_t>(x * 2 + dx)) * 4 + static_cast<size_t>(c);
              sum += image.rgba[at];
            }
          }
          // The added 2 rounds to nearest: a sum of 7 gives 2, not 1.
          half.rgba[(static_cast<size_t>(y) * static_cast<size_t>(half.width) +
                     static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
              static_cast<std::uint8_t>((sum + 2) / 4);
        }
      }
    }
    image = std::move(half);
  }
  return image;
}

}  // namespace ui
