#include "sources/disc.h"

#include <cwctype>

#include "core/events.h"
#include "platform/text.h"

namespace core {

std::wstring LowerPath(std::wstring_view path) {
  std::wstring lower(path);
  for (wchar_t& unit : lower) unit = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(unit)));
  return lower;
}

bool Disc::Open(const std::wstring& path, std::string& error) {
  root = path;
  if (!platform::PathExists(path)) {
    error = "not found: " + PathForDisplay(path);
    return false;
  }
  const platform::FileKind kind = platform::KindOf(path);
  if (kind == platform::FileKind::Directory) {
    std::vector<platform::FileIdentity> ancestors;
    WalkFolder(path, std::wstring(), ancestors);
  } else if (kind == platform::FileKind::Other) {
    // A pipe or a socket would keep the install waiting, or feed it endless bytes.
    error = PathForDisplay(path) + " is neither a disc image file nor a folder";
    return false;
  } else if (!OpenImage(error)) {
    return false;
  }
  if (!RefuseUnsafeNames(error)) return false;
  BuildIndex();
  return true;
}

// A name that holds a control character is cut short by the file system (a NUL ends a path, so
// "readme.txt\0.evil" would replace readme.txt) or forges lines wherever it is shown: a disc that
// holds one is refused whole, as a package that holds one is.
bool Disc::RefuseUnsafeNames(std::string& error) {
  for (const Entry& entry : entries) {
    const std::string name = platform::WideToUtf8(entry.path);
    if (!HasControlCharacters(name)) continue;
    error = "unsafe file name in " + PathForDisplay(root) + ": " + EscapeControls(name);
    entries.clear();
    return false;
  }
  return true;
}

const Entry* Disc::Find(const std::wstring& path) const {
  const auto found = index.find(LowerPath(path));
  return found == index.end() ? nullptr : &entries[found->second];
}

void Disc::BuildIndex() {
  index.clear();
  for (size_t position = 0; position < entries.size(); ++position) {
    index[LowerPath(entries[position].path)] = position;
  }
}

}  // namespace core
