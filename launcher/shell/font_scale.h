// Fonts at fractional pixel sizes (14.5 px, or 15 px at a UI scale of 1.25) on an ImGui that lays
// fonts out at whole pixel sizes only.
//
// Such a font is added k times larger, k the smallest power of two that makes its size whole, and
// rasterised at a density of 1/k, so that its glyphs are drawn at the asked size; after the atlas
// is built, the builder below scales the font's layout back by 1/k. Powers of two keep every step
// exact: glyph shapes, advances and the line height come out as a build at the fractional size
// gives them.
#pragma once

struct ImFontAtlas;

namespace ui {

// k for a size in pixels: 1 for a whole size, up to 16; 0 when no such power of two makes the size
// whole (ImGui then rounds it down).
int FontLayoutFactor(float pixels);

// Makes the atlas's builds scale every font added at a density below 1 back to its real size.
void UseFractionalFontSizes(ImFontAtlas& atlas);

}  // namespace ui
