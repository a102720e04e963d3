// The Win32 file API. Paths go to the system as given: callers join with the native separator.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>

#include "platform/backend/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/handle.h"

namespace platform {

struct File::Native {
  OwnedHandle handle;
  // Where Write puts its next bytes. Positional reads and writes leave it alone, as pread and
  // pwrite do; the system's own file pointer is moved by every OVERLAPPED call and so not used.
  uint64_t position = 0;
};

namespace {

// The largest piece one ReadFile or WriteFile call takes.
constexpr size_t kMaxIo = 1u << 30;

DWORD Attributes(const std::wstring& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

template <typename OwnedNative>
HANDLE HandleOf(const OwnedNative& native) {
  return native != nullptr ? native->handle.Get() : INVALID_HANDLE_VALUE;
}

// Opens what path leads to (links followed; folders too) only to ask about it.
OwnedHandle OpenForQuery(const std::wstring& path) {
  return OwnedHandle(CreateFileW(path.c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool QueryInfo(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const OwnedHandle handle = OpenForQuery(path);
  return handle.Valid() && GetFileInformationByHandle(handle.Get(), &info) != 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The system's text for an error code, in lower case and without its closing full stop and line
// break, like every error text of the program.
std::string ReasonOf(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.'))
    reason.pop_back();
  for (wchar_t& c : reason) c = static_cast<wchar_t>(std::towlower(c));
  return WideToUtf8(reason);
}

// Creates path and its missing parents, outermost first; the system's reason when it cannot.
bool CreateFolderChain(const std::wstring& path, std::vector<std::wstring>* created,
                       std::string& reason) {
  const DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && OpenForQuery(path).Valid()) return true;
    reason = ReasonOf(ERROR_DIRECTORY);
    return false;
  }
  const std::wstring parent = ParentPath(path);
  if (!parent.empty() && !IsVolumeRoot(parent) && !CreateFolderChain(parent, created, reason))
    return false;
  if (!CreateDirectoryW(path.c_str(), nullptr)) {
    reason = ReasonOf(GetLastError());
    return false;
  }
  if (created != nullptr) created->push_back(path);
  return true;
}

}  // namespace

std::string LastErrorReason() {
  const DWORD code = GetLastError();
  return code == ERROR_SUCCESS ? std::string() : ReasonOf(code);
}

void ClearLastError() { SetLastError(ERROR_SUCCESS); }

FileKind KindOf(const std::wstring& path, bool followLinks) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
  if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::Link;
  // What a link leads to: the attributes above are the link's own.
  const OwnedHandle handle = OpenForQuery(path);
  if (!handle.Valid()) return FileKind::Missing;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle.Get(), &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return FileKind::Directory;
  switch (GetFileType(handle.Get())) {
    case FILE_TYPE_DISK:
      return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::BlockDevice : FileKind::Regular;
    default: return FileKind::Other;  // a pipe, a console, a serial port
  }
}

bool PrepareWritableFolder(const std::wstring& path, std::vector<std::wstring>* created,
                           std::string& reason) {
  if (!CreateFolderChain(path, created, reason)) return false;
  // Only a file really made there proves it: access lists and read-only media say no here.
  const std::wstring probe =
      JoinPath(path, L".vnr-write-test-" + std::to_wstring(GetCurrentProcessId()));
  const OwnedHandle handle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                       nullptr));
  if (!handle.Valid()) {
    reason = ReasonOf(GetLastError());
    return false;
  }
  return true;
}

std::wstring CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return std::wstring();
  std::wstring folder(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, folder.data());
  if (written == 0 || written >= length) return std::wstring();
  folder.resize(written);
  return folder;
}

bool Rename(const std::wstring& from, const std::wstring& to) {
  // Write-through: the install's journal counts on a move being on the disk once it returns.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         0;
}

bool PathExists(const std::wstring& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(const std::wstring& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool FileSize(const std::wstring& path, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return true;
}

bool IsVolumeRoot(const std::wstring& path) {
  // "", "\", "C:" and "C:\" (with any number of separators after them).
  size_t start = 0;
  if (path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0])) start = 2;
  return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), IsSeparator);
}

DirCreate CreateDir(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return DirCreate::Created;
  return GetLastError() == ERROR_ALREADY_EXISTS ? DirCreate::AlreadyExisted : DirCreate::Failed;
}

bool RemoveDir(const std::wstring& path) { return RemoveDirectoryW(path.c_str()) != 0; }

bool RemoveFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

bool ListDir(const std::wstring& path, std::vector<DirEntry>& entries) {
  entries.clear();
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(JoinPath(path, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    DirEntry entry;
    entry.name = name;
    entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    DWORD attributes = found.dwFileAttributes;
    uint64_t size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    if (entry.isLink) {
      // The entry describes the link itself; what it leads to is asked for on its own, and a
      // link that leads nowhere is left out, as a dangling one is elsewhere.
      BY_HANDLE_FILE_INFORMATION target;
      if (!QueryInfo(JoinPath(path, name), target)) continue;
      attributes = target.dwFileAttributes;
      size = (uint64_t{target.nFileSizeHigh} << 32) | target.nFileSizeLow;
    }
    entry.isDir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.isRegular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    entry.size = entry.isRegular ? size : 0;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool GetFileIdentity(const std::wstring& path, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!QueryInfo(path, info)) return false;
  identity = {info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

namespace {
// FILETIME counts 100 ns steps since 1601-01-01; the stamps count nanoseconds since 1970.
constexpr int64_t kFileTimeAt1970 = 116'444'736'000'000'000;
int64_t UnixNanoseconds(const LARGE_INTEGER& fileTime) {
  return (fileTime.QuadPart - kFileTimeAt1970) * 100;
}
}  // namespace

bool GetFileStamp(const std::wstring& path, FileStamp& stamp) {
  const OwnedHandle handle = OpenForQuery(path);
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &info) ||
      !GetFileInformationByHandleEx(handle.Get(), FileBasicInfo, &times, sizeof times))
    return false;
  stamp.identity = {info.dwVolumeSerialNumber,
                    (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  stamp.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  stamp.modifiedNs = UnixNanoseconds(times.LastWriteTime);
  stamp.changedNs = UnixNanoseconds(times.ChangeTime);
  return true;
}

bool backend::VolumeFreeSpace(const std::wstring& path, uint64_t& bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

bool MoveReplace(const std::wstring& source, const std::wstring& target) {
  // The data first: write-through covers the name change, not what the file holds.
  {
    const OwnedHandle file(CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    if (!file.Valid() || !FlushFileBuffers(file.Get())) return false;
  }
  return MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace {

// The file path finally names, asked once of the system: the final path of what an open of it
// reaches, its symbolic links and junctions followed, so that a replacement lands where a link
// points and the link stays. A name that reaches nothing is taken as it is (a new file). False
// for a link the system cannot follow to an end: one that leads round in a circle.
bool ResolveTarget(const std::wstring& path, std::wstring& target) {
  const OwnedHandle handle = OpenForQuery(path);
  if (!handle.Valid()) {
    const DWORD reason = GetLastError();
    if (reason == ERROR_CANT_RESOLVE_FILENAME || reason == ERROR_CANT_ACCESS_FILE) return false;
    target = path;
    return true;
  }
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle.Get(), final.data(),
                                                   static_cast<DWORD>(final.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return false;
    if (length < final.size()) {
      final.resize(length);
      break;
    }
    final.resize(length);
  }
  // The answer has the long-path form: "\\?\C:\..." or "\\?\UNC\server\...".
  if (final.starts_with(L"\\\\?\\UNC\\")) target = L"\\\\" + final.substr(8);
  else if (final.starts_with(L"\\\\?\\")) target = final.substr(4);
  else target = std::move(final);
  return true;
}

// A name taken (a file, or a link planted by someone who may write in the folder) is passed over:
// the copy is only ever a file this call made itself. Other failures end the search at once.
constexpr int kTemporaryNameTries = 100;

// Creates the copy beside target, only where nothing has its name (a link there is not
// followed), with the replaced file's attributes from the start.
OwnedHandle CreateCopy(const std::wstring& target, DWORD attributes, std::wstring& copy) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    copy = target + L".tmp" + NextTemporarySuffix();
    OwnedHandle handle(CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    const DWORD reason = GetLastError();
    if (handle.Valid() || (reason != ERROR_FILE_EXISTS && reason != ERROR_ALREADY_EXISTS))
      return handle;
  }
  return OwnedHandle();
}

bool WriteAll(HANDLE file, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, kMaxIo));
    DWORD put = 0;
    if (!WriteFile(file, data.data() + done, piece, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

// The attributes a replacement keeps: the ones a user sets on a file, never "read-only" (such a
// file is refused before) or the ones the system keeps for itself.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool WriteFileAtomic(const std::wstring& path, const std::string& data) {
  std::string ignored;
  return WriteFileAtomic(path, data, ignored);
}

// The profile functions and the file API refuse a read-only file; the reason is told apart from
// any other failure, as the settings screens say it.
bool WriteFileAtomic(const std::wstring& path, const std::string& data, std::string& error) {
  std::wstring target;
  if (!ResolveTarget(path, target)) {
    error = "the file cannot be read";
    return false;
  }
  const DWORD existing = GetFileAttributesW(target.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) != 0) {
    error = "the file is read-only";
    return false;
  }
  const DWORD attributes = existing == INVALID_FILE_ATTRIBUTES || (existing & kKeptAttributes) == 0
                               ? FILE_ATTRIBUTE_NORMAL
                               : existing & kKeptAttributes;
  std::wstring copy;
  OwnedHandle file = CreateCopy(target, attributes, copy);
  if (!file.Valid()) {
    error = "cannot write the file";
    return false;
  }
  // The data first: write-through covers the name change, not what the file holds.
  bool ok = WriteAll(file.Get(), data) && FlushFileBuffers(file.Get()) != 0;
  ok = file.Reset() && ok;
  ok = ok && MoveFileExW(copy.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    DeleteFileW(copy.c_str());
    error = "cannot write the file";
    return false;
  }
  return true;
}

bool IsExecutableInUse(const std::wstring& path) {
  // A running program's file is mapped for execution: an exclusive open for writing is refused.
  const OwnedHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (file.Valid()) return false;
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Windows starts any .exe that can be read; there is no mark to set.
bool MakeExecutable(const std::wstring& path) { return IsRegularFile(path); }

bool IsSameFile(const std::wstring& a, const std::wstring& b) {
  FileIdentity first, second;
  return GetFileIdentity(a, first) && GetFileIdentity(b, second) && first == second;
}

bool CopyFileReplace(const std::wstring& source, const std::wstring& target) {
  // Only a copy that started may take the target away with it.
  if (!IsRegularFile(source)) return false;
  if (CopyFileW(source.c_str(), target.c_str(), FALSE)) return true;
  DeleteFileW(target.c_str());
  return false;
}

void File::NativeDeleter::operator()(Native* native) const { delete native; }

bool File::OpenRead(const std::wstring& path, bool sequential) {
  Close();
  OwnedHandle handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING,
                                 sequential ? FILE_FLAG_SEQUENTIAL_SCAN : FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  // Only what reads like a file: never a pipe or a console, whose reads may wait forever.
  if (!handle.Valid() || GetFileType(handle.Get()) != FILE_TYPE_DISK) return false;
  native_.reset(new Native());
  native_->handle = std::move(handle);
  return true;
}

bool File::Create(const std::wstring& path) {
  Close();
  OwnedHandle handle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.Valid()) return false;
  native_.reset(new Native());
  native_->handle = std::move(handle);
  return true;
}

bool File::Close() {
  if (native_ == nullptr) return true;
  return std::exchange(native_, nullptr)->handle.Reset();
}

bool File::Size(uint64_t& size) const {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(HandleOf(native_), &length)) return false;
  size = static_cast<uint64_t>(length.QuadPart);
  return true;
}

int64_t File::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (!ReadFile(HandleOf(native_), buffer, static_cast<DWORD>(std::min(n, kMaxIo)), &got, &at))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

bool File::Write(const void* data, size_t n) {
  if (native_ == nullptr) return false;
  if (!WriteAt(native_->position, data, n)) return false;
  native_->position += n;
  return true;
}

bool File::CopyRangeTo(uint64_t offset, size_t n, File& destination, void* buffer) const {
  return ReadExactAt(offset, buffer, n) && destination.Write(buffer, n);
}

bool File::ReadThrough(uint64_t offset, size_t n, void* buffer) const {
  return ReadExactAt(offset, buffer, n);
}

bool File::WriteAt(uint64_t offset, const void* data, size_t n) {
  const auto* in = static_cast<const char*>(data);
  while (n > 0) {
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    if (!WriteFile(HandleOf(native_), in, static_cast<DWORD>(std::min(n, kMaxIo)), &put, &at) ||
        put == 0)
      return false;
    in += put;
    offset += put;
    n -= put;
  }
  return true;
}

bool File::Truncate(uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(HandleOf(native_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool File::Flush() { return FlushFileBuffers(HandleOf(native_)) != 0; }

}  // namespace platform

