// LockFileEx on the first byte of the file: the lock goes with the handle, and the system closes
// every handle of a process that ends, however it ends.
#include "platform/file_lock.h"

#include <windows.h>

#include <utility>

#include "platform/files.h"
#include "platform/win32/handle.h"

namespace platform {

struct FileLock::Native {
  OwnedHandle handle;
};

namespace {

// A holder that removes the lock file does so while it still holds it; whoever then gets the lock
// on the removed file must start again on a new one. A few rounds settle any such race.
constexpr int kLockRounds = 16;

// Every holder lets the others open, lock and remove the file: the lock, not the sharing mode,
// decides who goes on.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OwnedHandle OpenLockFile(const std::wstring& path, DWORD disposition) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link planted in place of the lock file is locked itself, never
  // followed to another file.
  return OwnedHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                 disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
}

bool LockFirstByte(HANDLE handle, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// True when the handle is still the file that path names: a file removed by its holder stays
// behind its open handles, nameless, until the last of them closes.
bool StillNamed(HANDLE handle, const std::wstring& path) {
  FileIdentity open, named;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) == 0) return false;
  open.volume = info.dwVolumeSerialNumber;
  open.node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return GetFileIdentity(path, named) && open == named;
}

}  // namespace

FileLock::FileLock() = default;
FileLock::~FileLock() { Release(false); }

FileLock::Outcome FileLock::TryLock(const std::wstring& path, std::string& error) {
  Release(false);
  for (int round = 0; round < kLockRounds; ++round) {
    OwnedHandle handle = OpenLockFile(path, OPEN_ALWAYS);
    if (!handle.Valid()) {
      // A lock file that its holder removed refuses every open until its last handle closes.
      if (GetLastError() == ERROR_ACCESS_DENIED && round + 1 < kLockRounds) {
        Sleep(1);
        continue;
      }
      error = LastErrorReason();
      return Outcome::Failed;
    }
    if (!LockFirstByte(handle.Get(), LOCKFILE_EXCLUSIVE_LOCK)) {
      if (GetLastError() == ERROR_LOCK_VIOLATION) return Outcome::Busy;
      error = LastErrorReason();
      return Outcome::Failed;
    }
    if (StillNamed(handle.Get(), path)) {
      native_ = std::make_unique<Native>(Native{std::move(handle)});
      path_ = path;
      return Outcome::Locked;
    }
  }
  return Outcome::Busy;
}

void FileLock::Release(bool removeFile) {
  if (native_ == nullptr) return;
  if (removeFile) DeleteFileW(path_.c_str());
  native_.reset();
  path_.clear();
}

bool FileLock::IsHeld(const std::wstring& path) {
  const OwnedHandle handle = OpenLockFile(path, OPEN_EXISTING);
  if (!handle.Valid()) return false;
  if (LockFirstByte(handle.Get(), 0)) return false;  // shared: refused only beside a sole holder
  return GetLastError() == ERROR_LOCK_VIOLATION;
}

}  // namespace platform
