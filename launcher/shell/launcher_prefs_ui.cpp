#include "shell/launcher_prefs_ui.h"

#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {

void LoadLauncherPreferences() {
  core::LoadLauncherPrefs(core::LauncherPrefsPath(), State.slot_labels, State.sfx_enabled);
}

void CommitSlotLabel(int slot) {
  core::CommitSlotLabel(core::LauncherPrefsPath(), State.slot_labels, slot);
}

void ToggleSoundCues() {
  State.sfx_enabled = !State.sfx_enabled;
  core::WriteSfxEnabled(core::LauncherPrefsPath(), State.sfx_enabled);
  SoundClick();  // silent when the switch has just been turned off
}

}  // namespace ui
