// The parts of the frame that the frame hands over to: the command deck (left column), the globe
// (main view) and the six panels (the panel host). ui::DrawFrame calls them in frame order.
#pragma once

#include <string>

namespace ui {

// The deck in the left column, with its input; returns its right edge in screen pixels.
float DrawCommandDeck();
// What a command slot (0 to 5) shows as its label.
std::string SlotLabel(int slot);
// Runs a command slot's action, as a click on it does.
void Dispatch(int slot);

// The globe in the main view rectangle of FrameLayout, under a clip rectangle that the frame
// pushes and pops: interactive with its overlays on the home screen, faded behind panels.
void DrawGlobe();
// Selects a marker of the globe's marker table and turns the globe towards its longitude.
void SelectGlobeMarker(int marker);

// The panels, each inside the panel host's child window.
void DrawInstallPanel();
void DrawVideoPanel();
void DrawControlsPanel();
void DrawUpdatePanel();
void DrawLogPanel();
void DrawReadmePanel();
// (Re)reads the game's log for the log panel.
void LoadGameLog();

// The deck's label edit mode, toggled by the header's "EDIT LABELS" pill (which commits the six
// labels when it turns the mode off); either way the slot being relabelled is let go.
bool LabelEditMode();
void SetLabelEditMode(bool on);

// What the header's "GAME LOG" and "EDIT LABELS" pills do; the globe offers them too when the
// header has no room for them.
void OpenGameLog();
void ToggleLabelEditing();

}  // namespace ui
