// Where Valve's Steam client lives for this user, and how its program and process are named.
#pragma once

#include <string>

namespace platform {

// The program in Steam's folder that starts the client, or asks a running one to end
// ("-shutdown"): "steam.exe" on Windows, "steam.sh" on Linux.
const wchar_t* SteamStarter();

// The name of the running client's process: "steam.exe" on Windows, "steam" on Linux.
const wchar_t* SteamProcessName();

// Steam's folder for this user without a trailing separator, or empty when there is none.
std::wstring SteamFolder();

}  // namespace platform
