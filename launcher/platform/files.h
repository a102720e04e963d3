// Files and folders. Every path is a wide string; every failure is a false result with a short
// lower-case error text where the caller may want to show one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The system's reason, in lower case, for the last call of this thread that failed ("no space left
// on device", "file name too long"). Read it right after the failing call, before any other.
// Empty when no call has failed since ClearLastError: a file that simply ended early, say.
std::string LastErrorReason();
void ClearLastError();

// True when something exists at path and its attributes can be read (a folder counts).
bool PathExists(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
bool IsRegularFile(const std::wstring& path);
bool FileSize(const std::wstring& path, uint64_t& size);

// What a name in the file system stands for.
enum class FileKind {
  Missing,
  Regular,
  Directory,
  // A disc or a drive as a whole (a loop device over an image counts): readable like a file.
  BlockDevice,
  // Only when links are not followed: the name is a symbolic link (or a junction).
  Link,
  // A pipe, a socket, a character device: reading one may wait forever or never end.
  Other,
};
// What is at path. With followLinks a link is seen through (one that leads nowhere is Missing);
// without it the name itself is described.
FileKind KindOf(const std::wstring& path, bool followLinks = true);

enum class DirCreate { Created, AlreadyExisted, Failed };
// True for a path that names a volume root or nothing at all (C:\ on Windows, / here): such a
// path is taken to exist and is never created.
bool IsVolumeRoot(const std::wstring& path);

// Creates one folder level; the parent must exist.
DirCreate CreateDir(const std::wstring& path);
// Creates path and every missing folder above it; true when path is a folder afterwards. created,
// when given, receives each folder this call made, the outermost first, so that a caller can
// remove exactly those again.
bool CreateDirs(const std::wstring& path, std::vector<std::wstring>* created = nullptr);
// Makes sure path is a folder this user can create files in: creates it and its missing parents
// (each folder made is appended to created, when given, outermost first), then creates a file in
// it and removes it again. On failure reason holds the system's reason in lower case ("permission
// denied", "not a directory", "read-only file system").
bool PrepareWritableFolder(const std::wstring& path, std::vector<std::wstring>* created,
                           std::string& reason);
// Removes an empty folder only.
bool RemoveDir(const std::wstring& path);
bool RemoveFile(const std::wstring& path);

struct DirEntry {
  std::wstring name;
  bool isDir = false;  // of what the entry leads to, links followed
  uint64_t size = 0;
  // A plain file (not a folder, device, pipe or socket).
  bool isRegular = false;
  // The entry itself is a symbolic link (or a junction); the fields above describe its target.
  bool isLink = false;
};
// The entries of one folder without "." and "..", in no particular order.
bool ListDir(const std::wstring& path, std::vector<DirEntry>& entries);

// What a folder or file is, independent of the path that reaches it: two paths with the same
// identity (through a link or a junction) lead to the same object.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t node = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool GetFileIdentity(const std::wstring& path, FileIdentity& identity);

// What a check of a file's bytes can be tied to: the file itself, its size and its times, in
// nanoseconds since 1970-01-01 UTC (the epoch of std::chrono::system_clock). The change time is
// the system's own (the inode's ctime, NTFS's ChangeTime): every write or rename moves it, and no
// program can set it back, as one can the modification time.
struct FileStamp {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// Links followed.
bool GetFileStamp(const std::wstring& path, FileStamp& stamp);

// The working folder of the process; empty when it cannot be had (it was removed).
std::wstring CurrentDirectory();
// path made absolute against the working folder (see AbsoluteFrom); unchanged when absolute,
// empty, or when the working folder cannot be had.
std::wstring AbsolutePath(const std::wstring& path);

// Bytes available to this user on the volume that holds path.
//
// Tests stand in for a nearly full disk with the environment variable VNR_FREE_SPACE_LIMIT (a
// decimal byte count): the answer is then the smaller of the real free space and that limit. The
// limit can only make a caller more careful; it never reports more space than the volume has.
bool FreeSpace(const std::wstring& path, uint64_t& bytes);

// Gives a file, link or folder another name on the same volume, replacing a file that has that
// name. The name itself moves: a link is never followed, and nothing is copied.
bool Rename(const std::wstring& from, const std::wstring& to);

// Replaces target with source durably: the data reaches the disk before the name changes, and the
// name change reaches the disk before the call returns.
bool MoveReplace(const std::wstring& source, const std::wstring& target);

// The whole file into memory; limit guards against reading a huge file by mistake.
bool ReadWholeFile(const std::wstring& path, std::string& data, uint64_t limit = UINT64_MAX);
// Writes data beside path and moves it into place, so that a crash never leaves half a file.
// A link at path is written through: the file it names is replaced and the link stays. The
// replacement keeps the file's permissions (and its owner where this user may set it). A
// read-only file, or a file in a read-only folder, is refused as the Windows file API refuses
// it: false with "the file is read-only" or "its folder is read-only".
// The copy is made under a name nobody can foresee and only if nothing has that name yet, with
// the file's permissions from its first moment, so that no one who may write in the folder can
// read the new contents early or redirect the write with a link planted under the copy's name.
// A link that leads round in a circle is refused as an unreadable file: false with "the file
// cannot be read".
bool WriteFileAtomic(const std::wstring& path, const std::string& data, std::string& error);
bool WriteFileAtomic(const std::wstring& path, const std::string& data);

// The copy WriteFileAtomic writes is named like the file, followed by ".tmp" and a suffix. Each
// suffix is twelve random letters and digits; a name already taken is passed over for the next.
std::wstring NextTemporarySuffix();
// Tests hand in their own source of suffixes, to know every name the writer can choose; an empty
// function brings the random ones back.
void SetTemporarySuffixSource(std::function<std::wstring()> source);

// True while a running program holds the executable at path open for execution.
bool IsExecutableInUse(const std::wstring& path);

// Marks a file executable by its owner and others (payload programs).
bool MakeExecutable(const std::wstring& path);

// True when both paths name one existing file (the file system decides, so links, "." and
// letter case on a case-insensitive volume all count as the same file).
bool IsSameFile(const std::wstring& a, const std::wstring& b);

// Copies source over target (created or replaced), keeping the source's permission bits. A copy
// that fails part way removes what it wrote.
bool CopyFileReplace(const std::wstring& source, const std::wstring& target);

// A file opened for reading or writing. Reads are positional so one handle can serve several
// readers in turn; writes append at the current end.
class File {
 public:
  File();
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // sequential hints the system to read ahead (whole-file copies and hashes). Only a regular
  // file or a block device opens; anything else (a folder, a pipe, a socket) is refused at once,
  // never waited on.
  bool OpenRead(const std::wstring& path, bool sequential = false);
  // Creates or truncates.
  bool Create(const std::wstring& path);
  bool IsOpen() const { return native_ != nullptr; }
  // False when the system reports a failure on closing (a write it could not complete); a file
  // that was not open closes fine.
  bool Close();

  // For a block device, the size of the device.
  bool Size(uint64_t& size) const;
  // Reads up to n bytes at offset; returns the count read (0 at the end), or -1 on error.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t n) const;
  // Reads exactly n bytes at offset or fails.
  bool ReadExactAt(uint64_t offset, void* buffer, size_t n) const;
  // Writes all n bytes or fails.
  bool Write(const void* data, size_t n);
  // Copies exactly n bytes of this file, from offset on, to the current end of destination. The
  // system moves the bytes itself where it can; otherwise they pass through buffer, which holds at
  // least n bytes. False when fewer than n bytes could be read or written.
  bool CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const;
  // Reads exactly n bytes at offset only to learn that they can be read, and drops them. The system
  // drops them itself where it can, without copying them out; otherwise they pass through buffer,
  // which holds at least n bytes.
  bool ReadThrough(uint64_t offset, size_t n, void* buffer) const;
  // Sets the file's length (a sparse extension where the file system allows it).
  bool Truncate(uint64_t size);
  bool WriteAt(uint64_t offset, const void* data, size_t n);
  bool Flush();

 private:
  struct Native;  // the open file as each system keeps it
  // Defined by the backend beside Native, so that the portable part moves and drops a File
  // without knowing what is in it.
  struct NativeDeleter {
    void operator()(Native* native) const;
  };
  std::unique_ptr<Native, NativeDeleter> native_;
};

}  // namespace platform
