// The program's icon: decoded for the window's icon, and as a GPU texture for the header's emblem.
#pragma once

#include <cstdint>
#include <vector>

namespace ui {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top-down
};

// Halves the image with a 2x2 box filter while it stays at least minSize wide, so that drawing
// it small samples every source pixel instead of skipping most of them.
Image ShrinkTowards(Image image, int minSize);

// The program's icon decoded, halved towards minSize; empty (width 0) when it cannot be read.
Image LoadIconImage(int minSize);

// The icon uploaded for drawing at about size pixels; null when it cannot be read or uploaded.
// Needs the current OpenGL context.
void* CreateEmblemTexture(float size);
void DestroyEmblemTexture(void* texture);

}  // namespace ui
