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

// The file that a role's font comes from, or empty when ImGui's built-in font has to stand in.
std::string FontFileFor(const FontRole& role);

// Loads the role at size * ui_scale from its first installed family; never null.
ImFont* LoadFont(const FontRole& role);

// Clears the atlas, loads the five roles into the launcher state and makes FontBody the default.
// The renderer uploads the atlas at its next frame start.
void BuildFonts();

// Rebuilds the style from ImGui's defaults, so that a change of scale never compounds.
void ApplyTheme();

}  // namespace ui
