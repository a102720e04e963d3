// Adds the installed game to Steam as a hand-added game for every Steam account on this PC,
// closing a running Steam first (it rewrites its files when it ends) and starting it again after.
// The command runs on a worker thread of its own and leaves one message for the launcher.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/steam_client.h"

namespace core {

// The name the game carries in the Steam library.
inline constexpr const char* kSteamAppName = "Halcrest: Vantrel Recomp";

// What the launcher and the command's worker share; the launcher owns one for its whole run.
struct SteamCommand {
  // Set from the start of a command until its result is stored: one command at a time.
  std::atomic<bool> SteamBusy{false};
  // Raised when the launcher closes: a command in flight stops before its next step (each look
  // at whether Steam has closed, each account's file), starts Steam again if it closed it, and
  // ends with "Adding to Steam stopped.". Files written by then stay whole and listed.
  // StartAddToSteam lowers it.
  std::atomic<bool> SteamStopRequested{false};
  // The outcome of the last command for the launcher's console, empty when there is nothing to
  // show. Read, written and emptied only under SteamResultMutex.
  std::mutex SteamResultMutex;
  std::string SteamResult;
};

// Takes the waiting result out under the mutex, leaving SteamResult empty: each message is
// shown once.
std::string TakeSteamResult(SteamCommand& command);
// True for the message of a command that added the game (shown in the success colour).
bool SteamResultIsSuccess(const std::string& message);

// The line the console shows at once when the command is activated; warn picks the warning
// colour.
using SteamNotice = std::function<void(const std::string& text, bool warn)>;

// How the command recognises a running Steam, and how long it gives Steam to close after
// asking it to (about 30 seconds). Tests point it at a stand-in client.
struct SteamWatch {
  std::wstring processName = platform::SteamProcessName();
  int closeChecks = 300;
  int closeIntervalMs = 100;
};

// Starts the command for the install in installDir (empty: none yet) unless one is running.
// Called on the launcher's thread; the outcome arrives later in command.SteamResult, and command
// must outlive the worker (the launcher joins its workers before it goes).
void StartAddToSteam(SteamCommand& command, const std::wstring& installDir,
                     const SteamNotice& notice, const SteamWatch& watch = {});

// The whole command for one install folder, on the calling thread; returns its message. Raising
// stop ends it at its next step.
std::string AddToSteam(const std::wstring& installDir, const std::atomic<bool>& stop,
                       const SteamWatch& watch = {});

// Adds appName for exe (with its icon) to every account's shortcuts; returns the message.
std::string AddShortcutToSteam(const std::string& appName, const std::wstring& exe,
                               const std::wstring& icon, const std::atomic<bool>& stop,
                               const SteamWatch& watch = {});

// Steam's folder for this user, empty when Steam is not installed.
std::wstring FindSteamFolder();
bool IsSteamRunning(const std::wstring& processName = platform::SteamProcessName());
// Starts Steam from its folder, detached from the launcher; with shutdown, asks a running Steam
// to close instead. Nothing waits for it and a failure to start is not reported.
void RunSteam(const std::wstring& folder, bool shutdown);

}  // namespace core
