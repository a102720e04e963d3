// The launcher's five fonts and its widget theme, both sized for the current UI scale.
#pragma once

#include <string>

struct ImFont;

namespace ui {

// One font role: the families tried in order (the last is a DejaVu family, which the launcher's
// dependencies guarantee), its weight and its unscaled size in pixels.
struct FontRole {
  const char* families[3];
  bool bold;
  float size;
};

// The size in pixels that a role of the given size is loaded at for a UI scale: ImGui draws text
// at whole pixel sizes only (it would round 14.5 up to 15), so the whole size at or below the
// role's scaled size, so that text never outgrows the room laid out for it.
float FontPixels(float size, float scale);

// The file that a role's font comes from, or empty when ImGui's built-in font has to stand in.
std::string FontFileFor(const FontRole& role);

// Loads the role at FontPixels(size, ui_scale) from its first installed family; never null.
ImFont* LoadFont(const FontRole& role);

// Clears the atlas, loads the five roles into the launcher state and makes FontBody the default.
void BuildFonts();

// Rebuilds the style from ImGui's defaults, so that a change of scale never compounds.
void ApplyTheme();

}  // namespace ui
