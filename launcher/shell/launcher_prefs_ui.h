// The launcher's preferences as the running launcher holds them in LauncherState: the six
// command-deck label buffers (edited in place by the deck) and the sound switch.
#pragma once

#include "settings/launcher_prefs.h"

namespace ui {

// Fills State.slot_labels and State.sfx_enabled from launcher.ini. Also drops unsaved label edits.
void LoadLauncherPreferences();

// Normalises the label typed into slot's buffer and stores it (an empty or default label removes
// the stored key).
void CommitSlotLabel(int slot);

// Flips State.sfx_enabled, stores it, and clicks when sounds were turned on.
void ToggleSoundCues();

}  // namespace ui
