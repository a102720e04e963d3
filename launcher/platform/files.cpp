// The parts of files.h that need no system call of their own: they are built on the others.
#include "platform/files.h"

#include <mutex>
#include <random>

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

bool ReadWholeFile(const std::wstring& path, std::string& data, uint64_t limit) {
  File file;
  uint64_t size = 0;
  if (!file.OpenRead(path, true) || !file.Size(size) || size > limit) return false;
  data.resize(static_cast<size_t>(size));
  return size == 0 || file.ReadExactAt(0, data.data(), data.size());
}

}  // namespace platform
