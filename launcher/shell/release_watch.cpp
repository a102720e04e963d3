// The launcher's background release check and how its result reaches the screens.
#include <system_error>
#include <thread>
#include <utility>

#include "shell/launcher_state.h"

namespace ui {

void PublishRelease(core::Release release) {
  // Screens read shared_release only while release_checked is 1, and a check runs only while it
  // is 0, so the record needs no lock of its own: the atomic store publishes it.
  State.shared_release = std::move(release);
  State.release_checked.exchange(1);
  QueueSink("{\"ev\":\"release\"}");
}

void StartReleaseCheck() {
  State.release_checked.store(0);
  try {
    std::thread([] { PublishRelease(core::FetchLatestRelease()); }).detach();
  } catch (const std::system_error&) {
    core::Release failed;
    failed.error = "the release check could not be started";
    PublishRelease(std::move(failed));
  }
}

}  // namespace ui
