// DrainEvents: the main thread's side of the operation events that jobs and workers queue.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/locations.h"
#include "ops/install_manifest.h"
#include "ops/verify.h"
#include "platform/text.h"
#include "shell/field_text.h"
#include "shell/launcher_state.h"
#include "shell/sound_cues.h"

namespace ui {
namespace {

// Only the bytes a to z change, so the bytes of a multi-byte UTF-8 character pass through as they
// are.
std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void TakeStatus(const std::string& line) {
  State.status_text = AsciiUpper(core::JsonGetString(line, "text"));
  State.status_color = ToneColor(core::JsonGetString(line, "tone"));
}

// Reads the number straight after the key, so "pct":42.5 stores 42.5. Text there that is no number
// gives 0, while a line without the key leaves the progress as it was.
void TakeProgress(const std::string& line) {
  static constexpr std::string_view kKey = "\"pct\":";
  if (line.size() < 6) return;
  const size_t at = line.find(kKey);
  if (at == std::string::npos) return;
  State.job_progress = std::strtof(line.c_str() + at + kKey.size(), nullptr);
}

void TakeDone(const std::string& line) {
  // Success needs the exact text "ok":true with no space in it; a line without it counts as
  // failed.
  const bool ok = line.size() > 8 && line.find("\"ok\":true") != std::string::npos;
  AddConsoleLine(core::JsonGetString(line, "text"), ok ? ColGreen : ColAmber);
  const std::string op = core::JsonGetString(line, "op");
  if (op == "update" && ok && State.update_mode) {
    SoundChime();
  } else if (op == "verify") {
    // Only a verify that came to a verdict changes what the panels say of the install: one that
    // was cancelled or could not read the install leaves the last verdict standing.
    const bool damaged = !ok && State.status_text == AsciiUpper(core::kStatusInstallDamaged);
    // The damaged verdict is read from the status line, so a verify's status event has to be taken
    // in before its done event.
    if (ok || damaged) {
      State.install_damaged = damaged;
      std::vector<core::ManifestEntry> listed;
      State.install_repairable =
          damaged && core::ReadManifest(State.install_dir, listed) == core::ManifestRead::Read;
    }
    if (ok) {
      SoundChime();
    } else {
      SoundFall();
    }
  } else if (op == "install" && ok) {
    // The folder the job was given names the new install, whatever the field holds by now.
    State.install_dir = State.install_job_dir;
    State.install_damaged = false;
    // Filled from install_dir, which therefore has to be set first; the field may hold a cut path,
    // install_dir keeps it whole.
    SetFieldText(State.install_dir_text, kInstallDirTextSize,
                 platform::PathToUtf8(State.install_dir));
    State.current_screen = Screen::Home;
    SoundChime();
    AddConsoleLine("Press LAUNCH GAME to play.", ColGreen);
  }
}

// The event is only a signal; the result is read from State.shared_release. no_release is tested
// before ok, so it gets its own message whatever ok holds.
void TakeRelease() {
  const core::Release& release = State.shared_release;
  const std::string build = core::kBuildVersion;
  if (release.no_release) {
    AddConsoleLine("Uplink: no release published yet. You are on " + build + ".", ColConsole);
  } else if (!release.ok) {
    AddConsoleLine("Uplink: update check failed (" + core::EscapeControls(release.error) + ").",
                   ColAmber);
  } else if (release.newer) {
    std::string text = "UPDATE AVAILABLE: " + core::EscapeControls(release.version);
    if (!release.name.empty()) text += " - " + core::EscapeControls(release.name);
    text += ". Press UPDATE in the header or the footer.";
    AddConsoleLine(text, ColAmber);
    SoundChime();
  } else {
    AddConsoleLine("Uplink: version " + build + " is the latest.", ColGreen);
  }
}

}  // namespace

void DrainEvents() {
  std::deque<std::string> batch;
  {
    // The lock covers only the swap, so threads that queue events do not wait for a sound or a
    // manifest read. Events queued meanwhile stay for the next call.
    std::lock_guard<std::mutex> lock(State.event_mutex);
    batch.swap(State.event_queue);
  }
  // Queue order is kept, which TakeDone relies on; a kind that matches no branch is dropped.
  for (const std::string& line : batch) {
    const std::string kind = core::JsonGetString(line, "ev");
    if (kind == "log") {
      AddConsoleLine(core::JsonGetString(line, "text"),
                     ToneColor(core::JsonGetString(line, "tone")));
    } else if (kind == "status") {
      TakeStatus(line);
    } else if (kind == "progress") {
      TakeProgress(line);
    } else if (kind == "done") {
      TakeDone(line);
    } else if (kind == "release") {
      TakeRelease();
    }
  }
}

}  // namespace ui
