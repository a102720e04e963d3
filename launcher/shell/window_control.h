// What the screens may do to the launcher's own window.
#pragma once

namespace ui {

void MinimiseWindow();
// Maximised to the work area, or back to the size before.
void ToggleMaximiseWindow();
bool IsWindowMaximised();

}  // namespace ui
