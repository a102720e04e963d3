// The launcher's preferences as the running launcher holds them: the six command-deck label
// buffers (edited in place by the deck) and the sound switch in LauncherState.
#pragma once

#include "settings/launcher_prefs.h"

namespace ui {

// The labels of slots 0 to 5, NUL-terminated UTF-8. Main thread.
extern core::SlotLabels slot_labels;

// Fills slot_labels and State.sfx_enabled from launcher.ini. Also drops unsaved label edits.
void LoadLauncherPreferences();

// Normalises the label typed into slot's buffer and stores it (an empty or default label removes
// the stored key).
void CommitSlotLabel(int slot);

// Flips State.sfx_enabled, stores it, and clicks when sounds were turned on.
void ToggleSoundCues();

}  // namespace ui
