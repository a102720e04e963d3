#include "platform/steam_client.h"

#include <windows.h>

namespace platform {

const wchar_t* SteamStarter() { return L"steam.exe"; }

const wchar_t* SteamProcessName() { return L"steam.exe"; }

std::wstring SteamFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath", RRF_RT_REG_SZ,
                   nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::wstring();
  std::wstring folder(buffer);
  // Steam writes the value with forward slashes ("c:/program files (x86)/steam"); the program
  // joins with backslashes, and Windows takes either.
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

}  // namespace platform
