/*
 * Brings the launcher's shared state from start-up to shutdown. PrepareLauncher settles the
 * install folder in State, and StartLauncherWork then reads that result for the console lines
 * before it starts either the update job or the release check. ReadStartOptions returns its
 * settings from the environment, except the panel choice, which it writes straight into State.
 * StopBackgroundWork raises the stop flags in State and only then joins the workers.
 */
#include "shell/startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/events.h"
#include "core/locations.h"
#include "core/workers.h"
#include "ops/folder_writer.h"
#include "ops/launch.h"
#include "ops/update_in_place.h"
#include "platform/text.h"
#include "shell/field_text.h"
#include "shell/launcher_prefs_ui.h"
#include "shell/launcher_state.h"
#include "shell/links.h"
#include "shell/sound_cues.h"
#include "shell/window_control.h"
#include "steam/add_to_steam.h"

namespace ui {
namespace {

void FindInstall() {
  // A run that was killed in the install's folder is rolled back before the folder is looked at,
  // so that the launcher never takes half an install for the install.
  for (const std::wstring& candidate : core::InstallDirCandidates())
    core::RecoverIfIdle(State.operation, candidate);
  State.install_dir = core::FindInstallDir();
  // With no install found, only the text field gets the default folder. State.install_dir stays
  // empty, which is how WriteStartupLines recognises that case.
  const std::wstring shown =
      State.install_dir.empty() ? core::DefaultInstallDir() : State.install_dir;
  SetFieldText(State.install_dir_text, kInstallDirTextSize, platform::PathToUtf8(shown));
}

void WriteStartupLines() {
  AddConsoleLine(std::string("KELDERWICK // 3V-ORVX shell initialized. Build v") +
                     core::kBuildVersion + ".",
                 ColGreen);
  AddConsoleLine("Target: Halcrest: Vantrel, Xbox 360 (title 4B2E91D7).", ColConsole);
  if (!State.install_dir.empty()) {
    AddConsoleLine("Install: " + platform::WideToUtf8(State.install_dir) + " (v" +
                       platform::WideToUtf8(core::ReadInstalledVersion(State.install_dir)) + ").",
                   ColConsole);
    // Another program (a terminal, the game's own set-up) may be installing into it right now.
    if (core::WriterAtWork(State.install_dir))
      AddConsoleLine(core::WriterAtWorkText(State.install_dir), ColAmber);
  } else {
    AddConsoleLine(
        "No install found. Open INSTALL GAME FILES and pick your two discs and Title Update 3.",
        ColAmber);
    State.status_text = "ORVX TELEMETRY // AWAITING GAME FILES";
    State.status_color = ColAmber;
  }
  AddConsoleLine("Double-click a slot or press EDIT LABELS to rename the command deck.",
                 ColConsole);
}

// The job captures updateDir and play by value, since it may outlive this call and the caller's
// string.
void StartUpdateMode(const std::wstring& updateDir, bool play) {
  State.update_mode = true;
  StartJob("update", [updateDir, play](core::OperationContext& context) {
    // The && chain stops at the first failure: the launcher quits only after the update succeeded,
    // play was set and the game launched. Otherwise it stays open.
    if (core::UpdateInPlace(context, updateDir) && play && core::LaunchGame(updateDir)) PostQuit();
  });
  // No release check in update mode; the screens see an empty, finished check.
  State.release_checked.store(1);
}

void StopInstallJob() {
  if (!State.job_busy.load() || State.job_name != "install") return;
  RequestInstallCancel();
  // 200 steps of 50 ms give the 10 s limit; the loop ends sooner once job_busy clears.
  for (int step = 0; step < 200 && State.job_busy.load(); ++step)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

// A zero work area or exact dimension sets no limit. At scale 1.5 the minimum starts as 1140 x
// 750; a 1366 x 728 work area cuts it to 1140 x 728, and an exact 800 x 600 then to 800 x 600.
WindowSize MinimumWindowSize(float scale, WindowSize workArea, WindowSize exact) {
  WindowSize minimum{static_cast<int>(kMinimumWidth * scale),
                     static_cast<int>(kMinimumHeight * scale)};
  if (workArea.width > 0) minimum.width = std::min(minimum.width, workArea.width);
  if (workArea.height > 0) minimum.height = std::min(minimum.height, workArea.height);
  if (exact.width > 0) minimum.width = std::min(minimum.width, exact.width);
  if (exact.height > 0) minimum.height = std::min(minimum.height, exact.height);
  return minimum;
}

StartOptions ReadStartOptions(std::span<const Panel> panels) {
  StartOptions options;
  if (const char* shot = std::getenv("VNR_LAUNCHER_SHOT")) options.shotPath = shot;
  if (const char* size = std::getenv("VNR_LAUNCHER_SIZE")) {
    int w = 0;
    int h = 0;
    // Both numbers must parse and be positive, so "1280" alone leaves width and height at 0.
    if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      options.width = w;
      options.height = h;
    }
  }
  if (const char* slow = std::getenv("VNR_LAUNCHER_SLOW_FRAMES")) {
    double seconds = 0;
    // Both bounds are exclusive: 0 and 10 are ignored.
    if (std::sscanf(slow, "%lf", &seconds) == 1 && seconds > 0 && seconds < 10) {
      options.slowFrameSeconds = seconds;
    }
  }
  if (const char* panel = std::getenv("VNR_LAUNCHER_PANEL")) {
    // Home is set first so that an unmatched name ends there. With the variable unset,
    // current_screen is left alone.
    State.current_screen = Screen::Home;
    for (const Panel& row : panels) {
      if (std::strcmp(panel, row.name) == 0) State.current_screen = row.screen;
    }
  }
  return options;
}

void PrepareLauncher() {
  FindInstall();
  LoadLauncherPreferences();
  BuildSoundCues();
}

void StartLauncherWork(const std::wstring& updateDir, bool play) {
  // Written before the update job starts, so the version shown is the one from before the update.
  WriteStartupLines();
  if (!updateDir.empty()) {
    StartUpdateMode(updateDir, play);
  } else {
    StartReleaseCheck();
  }
}

void StopBackgroundWork(void (*hideWindow)()) {
  StopInstallJob();
  hideWindow();
  // These flags must be set before JoinWorkers, or the join would wait for the work to run its
  // full course.
  State.operation.AbandonTransfers.store(true);
  State.operation.CancelRequested.store(true);
  State.steam.SteamStopRequested.store(true);
  core::JoinWorkers();
}

}  // namespace ui
