// Inputs that are not plain files, for tests of how the program meets them: a named pipe that
// nobody writes into, and a loop device that shows an image file as a block device.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace test {

// Makes a named pipe at path.
bool MakePipe(const std::filesystem::path& path);

// Runs work on another thread and waits for it at most limit. A run that is still waiting then (on
// a reader of pipe, which no one writes into) is set free by opening the pipe for writing, so that
// the test fails instead of hanging. True when work ended in time by itself.
bool EndsWithoutAWriter(const std::filesystem::path& pipe, const std::function<void()>& work,
                        std::chrono::seconds limit = std::chrono::seconds(20));

// A read-only loop device over an image file, for the life of the object: the image as a drive
// shows it, a block device whose size is not in its file status. The image is first padded with
// zeros to whole 512-byte sectors, since a device holds only whole sectors. path() is empty when
// the system offers no loop device (not root, or no loop devices at all).
class LoopDevice {
 public:
  explicit LoopDevice(const std::filesystem::path& image);
  ~LoopDevice();
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& path() const { return device_; }

 private:
  std::string device_;
};

}  // namespace test
