// The parts of files.h that need no system call of their own: they are built on the others.
#include "platform/files.h"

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

bool ReadWholeFile(const std::wstring& path, std::string& data, uint64_t limit) {
  File file;
  uint64_t size = 0;
  if (!file.OpenRead(path, true) || !file.Size(size) || size > limit) return false;
  data.resize(static_cast<size_t>(size));
  return size == 0 || file.ReadExactAt(0, data.data(), data.size());
}

}  // namespace platform
