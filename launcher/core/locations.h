// Where things are: the install folder and how it is recognised and found again, the default
// folder for a new install, the per-user data folder, and this build's version.
#pragma once

#include <string>
#include <vector>

namespace core {

// This build's version, a build setting (VNR_VERSION). It is defined in build_version.cpp alone, so
// that a program of another version differs from this one by that one object file.
extern const char* const kBuildVersion;
extern const wchar_t* const kBuildVersionWide;

// The key-store (registry) key that remembers the install, and its two values.
inline constexpr const wchar_t* kRegistryKey = L"Software\\VantrelRecomp";
inline constexpr const wchar_t* kRegistryInstallLocation = L"InstallLocation";
inline constexpr const wchar_t* kRegistryVersion = L"Version";

// True when dir holds both the game executable and the built game image.
bool IsInstalled(const std::wstring& dir);
// The program's own folder when it holds an install, else the registered install, else empty.
std::wstring FindInstallDir();
// The folders FindInstallDir looks at, in its order, whether they hold an install or not: the
// running program's own folder and the registered one.
std::vector<std::wstring> InstallDirCandidates();
// The same search from a given program path (FindInstallDir passes the running program's).
std::wstring FindInstallDirFor(const std::wstring& programPath);
// The profile folder (or "C:") + "/Games/VantrelRecomp".
std::wstring DefaultInstallDir();
// The local application-data folder + "/VantrelRecomp".
std::wstring UserDataDir();
// UserDataDir() + "/settings.ini", the game's settings file.
std::wstring UserSettingsPath();
// The first line of dir + "/version.txt", or empty.
std::wstring ReadInstalledVersion(const std::wstring& dir);

}  // namespace core
