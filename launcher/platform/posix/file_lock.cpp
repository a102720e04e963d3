// flock: held by the open file, so it goes with the last descriptor of it, and with the process.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

struct FileLock::Native {
  int fd = -1;
};

namespace {

// A holder that removes the lock file does so while it still holds it; whoever then gets the lock
// on the removed file must start again on a new one. A few rounds settle any such race.
constexpr int kLockRounds = 16;

// True when the descriptor is still the file that path names.
bool StillNamed(int fd, const std::string& path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock() = default;
FileLock::~FileLock() { Release(false); }

FileLock::Outcome FileLock::TryLock(const std::wstring& path, std::string& error) {
  Release(false);
  const std::string name = PathToUtf8(path);
  for (int round = 0; round < kLockRounds; ++round) {
    // No link is followed to a lock file: it is made here, as a plain file, by its holders only.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      error = LastErrorReason();
      return Outcome::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      close(fd);
      if (code == EWOULDBLOCK) return Outcome::Busy;
      errno = code;
      error = LastErrorReason();
      return Outcome::Failed;
    }
    if (StillNamed(fd, name)) {
      native_ = std::make_unique<Native>(Native{fd});
      path_ = path;
      return Outcome::Locked;
    }
    close(fd);
  }
  return Outcome::Busy;
}

void FileLock::Release(bool removeFile) {
  if (native_ == nullptr) return;
  if (removeFile) unlink(PathToUtf8(path_).c_str());
  close(std::exchange(native_, nullptr)->fd);
  path_.clear();
}

bool FileLock::IsHeld(const std::wstring& path) {
  const int fd = open(PathToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared lock is refused only while someone holds the lock alone.
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace platform
