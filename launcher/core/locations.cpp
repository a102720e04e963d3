/*
 * Recognises an install by two files on disk and finds it again by trying the program's own folder
 * first, then the folder recorded in the key store. A path over its length limit counts as absent
 * rather than as an error, so callers see only a folder or an empty result. The functions for
 * default and user folders just join strings and check nothing on disk. No result is kept between
 * calls.
 */
#include "core/locations.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/text.h"

namespace core {
namespace {

using platform::NativePath;

// The limits of the Windows reads that FindInstallDir mirrors: MAX_PATH for the program's own
// path, and a 520-unit buffer (terminator included) for the registered folder.
constexpr size_t kMaxProgramPath = 260;
constexpr size_t kMaxRegisteredPath = 519;
constexpr size_t kMaxVersionLine = 63;

// The longest path accepted is 259 units; from 260 on the folder is empty, which IsInstalled
// rejects and InstallDirCandidates leaves out.
std::wstring FolderOf(const std::wstring& program) {
  if (program.size() >= kMaxProgramPath) return std::wstring();
  return platform::ParentPath(program);
}

}  // namespace

// Without the empty check, an empty dir would have both files looked up from the file system root.
bool IsInstalled(const std::wstring& dir) {
  return !dir.empty() && platform::PathExists(dir + NativePath(L"/vantrel.exe")) &&
         platform::PathExists(dir + NativePath(L"/game/default.img"));
}

std::wstring FindInstallDir() { return FindInstallDirFor(platform::ProgramPath()); }

std::vector<std::wstring> InstallDirCandidates() {
  std::vector<std::wstring> candidates;
  const std::wstring own = FolderOf(platform::ProgramPath());
  if (!own.empty()) candidates.push_back(own);
  std::wstring registered;
  // A registered folder spelled exactly like the program's own is dropped, so the list holds no
  // duplicate.
  if (platform::KeyStoreRead(kRegistryKey, kRegistryInstallLocation, registered) &&
      !registered.empty() && registered.size() <= kMaxRegisteredPath && registered != own)
    candidates.push_back(registered);
  return candidates;
}

std::wstring FindInstallDirFor(const std::wstring& programPath) {
  // A launcher started from inside an install always manages that install.
  const std::wstring own = FolderOf(programPath);
  if (IsInstalled(own)) return own;
  std::wstring registered;
  if (!platform::KeyStoreRead(kRegistryKey, kRegistryInstallLocation, registered)) return {};
  if (registered.size() > kMaxRegisteredPath) return {};
  return IsInstalled(registered) ? registered : std::wstring();
}

std::wstring DefaultInstallDir() {
  std::wstring profile = platform::KnownFolder(platform::KnownFolderId::Profile);
  if (profile.empty()) profile = L"C:";
  return profile + NativePath(L"/Games/VantrelRecomp");
}

std::wstring UserDataDir() {
  return platform::KnownFolder(platform::KnownFolderId::LocalAppData) +
         NativePath(L"/VantrelRecomp");
}

std::wstring UserSettingsPath() { return UserDataDir() + NativePath(L"/settings.ini"); }

std::wstring ReadInstalledVersion(const std::wstring& dir) {
  platform::File file;
  if (!file.OpenRead(dir + NativePath(L"/version.txt"))) return {};
  char line[kMaxVersionLine];
  // Reads once, so a first line longer than 63 bytes is cut there; got bounds the loop, as the
  // buffer has no terminator.
  const int64_t got = file.ReadAt(0, line, sizeof line);
  std::wstring version;
  for (int64_t i = 0; i < got; ++i) {
    const char c = line[i];
    if (c == '\n' || c == '\r') break;
    version += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return version;
}

}  // namespace core
