#include "shell/font_scale.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace ui {
namespace {

// ImGui puts a font's ascent at trunc(a + 1) pixels for an exact ascent a > 0 (and its descent at
// trunc(d - 1) for d < 0). Built k times larger it stored floor(k a) + 1; this is the whole-pixel
// value of the real size, floor(a) + 1, recovered from it.
float WholePixelExtent(float extentAtK, int k) {
  if (extentAtK == 0) return 0;
  const float magnitude = std::fabs(extentAtK);
  const float real = std::floor((magnitude - 1) / static_cast<float>(k)) + 1;
  return extentAtK > 0 ? real : -real;
}

void ScaleFontLayout(ImFont& font, const ImFontConfig& config, int k) {
  const float scale = 1.0f / static_cast<float>(k);
  const float ascent = WholePixelExtent(font.Ascent, k);
  // Glyphs hang from the rounded ascent; the real size's ascent can lie half a step of the larger
  // one away from its scaled value.
  const float shift = ascent - font.Ascent * scale;
  for (ImFontGlyph& glyph : font.Glyphs) {
    glyph.X0 *= scale;
    glyph.X1 *= scale;
    glyph.Y0 = glyph.Y0 * scale + shift;
    glyph.Y1 = glyph.Y1 * scale + shift;
    glyph.AdvanceX *= scale;
  }
  font.FontSize *= scale;
  font.Ascent = ascent;
  font.Descent = WholePixelExtent(font.Descent, k);
  // The lookup tables hold advances and the ellipsis metrics; the ellipsis is picked anew as on
  // the first build.
  font.EllipsisChar = config.EllipsisChar;
  font.BuildLookupTable();
}

bool BuildScaledBack(ImFontAtlas* atlas) {
  if (!ImFontAtlasGetBuilderForStbTruetype()->FontBuilder_Build(atlas)) return false;
  for (const ImFontConfig& config : atlas->ConfigData) {
    const int k = static_cast<int>(std::lround(1.0f / config.RasterizerDensity));
    if (k > 1 && config.DstFont != nullptr && !config.MergeMode) {
      ScaleFontLayout(*config.DstFont, config, k);
    }
  }
  return true;
}

}  // namespace

int FontLayoutFactor(float pixels) {
  for (int k = 1; k <= 16; k *= 2) {
    const float scaled = pixels * static_cast<float>(k);
    if (scaled == std::trunc(scaled)) return k;
  }
  return 0;
}

void UseFractionalFontSizes(ImFontAtlas& atlas) {
  static ImFontBuilderIO builder{BuildScaledBack};
  atlas.FontBuilderIO = &builder;
}

}  // namespace ui
