// The parts of files.h that need no system call of their own: they are built on the others.
#include "platform/files.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "platform/backend/environment.h"
#include "platform/backend/files.h"
#include "platform/paths.h"

namespace platform {

bool CreateDirs(const std::wstring& path, std::vector<std::wstring>* created) {
  if (path.empty()) return false;
  if (IsVolumeRoot(path) || PathExists(path)) return IsDirectory(path);
  // Outermost first: each level is made once the one above it stands.
  const std::wstring parent = ParentPath(path);
  if (!parent.empty()) CreateDirs(parent, created);
  const DirCreate made = CreateDir(path);
  if (made == DirCreate::Created && created != nullptr) created->push_back(path);
  return made != DirCreate::Failed && IsDirectory(path);
}

std::wstring AbsolutePath(const std::wstring& path) {
  if (path.empty() || IsAbsolutePath(path)) return path;
  const std::wstring folder = CurrentDirectory();
  return folder.empty() ? path : AbsoluteFrom(folder, path);
}

namespace {

struct SuffixSource {
  std::mutex lock;
  std::function<std::wstring()> replacement;
  std::random_device entropy;
};

SuffixSource& Suffixes() {
  static SuffixSource source;
  return source;
}

}  // namespace

std::wstring NextTemporarySuffix() {
  SuffixSource& source = Suffixes();
  const std::lock_guard<std::mutex> hold(source.lock);
  if (source.replacement) return source.replacement();
  // Twelve of 36 symbols: about 62 bits, drawn from the system's entropy each time, so that the
  // names the program used before say nothing about the next one.
  static constexpr wchar_t kSymbols[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<size_t> pick(0, 35);
  std::wstring suffix(12, L'0');
  for (wchar_t& symbol : suffix) symbol = kSymbols[pick(source.entropy)];
  return suffix;
}

void SetTemporarySuffixSource(std::function<std::wstring()> source) {
  const std::lock_guard<std::mutex> hold(Suffixes().lock);
  Suffixes().replacement = std::move(source);
}

namespace {

// VNR_FREE_SPACE_LIMIT, when it holds nothing but decimal digits and fits in 64 bits.
bool FreeSpaceLimit(uint64_t& limit) {
  const std::optional<std::string> text = backend::EnvironmentValue("VNR_FREE_SPACE_LIMIT");
  if (!text || text->empty()) return false;
  uint64_t value = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  limit = value;
  return true;
}

}  // namespace

bool FreeSpace(const std::wstring& path, uint64_t& bytes) {
  if (!backend::VolumeFreeSpace(path, bytes)) return false;
  uint64_t limit = 0;
  if (FreeSpaceLimit(limit)) bytes = std::min(bytes, limit);
  return true;
}

File::File() = default;
File::~File() { Close(); }
File::File(File&& other) noexcept = default;

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = std::move(other.native_);
  }
  return *this;
}

bool File::ReadExactAt(uint64_t offset, void* buffer, size_t n) const {
  auto* out = static_cast<char*>(buffer);
  while (n > 0) {
    const int64_t got = ReadAt(offset, out, n);
    if (got <= 0) return false;
    out += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool ReadWholeFile(const std::wstring& path, std::string& data, uint64_t limit) {
  File file;
  uint64_t size = 0;
  if (!file.OpenRead(path, true) || !file.Size(size) || size > limit) return false;
  data.resize(static_cast<size_t>(size));
  return size == 0 || file.ReadExactAt(0, data.data(), data.size());
}

}  // namespace platform
