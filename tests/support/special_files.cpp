/*
 * Sets up pipes and loop devices through system calls and the losetup program. A loop device that
 * cannot be made is reported only by an empty path, which also tells the destructor that there is
 * nothing to detach.
 */
#include "support/special_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "platform/process.h"

namespace test {

namespace fs = std::filesystem;

bool MakePipe(const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool EndsWithoutAWriter(const fs::path& pipe, const std::function<void()>& work,
                        std::chrono::seconds limit) {
  auto running = std::async(std::launch::async, work);
  if (running.wait_for(limit) == std::future_status::ready) return true;
  // A writer that opens and closes at once gives the waiting reader its end of input.
  const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) close(writer);
  // This wait has no limit, so work must finish once its reader gets the end of input.
  running.wait();
  return false;
}

LoopDevice::LoopDevice(const fs::path& image) {
  std::error_code error;
  const uintmax_t size = fs::file_size(image, error);
  if (error) return;
  // Rounds up to whole sectors: 513 bytes become 1024, while 512 stay as they are.
  fs::resize_file(image, (size + 511) / 512 * 512, error);
  if (error) return;
  std::wstring losetup = platform::FindProgram(L"losetup");
  if (losetup.empty()) losetup = L"/usr/sbin/losetup";
  platform::CapturedRun run;
  std::string spawnError;
  if (!platform::RunCaptured({losetup, L"--find", L"--show", L"--read-only", image.wstring()},
                             {}, run, spawnError) ||
      run.exitCode != 0)
    return;
  // losetup --show prints the device's name on a line; the line feed is cut off.
  device_ = run.out.substr(0, run.out.find('\n'));
}

LoopDevice::~LoopDevice() {
  if (device_.empty()) return;
  std::wstring losetup = platform::FindProgram(L"losetup");
  if (losetup.empty()) losetup = L"/usr/sbin/losetup";
  platform::CapturedRun run;
  std::string error;
  platform::RunCaptured({losetup, L"--detach", fs::path(device_).wstring()}, {}, run, error);
}

}  // namespace test
