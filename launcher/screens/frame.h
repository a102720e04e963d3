// The whole launcher screen, drawn once per frame.
#pragma once

#include <imgui.h>

namespace ui {

// Geometry and header facts of the current frame that the deck, the globe and the panels read.
struct FrameLayout {
  float columnTop = 0;       // the deck and the right column run between these, screen pixels
  float columnBottom = 0;
  ImVec2 viewMin;            // the main view rectangle, screen pixels
  ImVec2 viewMax;
  float titleRight = 0;      // header items never reach left of this
  bool headerShowsSteam = false;  // the header's uplink button offers "ADD TO STEAM"
  bool headerShowsLog = false;    // the header had room for "GAME LOG"
  bool headerShowsEdit = false;   // the header had room for "EDIT LABELS" / "DONE EDITING"
  bool panelMoreAbove = false;    // the open panel scrolls, and rows lie above its view
  bool panelMoreBelow = false;    // ... or below it
};

extern FrameLayout Layout;

// Turns on keyboard and gamepad navigation of the frame's items, one set of focus rules for
// both. Once per ImGui context, before its first frame.
void EnableNavigation();

// Asks for the keyboard and gamepad focus to land on the open panel's first row this frame (its
// first item after BACK TO MAP), in place of the move that the keys asked for. Called before the
// panel is drawn.
void FocusFirstPanelRow();

// The scroll cues of the open panel or of a scrolling part of it, drawn last inside its child
// window; the frame's layout notes which edges hide rows.
void DrawPanelScrollCues();

// Background, header, deck, main view or panel, console band and footer, inside an ImGui frame.
void DrawFrame();

}  // namespace ui
