#include "platform/known_folders.h"

#include <windows.h>
#include <shlobj.h>

namespace platform {
namespace {

const KNOWNFOLDERID& FolderId(KnownFolderId id) {
  switch (id) {
    case KnownFolderId::LocalAppData: return FOLDERID_LocalAppData;
    case KnownFolderId::Profile: return FOLDERID_Profile;
    case KnownFolderId::Desktop: return FOLDERID_Desktop;
    case KnownFolderId::Programs: return FOLDERID_Programs;
  }
  return FOLDERID_LocalAppData;
}

}  // namespace

std::wstring KnownFolder(KnownFolderId id) {
  wchar_t* path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FolderId(id), 0, nullptr, &path)) && path != nullptr)
    folder = path;
  // The shell's buffer is released whether or not the call succeeded.
  CoTaskMemFree(path);
  return folder;
}

// Every Windows user reads these paths as they are; there is no shorter name that all know.
std::wstring KnownFolderShownName(KnownFolderId id) { return KnownFolder(id); }

}  // namespace platform
