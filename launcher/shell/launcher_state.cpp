#include "shell/launcher_state.h"

#include <ctime>
#include <exception>

#include "core/events.h"
#include "core/workers.h"

namespace ui {

LauncherState State;

namespace {

std::string LocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The console is written by the main thread only, so the shared std::localtime buffer is safe.
  if (const std::tm* converted = std::localtime(&now)) local = *converted;
  char text[16];
  const size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return std::string(text, length);
}

// A body must not throw, but if one does the thread must still end cleanly and clear job_busy:
// an escaping exception would end the whole launcher.
void RunJobBody(const std::string& name, const JobBody& body) {
  try {
    body(State.operation);
  } catch (...) {
    const std::string text = "The " + name + " job stopped on an unexpected error.";
    QueueSink("{\"ev\":\"log\",\"text\":\"" + core::JsonEscape(text) + "\",\"tone\":\"warn\"}");
  }
}

}  // namespace

Color ToneColor(std::string_view tone) {
  if (tone == "warn") return ColAmber;
  if (tone == "dispatch") return ColCyan;
  if (tone == "success") return ColGreen;
  return ColConsole;
}

void QueueSink(const std::string& line) {
  std::lock_guard<std::mutex> lock(State.event_mutex);
  State.event_queue.push_back(line);
}

void AddConsoleLine(std::string_view text, Color color) {
  State.console_lines.push_back(ConsoleLine{LocalClock(), std::string(text), color});
  if (State.console_lines.size() > kConsoleLineLimit) {
    State.console_lines.erase(State.console_lines.begin());
  }
  State.console_scroll_pending = true;
}

bool StartJob(std::string_view name, JobBody body) {
  if (State.job_busy.exchange(true)) return false;
  State.job_name = std::string(name);
  State.job_progress = 0;
  // A new job starts uncancelled, and it is cleared here, on the thread that takes the clicks:
  // ABORT shows from the next frame on, and a cancel pressed before the worker has even begun
  // must still stop it, not be wiped by the job's own start.
  State.operation.CancelRequested.store(false);
  const bool started = core::StartWorker([body = std::move(body), jobName = State.job_name] {
    RunJobBody(jobName, body);
    State.job_busy.store(false);
  });
  if (started) return true;
  State.job_busy.store(false);
  AddConsoleLine("Could not start the " + State.job_name + " job.", ColAmber);
  return false;
}

}  // namespace ui
