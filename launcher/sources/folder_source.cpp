// The folder walk: a folder extracted from a disc serves in place of the image.
#include <algorithm>

#include "platform/text.h"
#include "sources/disc.h"

namespace core {

// A link or junction that leads back to a folder being walked would otherwise make the walk
// endless, so a folder already on the current path is not entered again. Any other folder reached
// through a link is walked like an ordinary one.
void Disc::WalkFolder(const std::wstring& folder, const std::wstring& prefix,
                      std::vector<platform::FileIdentity>& ancestors) {
  platform::FileIdentity identity;
  if (!platform::GetFileIdentity(folder, identity)) return;
  if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) return;
  std::vector<platform::DirEntry> children;
  if (!platform::ListDir(folder, children)) return;
  ancestors.push_back(identity);
  for (const platform::DirEntry& child : children) {
    if (child.isDir) {
      WalkFolder(folder + platform::kSep + child.name, prefix + child.name + platform::kSep,
                 ancestors);
    } else if (child.isRegular) {
      entries.push_back({prefix + child.name, child.size, 0});
    }
  }
  ancestors.pop_back();
}

}  // namespace core
