// An advisory lock held on a file for as long as this object lives: the system's own lock, so it
// dies with its process and no kill, crash or power loss leaves a stale one behind.
#pragma once

#include <memory>
#include <string>

namespace platform {

class FileLock {
 public:
  enum class Outcome {
    Locked,
    // Another holder has it; nothing was changed.
    Busy,
    // The lock file could not be made or opened; error holds the system's reason.
    Failed,
  };

  FileLock();
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens the file at path (creating it, not its folder, when missing) and takes the lock alone,
  // without waiting. A lock file that another holder removed while this call waited for it is
  // noticed, and the call starts again on the new one.
  Outcome TryLock(const std::wstring& path, std::string& error);
  bool Held() const { return native_ != nullptr; }
  // Lets the lock go. With removeFile the lock file is first removed while still held, so that
  // the next holder makes a new one rather than locking the removed one.
  void Release(bool removeFile);

  // True while some holder, in this process or another, has the lock on path. A missing file is
  // not held. Nothing is created.
  static bool IsHeld(const std::wstring& path);

 private:
  struct Native;  // the open file as each system keeps it
  std::unique_ptr<Native> native_;
  std::wstring path_;
};

}  // namespace platform
