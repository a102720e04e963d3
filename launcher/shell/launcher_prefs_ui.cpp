#include "shell/launcher_prefs_ui.h"

#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {

// The factory labels until the launcher loads the stored ones.
core::SlotLabels slot_labels = core::DefaultSlotLabels();

void LoadLauncherPreferences() {
  core::LoadLauncherPrefs(core::LauncherPrefsPath(), slot_labels, State.sfx_enabled);
}

void CommitSlotLabel(int slot) { core::CommitSlotLabel(core::LauncherPrefsPath(), slot_labels, slot); }

void ToggleSoundCues() {
  State.sfx_enabled = !State.sfx_enabled;
  core::WriteSfxEnabled(core::LauncherPrefsPath(), State.sfx_enabled);
  SoundClick();  // silent when the switch has just been turned off
}

}  // namespace ui
