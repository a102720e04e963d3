// The panels of the main view, one row each: the screen, the name VNR_LAUNCHER_PANEL opens it by,
// and its draw function. The frame draws the current screen's row; the shell reads the names.
#pragma once

#include <span>

#include "shell/launcher_screens.h"

namespace ui {

// Every panel in the order of the Screen values after Home.
std::span<const Panel> PanelTable();
// The row of screen, or null for the home screen (the globe alone).
const Panel* FindPanel(Screen screen);

}  // namespace ui
