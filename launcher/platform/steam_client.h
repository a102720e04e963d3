// Where Valve's Steam client lives for this user, and how its program and process are named.
#pragma once

#include <string>

namespace platform {

// The program in Steam's folder that starts the client, or asks a running one to end
// ("-shutdown").
#if defined(_WIN32)
inline constexpr const wchar_t* kSteamStarter = L"steam.exe";
#else
inline constexpr const wchar_t* kSteamStarter = L"steam.sh";
#endif

// The name of the running client's process.
#if defined(_WIN32)
inline constexpr const wchar_t* kSteamProcessName = L"steam.exe";
#else
inline constexpr const wchar_t* kSteamProcessName = L"steam";
#endif

// Steam's folder for this user without a trailing separator, or empty when there is none.
std::wstring SteamFolder();

}  // namespace platform
