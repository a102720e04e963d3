// Written with kSep and kSeparators only, so that the same text serves both systems.
#include "platform/paths.h"

#include "platform/text.h"

namespace platform {
namespace {

// Windows takes "/" wherever it takes "\" ("D:/Games/Vantrel" is as absolute as "D:\Games"), and
// players and scripts write it so; elsewhere "\" is a character of a name.
constexpr std::wstring_view kSeparators = kSep == L'\\' ? L"\\/" : L"/";

bool IsSeparator(wchar_t c) { return kSeparators.find(c) != std::wstring_view::npos; }

// How many leading characters of path are its root ("/" here; "C:\", "C:/", "\" or "/" on
// Windows), 0 for a relative path. The root is never cut off by ParentPath.
size_t RootLength(std::wstring_view path) {
  if constexpr (kSep == L'\\') {
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) return 3;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

}  // namespace

std::wstring ParentPath(std::wstring_view path) {
  const size_t root = RootLength(path);
  if (path.size() <= root) return std::wstring();
  const size_t sep = path.find_last_of(kSeparators);
  if (sep == std::wstring_view::npos) return std::wstring();
  if (sep < root) return std::wstring(path.substr(0, root));
  return std::wstring(path.substr(0, sep));
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
  std::wstring joined(folder);
  if (!joined.empty() && !IsSeparator(joined.back())) joined += kSep;
  joined += name;
  return joined;
}

bool IsAbsolutePath(std::wstring_view path) { return RootLength(path) > 0; }

std::wstring AbsoluteFrom(std::wstring_view folder, std::wstring_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::wstring(path);
  while (path.size() >= 2 && path[0] == L'.' && IsSeparator(path[1])) {
    path.remove_prefix(2);
    while (!path.empty() && IsSeparator(path[0])) path.remove_prefix(1);
  }
  if (path == L".") path = std::wstring_view();
  return path.empty() ? std::wstring(folder) : JoinPath(folder, path);
}

// Lives with the path arithmetic, not the codecs, so that both systems share one copy.
std::wstring NativePath(std::wstring_view slashPath) {
  std::wstring path(slashPath);
  for (wchar_t& unit : path) {
    if (unit == L'/') unit = kSep;
  }
  return path;
}

}  // namespace platform
