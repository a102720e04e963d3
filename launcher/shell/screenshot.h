// The launcher's screenshot: a top-down 32-bit BMP of the rendered frame.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// A BMP image of width x height pixels from RGBA rows given top row first. The file carries the
// rows top-down (negative height) as blue, green, red and an opaque 255.
std::string EncodeBmp(int width, int height, const std::uint8_t* rgbaTopDown);

}  // namespace ui
