// The widgets that every screen shares. Each draws into the current window's draw list at
// absolute screen positions and returns whether it was clicked this frame. Lengths passed in are
// device pixels; Px turns a logical length into them.
#pragma once

#include <imgui.h>

#include <string_view>

#include "shell/palette.h"

namespace ui {

// A logical length (1.0 at 96 DPI) in device pixels for the current UI scale.
float Px(float logical);

// Makes font current at the size it was loaded at (the launcher loads each font at its size for
// the current UI scale); PopFont ends it.
inline void PushFontAtItsSize(ImFont* font) { ImGui::PushFont(font, font->LegacySize); }

enum class WindowButtonKind { Minimise = 0, Maximise = 1, Close = 2 };

// A 22-high header pill whose width is HeaderPillWidth(text).
bool HeaderPill(const char* id, std::string_view text, ImVec2 pos, Color accent, bool active);
float HeaderPillWidth(std::string_view text);

bool WindowButton(const char* id, WindowButtonKind kind, ImVec2 pos, ImVec2 size);

// An ordinary button in the launcher's colours; accent 0 is the neutral cyan style. Disabled
// (and never clicked) when not enabled. Plays the click cue when clicked.
bool ThemedButton(const char* label, Color accent, bool enabled = true);

// Text in the HUD font and the given colour, wrapped at the right edge of the window.
void HudText(const char* text, Color color);

// Every panel's heading; subtitle may be null. A subtitle that warns takes its own colour.
void PanelHeading(const char* title, const char* subtitle, Color subtitleColor = ColMuted);

// Draws text one character at a time, each advanced by its width plus extra (logical pixels).
void SpacedText(ImFont* font, ImVec2 pos, Color color, std::string_view text, float extra);
float SpacedTextWidth(ImFont* font, std::string_view text, float extra);

// A frame with its corners cut: top-left, top-right, bottom-right, bottom-left (0 is square).
void ChamferedFrame(ImDrawList* list, ImVec2 min, ImVec2 max, float topLeft, float topRight,
                    float bottomRight, float bottomLeft, Color fill, Color outline);

// A scrolling region taller than its view (the video rows at the smallest window) is easy to
// miss behind a 6-pixel scroll bar: the edge that hides rows fades out, and the bottom one says
// that more follows. Drawn last inside the region's child window; says which edges hide rows.
struct ScrollCues {
  bool above = false;
  bool below = false;
};
ScrollCues DrawScrollCues();

// Width of text in a font at the font's own size.
float TextWidth(ImFont* font, std::string_view text);

}  // namespace ui
