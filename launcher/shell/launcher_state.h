// The launcher's process-wide shared state, the intake of operation events into it, the console
// line store and the runner of background jobs.
//
// Threads: the main thread owns every field that is not atomic. Job threads and the release-check
// worker reach this state only through the event queue (under its mutex), the flags of the
// operation context and the atomics job_busy and release_checked; the worker writes
// shared_release only while release_checked is 0 and publishes it by storing 1. The Add-to-Steam
// worker reaches only its own record, steam.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/operation_context.h"
#include "settings/launcher_prefs.h"
#include "shell/palette.h"
#include "steam/add_to_steam.h"
#include "update/release_check.h"

struct ImFont;

namespace ui {

// What the main view shows: the globe alone, or a panel over it (each in the screens' panel table).
enum class Screen : int { Home = 0, Install, Video, Controls, Update, Log, Readme };

struct ConsoleLine {
  std::string time;  // local "%H:%M:%S" when the line was added
  std::string text;
  Color color = ColConsole;
};

inline constexpr size_t kConsoleLineLimit = 500;
inline constexpr size_t kInstallDirTextSize = 1024;
inline constexpr const char* kStatusIdle = "ORVX TELEMETRY // SYSTEM IDLE";

// The launcher's event sink: queues one event line. Any thread.
void QueueSink(const std::string& line);

struct LauncherState {
  // What the launcher's jobs and workers run with: their events queued for the frame, the cancel
  // that ABORT and closing the window raise, and the abandon that closing raises. Never a data
  // folder.
  core::OperationContext operation{.EventSink = QueueSink};
  // The Add-to-Steam command, which runs beside the jobs on a worker of its own.
  core::SteamCommand steam;

  // Event lines waiting for the next frame; appended by any thread, swapped out by DrainEvents.
  std::mutex event_mutex;
  std::deque<std::string> event_queue;

  std::string status_text = kStatusIdle;
  Color status_color = ColGreen;
  std::vector<ConsoleLine> console_lines;  // oldest first, at most kConsoleLineLimit
  bool console_scroll_pending = false;

  std::atomic<bool> job_busy{false};
  std::string job_name;       // the last started job
  float job_progress = 100;   // percent; 100 at rest so that the idle bar reads full

  std::wstring install_dir;   // empty when there is no install
  char install_dir_text[kInstallDirTextSize] = {};  // the install-folder field, UTF-8
  // The folder the last install job was started with: the field may be edited while it runs.
  std::wstring install_job_dir;
  // The last verify found the install damaged: slot 02 leads back to the install panel to
  // repair it until an install or a verify succeeds.
  bool install_damaged = false;
  // The damaged install lists its files, so that a repair can write only the damaged ones again.
  bool install_repairable = false;
  Screen current_screen = Screen::Home;
  bool update_mode = false;   // started by a setup to update an install

  core::Release shared_release;           // complete only while release_checked is 1
  std::atomic<std::int32_t> release_checked{0};
  // False until the first release check starts: a launcher started to update an install makes
  // none, and its empty record is then no failed check. Main thread.
  bool release_check_made = false;

  float ui_scale = 1.0f;
  bool quit_requested = false;
  bool fonts_dirty = false;
  float header_height = 46.0f;  // client pixels; written by the frame, read by the hit test
  bool header_hot = false;      // some item hovered or active at the end of the last frame
  // How far from the window's right edge the header's buttons and pills reach, in client
  // pixels; written by the frame, read by the hit test. They stay where they are from the right
  // edge when the window changes size, and the hit test can be asked before the next frame.
  float header_items_width = 0.0f;
  void* emblem_texture = nullptr;  // the icon as a texture, or null for the drawn emblem

  bool sfx_enabled = true;
  // The labels of slots 0 to 5, NUL-terminated UTF-8: the factory ones until the launcher
  // preferences are loaded.
  core::SlotLabels slot_labels = core::DefaultSlotLabels();

  // The five font roles (never null once the fonts are built).
  ImFont* FontBody = nullptr;
  ImFont* FontHeading = nullptr;
  ImFont* FontLabel = nullptr;
  ImFont* FontConsole = nullptr;
  ImFont* FontHud = nullptr;
};

// The one instance.
extern LauncherState State;

// The colour of a tone word: "warn" amber, "dispatch" cyan, "success" green, anything else the
// console's default colour. Exact and case-sensitive.
Color ToneColor(std::string_view tone);

// Appends one time-stamped console line, dropping the oldest beyond kConsoleLineLimit. Main thread.
void AddConsoleLine(std::string_view text, Color color);

// Turns the queued event lines into status, console, progress, sounds and state. Main thread,
// once per frame.
void DrainEvents();

// Runs body with the launcher's operation context on a worker thread while job_busy is set. A
// request while a job runs is dropped. Returns whether the job started. Main thread.
using JobBody = std::function<void(core::OperationContext& context)>;
bool StartJob(std::string_view name, JobBody body);

// The end of a release check on any thread: stores the record, publishes it through
// release_checked and queues the "release" event for DrainEvents.
void PublishRelease(core::Release release);

// Clears release_checked and runs the release check on a detached worker. Main thread; callers
// start a re-check only while release_checked is 1, so two checks never overlap.
void StartReleaseCheck();

}  // namespace ui
