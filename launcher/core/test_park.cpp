/*
 * Stops a run at a step named by the environment. Each call compares its step with the request,
 * which is parsed once per process, and matching calls share one counter that picks the call to
 * park.
 */
#include "core/test_park.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace core {
namespace {

// The step and the count that were asked for, read once.
struct ParkRequest {
  std::string step;
  unsigned time = 1;
};

const std::optional<ParkRequest>& Requested() {
  static const std::optional<ParkRequest> request = []() -> std::optional<ParkRequest> {
    const char* at = std::getenv("VNR_TEST_PARK_AT");
    if (at == nullptr || *at == '\0') return std::nullopt;
    ParkRequest parsed{at};
    const size_t hash = parsed.step.find('#');
    if (hash != std::string::npos) {
      // For "copied#40", hash is 6 and the number is read from index 7; this must precede the
      // resize, which cuts the digits off.
      parsed.time =
          static_cast<unsigned>(std::strtoul(parsed.step.c_str() + hash + 1, nullptr, 10));
      parsed.step.resize(hash);
    }
    return parsed;
  }();
  return request;
}

}  // namespace

void ParkIfAsked(std::string_view step) {
  const std::optional<ParkRequest>& request = Requested();
  if (!request || step != request->step) return;
  static std::mutex mutex;
  static unsigned reached = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Only the call that brings the count to the requested time goes on to park. The lock ends
    // with this block, so other threads reaching the step are not held up.
    if (++reached != request->time) return;
  }
  const char* file = std::getenv("VNR_TEST_PARK_FILE");
  if (file == nullptr) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // The file is written before the wait, since the loop ends as soon as the path does not exist.
  const std::wstring path = platform::Utf8ToWide(file);
  // The run's number, for a test that ends it with the system's own call.
  platform::WriteFileAtomic(
      path, std::string(step) + " " + std::to_string(platform::CurrentProcessId()) + "\n");
  while (platform::PathExists(path)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace core
