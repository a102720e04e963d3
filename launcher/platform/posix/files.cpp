#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/backend/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

struct File::Native {
  int fd = -1;
};

namespace {

std::string Narrow(const std::wstring& path) { return PathToUtf8(path); }

bool Stat(const std::wstring& path, struct stat& info) {
  return stat(Narrow(path).c_str(), &info) == 0;
}

// The descriptor of an open File, -1 for a closed one (every call on it then fails with EBADF, as
// it would on a closed descriptor). A template so that the private type need not be named.
template <typename OwnedNative>
int FdOf(const OwnedNative& native) {
  return native != nullptr ? native->fd : -1;
}

bool FsyncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// The file a path finally names, its symbolic links followed; a dangling link names its missing
// target. A replacement then lands where the link points and the link itself stays. False for a
// chain longer than the system follows, which is how a loop of links shows.
bool FollowLinks(std::wstring path, std::wstring& target) {
  for (int hop = 0; hop <= 40; ++hop) {  // the system's own limit on a chain of links
    char next[PATH_MAX];
    const ssize_t length = readlink(Narrow(path).c_str(), next, sizeof next);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof next) {
      target = std::move(path);
      return true;
    }
    const std::wstring step = Utf8ToWide(std::string(next, static_cast<size_t>(length)));
    path = step.front() == L'/' ? step : JoinPath(ParentPath(path), step);
  }
  return false;
}

bool InOurGroups(gid_t group) {
  if (group == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether the permission bits let this user write, the way a read-only attribute does on
// Windows: the bits are read rather than asked of the system, whose answer for an administrator
// is always yes. For an administrator, a file whose bits let nobody write is read-only.
bool WritableByBits(const struct stat& info) {
  const uid_t user = geteuid();
  if (user == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (info.st_uid == user) return (info.st_mode & S_IWUSR) != 0;
  if (InOurGroups(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

// The replacement is the same file to everyone else: the same permissions, and the same owner
// where this user may give it (an administrator editing another user's file). Without that right
// the copy stays this user's, with the file's permissions all the same. Both are set on the open
// copy, never by name, so nothing put in its place meanwhile is changed. The owner goes first: a
// change of owner may clear permission bits.
bool TakeOverAttributes(int copy, const struct stat& original) {
  if (original.st_uid != geteuid() || original.st_gid != getegid()) {
    [[maybe_unused]] const bool ownerKept = fchown(copy, original.st_uid, original.st_gid) == 0;
  }
  return fchmod(copy, original.st_mode & 07777) == 0;
}

bool WriteAll(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// A name taken (a file, or a link planted by someone who may write in the folder) is passed over:
// the copy is only ever a file this call made itself. Other failures end the search at once.
constexpr int kTemporaryNameTries = 100;

// Creates the copy beside name in folder, exclusively and without following a link, readable only
// as the final file will be: mode, with the group's and others' bits held back while the copy
// still belongs to this user and the final file will not.
int CreateCopy(int folder, const std::string& name, mode_t mode, std::string& copyName) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    copyName = name + ".tmp" + Narrow(NextTemporarySuffix());
    const int fd = openat(folder, copyName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The system's text for an error number, in lower case like every error text of the program.
std::string ReasonOf(int code) {
  std::string text = std::strerror(code);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Creates path and its missing parents, outermost first; the system's reason when it cannot.
bool CreateFolderChain(const std::wstring& path, std::vector<std::wstring>* created,
                       std::string& reason) {
  struct stat info;
  const std::string name = Narrow(path);
  if (stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    reason = ReasonOf(ENOTDIR);
    return false;
  }
  // A name that is there but leads nowhere (a dangling link) is no folder either.
  if (lstat(name.c_str(), &info) == 0) {
    reason = ReasonOf(ENOTDIR);
    return false;
  }
  const std::wstring parent = ParentPath(path);
  if (!parent.empty() && !IsVolumeRoot(parent) && !CreateFolderChain(parent, created, reason))
    return false;
  if (mkdir(name.c_str(), 0755) != 0) {
    reason = ReasonOf(errno);
    return false;
  }
  if (created != nullptr) created->push_back(path);
  return true;
}

}  // namespace

std::string LastErrorReason() { return errno == 0 ? std::string() : ReasonOf(errno); }

void ClearLastError() { errno = 0; }

bool PrepareWritableFolder(const std::wstring& path, std::vector<std::wstring>* created,
                           std::string& reason) {
  if (!CreateFolderChain(path, created, reason)) return false;
  // Only a file really made there proves it: permissions, access lists, a read-only mount and a
  // full inode table all say no here, before anything is read for the install.
  const std::string probe = Narrow(JoinPath(path, L".vnr-write-test-" + std::to_wstring(getpid())));
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    reason = ReasonOf(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

std::wstring CurrentDirectory() {
  std::string folder(PATH_MAX, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr) return std::wstring();
  folder.resize(std::strlen(folder.c_str()));
  return Utf8ToWide(folder);
}

bool PathExists(const std::wstring& path) {
  struct stat info;
  return !path.empty() && Stat(path, info);
}

bool IsDirectory(const std::wstring& path) {
  struct stat info;
  return Stat(path, info) && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::wstring& path) {
  struct stat info;
  return Stat(path, info) && S_ISREG(info.st_mode);
}

bool FileSize(const std::wstring& path, uint64_t& size) {
  struct stat info;
  if (!Stat(path, info) || !S_ISREG(info.st_mode)) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

FileKind KindOf(const std::wstring& path, bool followLinks) {
  struct stat info;
  const std::string name = Narrow(path);
  if (path.empty() || (followLinks ? stat(name.c_str(), &info) : lstat(name.c_str(), &info)) != 0)
    return FileKind::Missing;
  if (S_ISREG(info.st_mode)) return FileKind::Regular;
  if (S_ISDIR(info.st_mode)) return FileKind::Directory;
  if (S_ISBLK(info.st_mode)) return FileKind::BlockDevice;
  if (S_ISLNK(info.st_mode)) return FileKind::Link;
  return FileKind::Other;
}

bool IsVolumeRoot(const std::wstring& path) {
  return path.find_first_not_of(L'/') == std::wstring::npos;
}

DirCreate CreateDir(const std::wstring& path) {
  if (mkdir(Narrow(path).c_str(), 0755) == 0) return DirCreate::Created;
  if (errno == EEXIST) return DirCreate::AlreadyExisted;
  return DirCreate::Failed;
}

bool RemoveDir(const std::wstring& path) { return rmdir(Narrow(path).c_str()) == 0; }

bool RemoveFile(const std::wstring& path) { return unlink(Narrow(path).c_str()) == 0; }

bool ListDir(const std::wstring& path, std::vector<DirEntry>& entries) {
  entries.clear();
  const std::string base = Narrow(path);
  DIR* dir = opendir(base.c_str());
  if (dir == nullptr) return false;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = base + "/" + name;
    struct stat info;
    if (lstat(full.c_str(), &info) != 0) continue;
    const bool isLink = S_ISLNK(info.st_mode);
    if (isLink && stat(full.c_str(), &info) != 0) continue;
    entries.push_back({Utf8ToWide(name), S_ISDIR(info.st_mode),
                       S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0,
                       S_ISREG(info.st_mode), isLink});
  }
  closedir(dir);
  return true;
}

bool GetFileIdentity(const std::wstring& path, FileIdentity& identity) {
  struct stat info;
  if (!Stat(path, info)) return false;
  identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

namespace {
int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
}  // namespace

bool GetFileStamp(const std::wstring& path, FileStamp& stamp) {
  struct stat info;
  if (!Stat(path, info)) return false;
  stamp.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modifiedNs = Nanoseconds(info.st_mtim);
  stamp.changedNs = Nanoseconds(info.st_ctim);
  return true;
}

bool backend::VolumeFreeSpace(const std::wstring& path, uint64_t& bytes) {
  struct statvfs info;
  if (statvfs(Narrow(path).c_str(), &info) != 0) return false;
  bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

bool Rename(const std::wstring& from, const std::wstring& to) {
  return rename(Narrow(from).c_str(), Narrow(to).c_str()) == 0;
}

bool MoveReplace(const std::wstring& source, const std::wstring& target) {
  const std::string from = Narrow(source);
  const std::string to = Narrow(target);
  if (!FsyncPath(from, O_RDONLY)) return false;
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  const std::wstring folder = ParentPath(target);
  FsyncPath(folder.empty() ? std::string(".") : Narrow(folder), O_RDONLY | O_DIRECTORY);
  return true;
}

bool WriteFileAtomic(const std::wstring& path, const std::string& data) {
  std::string ignored;
  return WriteFileAtomic(path, data, ignored);
}

namespace {

// An open folder, closed when it goes.
struct OpenFolder {
  int fd = -1;
  explicit OpenFolder(const std::string& path)
      : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenFolder() {
    if (fd >= 0) close(fd);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
};

// Writes data as the new contents of name in folder; existing, when given, is the file replaced.
bool ReplaceInFolder(int folder, const std::string& name, const std::string& data,
                     const struct stat* existing) {
  const bool ownerChanges =
      existing != nullptr && (existing->st_uid != geteuid() || existing->st_gid != getegid());
  const mode_t finalMode = existing != nullptr ? existing->st_mode & 0777 : 0644;
  std::string copyName;
  const int fd = CreateCopy(folder, name, ownerChanges ? finalMode & 0700 : finalMode, copyName);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  if (ok && existing != nullptr) ok = TakeOverAttributes(fd, *existing);
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(folder, copyName.c_str(), folder, name.c_str()) == 0;
  if (!ok) {
    unlinkat(folder, copyName.c_str(), 0);
    return false;
  }
  fsync(folder);
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::wstring& path, const std::string& data, std::string& error) {
  std::wstring wideTarget;
  if (!FollowLinks(path, wideTarget)) {
    error = "the file cannot be read";
    return false;
  }
  const std::string target = Narrow(wideTarget);
  const size_t cut = target.find_last_of('/');
  const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
  const std::string parent =
      cut == std::string::npos ? "." : cut == 0 ? "/" : target.substr(0, cut);
  // The link was resolved once, here; from now on the folder is held open and everything is
  // done by name inside it, so that a link put in place meanwhile is never followed.
  const OpenFolder folder(parent);
  struct stat folderInfo;
  if (folder.fd >= 0 && fstat(folder.fd, &folderInfo) == 0 && !WritableByBits(folderInfo)) {
    error = "its folder is read-only";
    return false;
  }
  struct stat existing;
  const bool exists =
      folder.fd >= 0 && fstatat(folder.fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISREG(existing.st_mode) && !WritableByBits(existing)) {
    error = "the file is read-only";
    return false;
  }
  // Anything but a plain file (or nothing) under the resolved name came after the resolution.
  if (folder.fd < 0 || (exists && !S_ISREG(existing.st_mode)) ||
      !ReplaceInFolder(folder.fd, name, data, exists ? &existing : nullptr)) {
    error = "cannot write the file";
    return false;
  }
  return true;
}

bool IsExecutableInUse(const std::wstring& path) {
  const int fd = open(Narrow(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == ETXTBSY;
}

bool MakeExecutable(const std::wstring& path) { return chmod(Narrow(path).c_str(), 0755) == 0; }

bool IsSameFile(const std::wstring& a, const std::wstring& b) {
  struct stat first, second;
  return Stat(a, first) && Stat(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool CopyFileReplace(const std::wstring& source, const std::wstring& target) {
  File in;
  struct stat info;
  if (!in.OpenRead(source, true) || !Stat(source, info)) return false;
  const std::string to = Narrow(target);
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
  if (fd < 0) return false;
  bool ok = fchmod(fd, info.st_mode & 07777) == 0;
  std::string block(1 << 20, '\0');
  for (uint64_t at = 0; ok;) {
    const int64_t got = in.ReadAt(at, block.data(), block.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (size_t put = 0; ok && put < static_cast<size_t>(got);) {
      const ssize_t n = write(fd, block.data() + put, static_cast<size_t>(got) - put);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) put += static_cast<size_t>(n);
    }
    at += static_cast<uint64_t>(got);
  }
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

void File::NativeDeleter::operator()(Native* native) const { delete native; }

bool File::OpenRead(const std::wstring& path, bool sequential) {
  Close();
  // Opened without waiting, so that a pipe put where a file was expected is refused at once
  // instead of holding the program until something writes into it.
  const int fd = open(Narrow(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  // Only what reads like a file: a regular file, or a block device (a drive, a loop device over
  // an image), which holds a disc image as well as a file does.
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return false;
  }
  if (sequential) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  native_.reset(new Native{fd});
  return true;
}

bool File::Create(const std::wstring& path) {
  Close();
  const int fd = open(Narrow(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  native_.reset(new Native{fd});
  return true;
}

bool File::Close() {
  if (native_ == nullptr) return true;
  const int result = close(std::exchange(native_, nullptr)->fd);
  // After EINTR the descriptor is already gone on Linux; only a real error counts.
  return result == 0 || errno == EINTR;
}

bool File::Size(uint64_t& size) const {
  struct stat info;
  if (fstat(FdOf(native_), &info) != 0) return false;
  if (S_ISBLK(info.st_mode)) {
    // A device's size is not in its status (st_size is 0): the device itself knows where it ends.
    const off_t end = lseek(FdOf(native_), 0, SEEK_END);
    if (end < 0) return false;
    size = static_cast<uint64_t>(end);
    return true;
  }
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

int64_t File::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  for (;;) {
    const ssize_t got = pread(FdOf(native_), buffer, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool File::Write(const void* data, size_t n) {
  const auto* in = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = write(FdOf(native_), in, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool File::CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const {
  // copy_file_range spares the two copies through user memory that a read and a write cost; it
  // advances the destination's position just as write does.
  size_t done = 0;
  while (done < n) {
    off_t from = static_cast<off_t>(offset + done);
    const ssize_t moved =
        copy_file_range(FdOf(native_), &from, FdOf(destination.native_), nullptr, n - done, 0);
    if (moved > 0) {
      done += static_cast<size_t>(moved);
      continue;
    }
    if (moved == 0) return false;  // the source ends early
    if (errno == EINTR) continue;
    // Pairs of files the system cannot copy between (other file systems on old kernels, special
    // files) take the plain way.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF || errno == ETXTBSY) {
      break;
    }
    return false;
  }
  if (done == n) return true;
  return ReadExactAt(offset + done, buffer, n - done) &&
         destination.Write(static_cast<const char*>(buffer), n - done);
}

bool File::ReadThrough(uint64_t offset, size_t n, void* buffer) const {
  // sendfile into the null device pulls the bytes through the page cache, reporting any read error,
  // and the device drops them there, so they are never copied into this process.
  size_t done = 0;
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  while (sink >= 0 && done < n) {
    off_t from = static_cast<off_t>(offset + done);
    const ssize_t moved = sendfile(sink, FdOf(native_), &from, n - done);
    if (moved > 0) {
      done += static_cast<size_t>(moved);
      continue;
    }
    if (moved < 0 && errno == EINTR) continue;
    if (moved == 0 || (errno != EINVAL && errno != ENOSYS)) {
      close(sink);
      return false;
    }
    break;  // a file the system cannot send from reads the plain way
  }
  if (sink >= 0) close(sink);
  return done == n || ReadExactAt(offset + done, static_cast<char*>(buffer), n - done);
}

bool File::WriteAt(uint64_t offset, const void* data, size_t n) {
  const auto* in = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = pwrite(FdOf(native_), in, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    offset += static_cast<uint64_t>(put);
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool File::Truncate(uint64_t size) {
  return ftruncate(FdOf(native_), static_cast<off_t>(size)) == 0;
}

bool File::Flush() { return fsync(FdOf(native_)) == 0; }

}  // namespace platform
