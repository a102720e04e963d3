// The program's icon from its PNG resource, decoded by stb_image, and as an OpenGL texture.
#include <imgui_impl_opengl3_loader.h>
#include <stb_image.h>

#include <cstdint>
#include <utility>

#include "platform/resources.h"
#include "shell/emblem.h"

// The loader declares only what ImGui's renderer needs; edge clamping keeps the texture's
// border from blending with the opposite edge.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_TEXTURE_WRAP_S
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#endif

namespace ui {

// Failure gives an empty Image, which callers recognise by its width of 0.
Image LoadIconImage(int minSize) {
  const auto png = platform::LinkedResource(platform::kResourceIcon);
  if (png.empty()) return {};
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 makes stb_image convert to RGBA whatever the PNG holds, so the copy below can
  // count 4 bytes per pixel.
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width,
                                          &height, &channels, 4);
  if (pixels == nullptr) return {};
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return ShrinkTowards(std::move(image), minSize);
}

// Needs a current OpenGL context, as does the DestroyEmblemTexture call that must release the
// result.
void* CreateEmblemTexture(float size) {
  // The cast drops the fraction and the 1 makes up for it: 42.5 asks for at least 43.
  const Image image = LoadIconImage(static_cast<int>(size) + 1);
  if (image.width == 0) return nullptr;

  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps, without which the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are tightly packed; a row length left by another upload would skew the image.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image.rgba.data());
  // The pointer carries the texture's number, not an address, so it must not be dereferenced.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture));
}

void DestroyEmblemTexture(void* texture) {
  if (texture == nullptr) return;
  const auto id = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
  glDeleteTextures(1, &id);
}

}  // namespace ui
