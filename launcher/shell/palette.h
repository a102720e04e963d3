// The launcher's palette. Colours are ImGui's packed 0xAABBGGRR form (red in the low byte), the
// form the draw lists take, so that a literal reads the same here and at every draw call.
#pragma once

#include <cstdint>

namespace ui {

using Color = std::uint32_t;

inline constexpr Color ColGround = 0xFF090502;  // darkest ground
inline constexpr Color ColCyan = 0xFFFFE500;    // accent, headings, hairlines
inline constexpr Color ColGreen = 0xFF66FF00;   // success and start actions
inline constexpr Color ColAmber = 0xFF00B3FF;   // warnings, toggles, links
inline constexpr Color ColRed = 0xFF303BFF;     // exit, close
inline constexpr Color ColText = 0xFFFFF6D8;    // normal text
inline constexpr Color ColMuted = 0xFFA89468;   // captions, hints
inline constexpr Color ColWhite = 0xFFFFFFFF;   // hovered text, slot labels
// Outlines of the frames: the accent at a little over a quarter strength.
inline constexpr Color ColHairline = 0x47FFE500;
// The fill of the deck and the console band.
inline constexpr Color ColFrameFill = 0xDB1D1107;
// The fill of the main view, behind the globe and the panels.
inline constexpr Color ColViewFill = 0xF0120A04;
// Console lines with no particular tone ("info" and anything unknown).
inline constexpr Color ColConsole = 0xFFF7E9BC;

// The same colour with its alpha replaced (0..255).
constexpr Color WithAlpha(Color color, std::uint32_t alpha) {
  return (color & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

}  // namespace ui
