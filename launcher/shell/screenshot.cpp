#include "shell/screenshot.h"

namespace ui {
namespace {

// The two BMP headers, one field per row: offsets from the start of the file.
namespace bmp {
constexpr size_t kMagic = 0;           // "BM"
constexpr size_t kFileSize = 2;
constexpr size_t kPixelOffset = 10;
constexpr size_t kInfoSize = 14;       // 40, the BITMAPINFOHEADER
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;         // negative: rows top-down
constexpr size_t kPlanes = 26;         // 1
constexpr size_t kBitsPerPixel = 28;   // 32
constexpr size_t kHeaderSize = 54;     // everything else stays 0: no compression, no palette
}  // namespace bmp

void PutLe(std::string& out, size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string EncodeBmp(int width, int height, const std::uint8_t* rgbaTopDown) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::string out(bmp::kHeaderSize + pixels * 4, '\0');
  out[bmp::kMagic] = 'B';
  out[bmp::kMagic + 1] = 'M';
  PutLe(out, bmp::kFileSize, static_cast<std::uint32_t>(out.size()), 4);
  PutLe(out, bmp::kPixelOffset, bmp::kHeaderSize, 4);
  PutLe(out, bmp::kInfoSize, 40, 4);
  PutLe(out, bmp::kWidth, static_cast<std::uint32_t>(width), 4);
  PutLe(out, bmp::kHeight, static_cast<std::uint32_t>(-height), 4);
  PutLe(out, bmp::kPlanes, 1, 2);
  PutLe(out, bmp::kBitsPerPixel, 32, 2);
  for (size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* rgba = rgbaTopDown + i * 4;
    char* bgra = &out[bmp::kHeaderSize + i * 4];
    bgra[0] = static_cast<char>(rgba[2]);
    bgra[1] = static_cast<char>(rgba[1]);
    bgra[2] = static_cast<char>(rgba[0]);
    bgra[3] = static_cast<char>(0xFF);
  }
  return out;
}

}  // namespace ui
