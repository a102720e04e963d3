#include "sources/write_journal.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {
namespace {

// A name beside path that no game file has and that says whose it is: hidden, the original name
// kept so that a person who finds one after a crash can tell what it was.
std::wstring PrivateNameFor(const std::wstring& path) {
  const std::wstring folder = platform::ParentPath(path);
  const std::wstring name = path.substr(folder.empty() ? 0 : folder.size() + 1);
  const std::wstring stem = L"." + name + L".vnr-replaced";
  std::wstring candidate = platform::JoinPath(folder, stem);
  for (int attempt = 1; platform::KindOf(candidate, false) != platform::FileKind::Missing; ++attempt)
    candidate = platform::JoinPath(folder, stem + L"-" + std::to_wstring(attempt));
  return candidate;
}

// Removes folder when nothing but empty folders is left below it. Only called on folders this run
// created, so whatever is inside them came from this run too.
void RemoveEmptyTree(const std::wstring& folder) {
  std::vector<platform::DirEntry> children;
  if (platform::ListDir(folder, children))
    for (const auto& child : children)
      if (child.isDir && !child.isLink) RemoveEmptyTree(folder + platform::kSep + child.name);
  platform::RemoveDir(folder);
}

}  // namespace

bool WriteJournal::BeforeWrite(const std::wstring& path) {
  if (!seen_.insert(path).second) return true;
  const platform::FileKind kind = platform::KindOf(path, false);
  if (kind != platform::FileKind::Missing && kind != platform::FileKind::Directory) {
    const std::wstring aside = PrivateNameFor(path);
    if (!platform::Rename(path, aside)) {
      seen_.erase(path);
      return false;
    }
    movedAside_.emplace_back(path, aside);
  }
  written_.push_back(path);
  return true;
}

void WriteJournal::Undo() {
  for (auto it = written_.rbegin(); it != written_.rend(); ++it) platform::RemoveFile(*it);
  for (auto it = movedAside_.rbegin(); it != movedAside_.rend(); ++it)
    platform::Rename(it->second, it->first);
  for (auto it = createdDirs_.rbegin(); it != createdDirs_.rend(); ++it) RemoveEmptyTree(*it);
  Clear();
}

void WriteJournal::Keep() {
  for (const auto& [original, aside] : movedAside_) platform::RemoveFile(aside);
  Clear();
}

void WriteJournal::Clear() {
  written_.clear();
  seen_.clear();
  movedAside_.clear();
  createdDirs_.clear();
}

}  // namespace core
