#include "platform/steam_client.h"

#include "platform/files.h"
#include "platform/known_folders.h"

namespace platform {

const wchar_t* SteamStarter() { return L"steam.sh"; }

const wchar_t* SteamProcessName() { return L"steam"; }

std::wstring SteamFolder() {
  const std::wstring home = KnownFolder(KnownFolderId::Profile);
  if (home.empty()) return std::wstring();
  // The native install's usual link first, then its real folder, then the Flatpak's.
  static constexpr const wchar_t* kCandidates[] = {
      L"/.steam/steam",
      L"/.local/share/Steam",
      L"/.var/app/com.valvesoftware.Steam/.local/share/Steam",
  };
  for (const wchar_t* relative : kCandidates) {
    const std::wstring candidate = home + relative;
    if (IsDirectory(candidate)) return candidate;
  }
  return std::wstring();
}

}  // namespace platform
