#include "ops/run_folder.h"

#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/temp_dir.h"
#include "platform/text.h"

namespace core {
namespace {

constexpr wchar_t kPrefix[] = L"vnr-run-";
constexpr wchar_t kLockSuffix[] = L".lock";
// Names tried before giving up: far more runs than one user ever has at once.
constexpr int kNamesTried = 1000;

bool EndsWith(const std::wstring& text, std::wstring_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The folders whose runs have ended: their lock is free. A folder without a lock file lost it to a
// run killed while it removed the folder, which removes the folder first.
void SweepEndedRuns(const std::wstring& temp) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(temp, entries)) return;
  for (const platform::DirEntry& entry : entries) {
    if (entry.name.rfind(kPrefix, 0) != 0) continue;
    if (entry.isDir && !entry.isLink) {
      if (!platform::PathExists(temp + entry.name + kLockSuffix)) RemoveTree(temp + entry.name);
      continue;
    }
    if (!EndsWith(entry.name, kLockSuffix)) continue;
    platform::FileLock lock;
    std::string ignored;
    if (lock.TryLock(temp + entry.name, ignored) != platform::FileLock::Outcome::Locked) continue;
    RemoveTree(temp + entry.name.substr(0, entry.name.size() - std::size(kLockSuffix) + 1));
    lock.Release(true);
  }
}

}  // namespace

void SweepEndedRunFolders() {
  const std::wstring temp = platform::TempDir();
  if (!temp.empty()) SweepEndedRuns(temp);
}

void RemoveTree(const std::wstring& path) {
  if (platform::KindOf(path, false) == platform::FileKind::Directory) {
    std::vector<platform::DirEntry> children;
    if (platform::ListDir(path, children))
      for (const platform::DirEntry& child : children)
        RemoveTree(path + platform::kSep + child.name);
    platform::RemoveDir(path);
    return;
  }
  platform::RemoveFile(path);
}

bool RunFolder::Make() {
  Remove();
  const std::wstring temp = platform::TempDir();
  if (temp.empty()) return false;
  SweepEndedRuns(temp);
  // The first name whose lock is free: the lock, not the name, tells the runs apart.
  for (int n = 0; n < kNamesTried; ++n) {
    const std::wstring folder = temp + kPrefix + std::to_wstring(n);
    std::string ignored;
    const platform::FileLock::Outcome lock = lock_.TryLock(folder + kLockSuffix, ignored);
    if (lock == platform::FileLock::Outcome::Failed) return false;  // no lock file can be made
    if (lock == platform::FileLock::Outcome::Busy) continue;
    // The lock is ours: whatever stands under the name was left by a run that has ended.
    RemoveTree(folder);
    if (platform::CreateDir(folder) == platform::DirCreate::Created) {
      path_ = folder + platform::kSep;
      return true;
    }
    lock_.Release(true);
  }
  return false;
}

void RunFolder::Remove() {
  if (!lock_.Held()) return;
  RemoveTree(path_.substr(0, path_.size() - 1));
  lock_.Release(true);
  path_.clear();
}

}  // namespace core
