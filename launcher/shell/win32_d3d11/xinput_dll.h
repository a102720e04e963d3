// SDL's XInput library, kept loaded for the rest of the process.
#pragma once

namespace ui {

// Wine's XInput runs a thread of its own inside the library, which SDL unloads with its gamepad
// subsystem (before the game starts, and at exit) while that thread may still be running there:
// the launcher then crashes on unmapped code. Pinned once SDL has loaded it, the library stays
// mapped until the process ends; on Windows this changes nothing that matters.
void KeepXInputLoaded();

}  // namespace ui
