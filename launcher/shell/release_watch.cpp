// The launcher's background release check and how its result reaches the screens.
#include <utility>

#include "core/workers.h"

#include "shell/launcher_state.h"

namespace ui {

void PublishRelease(core::Release release) {
  // Screens read shared_release only while release_checked is 1, and a check runs only while it
  // is 0, so the record needs no lock of its own: the atomic store publishes it.
  State.shared_release = std::move(release);
  State.release_checked.exchange(1);
  QueueSink("{\"ev\":\"release\"}");
}

namespace {

core::Release FailedCheck(const char* error) {
  core::Release failed;
  failed.error = error;
  return failed;
}

// Whatever happens in the check, the record is published: the panel waits for it, and a check
// that never reports could not be started again.
void RunReleaseCheck() {
  core::Release release;
  try {
    release = core::FetchLatestRelease(State.operation.AbandonTransfers);
  } catch (...) {
    release = FailedCheck("the release check stopped on an unexpected error");
  }
  PublishRelease(std::move(release));
}

}  // namespace

void StartReleaseCheck() {
  State.release_check_made = true;
  State.release_checked.store(0);
  if (!core::StartWorker(RunReleaseCheck))
    PublishRelease(FailedCheck("the release check could not be started"));
}

}  // namespace ui
