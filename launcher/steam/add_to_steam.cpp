#include "steam/add_to_steam.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/events.h"
#include "core/workers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/steam_client.h"
#include "platform/text.h"
#include "steam/shortcuts_file.h"

namespace core {

namespace {

// Only running out of memory or threads leads here.
constexpr const char* kSteamFailed = "Adding to Steam failed.";
// Only a launcher that is closing asks for this, so the message is seldom seen.
constexpr const char* kSteamStopped = "Adding to Steam stopped.";

// These userdata folders belong to no account that signs in.
bool IsAccountFolder(const platform::DirEntry& entry) {
  return entry.isDir && !entry.isLink && entry.name != L"0" && entry.name != L"anonymous";
}

enum class SteamClose { Closed, StillRunning, Stopped };

SteamClose WaitForSteamToClose(const std::atomic<bool>& stop, const SteamWatch& watch) {
  for (int check = 0; check < watch.closeChecks; ++check) {
    if (!IsSteamRunning(watch.processName)) return SteamClose::Closed;
    if (stop) return SteamClose::Stopped;
    std::this_thread::sleep_for(std::chrono::milliseconds(watch.closeIntervalMs));
  }
  return IsSteamRunning(watch.processName) ? SteamClose::StillRunning : SteamClose::Closed;
}

// The accounts that list the game after the command, and the files that were left alone.
struct AccountsOutcome {
  int added = 0;
  std::string leftAlone;  // one sentence per refused file, each with a leading blank
  bool stopped = false;   // the stop request came before every account was done
};

// Writes the shortcut into every account's file.
AccountsOutcome AddToEveryAccount(const std::wstring& steamFolder, const std::string& appName,
                                  const std::wstring& exe, const std::wstring& icon,
                                  const std::atomic<bool>& stop) {
  AccountsOutcome outcome;
  const std::wstring userdata = steamFolder + platform::kSep + L"userdata";
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(userdata, entries)) return outcome;
  for (const auto& entry : entries) {
    if (!IsAccountFolder(entry)) continue;
    if (stop) {
      outcome.stopped = true;
      break;
    }
    const std::wstring config = userdata + platform::kSep + entry.name + platform::kSep + L"config";
    const std::wstring file = config + platform::kSep + L"shortcuts.vdf";
    uint32_t appId = 0;
    std::string error;
    if (!WriteShortcut(file, appName, exe, icon, appId, error)) {
      // The user must learn why Steam does not show the game, and that their list is intact.
      outcome.leftAlone += " Left alone: " + EscapeControls(platform::WideToUtf8(file)) + " (" +
                           error + ").";
      continue;
    }
    // Steam looks for the game's artwork here; the folder is a courtesy, so its failure is not.
    platform::CreateDirs(config + platform::kSep + L"grid");
    ++outcome.added;
  }
  return outcome;
}

}  // namespace

std::string TakeSteamResult(SteamCommand& command) {
  std::lock_guard<std::mutex> lock(command.SteamResultMutex);
  return std::exchange(command.SteamResult, std::string());
}

bool SteamResultIsSuccess(const std::string& message) { return message.starts_with("Added"); }

void StartAddToSteam(SteamCommand& command, const std::wstring& installDir,
                     const SteamNotice& notice, const SteamWatch& watch) {
  if (command.SteamBusy) return;
  if (installDir.empty()) {
    notice("Install the game first, then add it to Steam.", true);
    return;
  }
  if (command.SteamBusy.exchange(true)) return;
  command.SteamStopRequested = false;
  notice("Adding to Steam: Steam closes and reopens if it is running...", false);
  const auto finish = [&command](std::string message) {
    std::lock_guard<std::mutex> lock(command.SteamResultMutex);
    command.SteamResult = std::move(message);
    command.SteamBusy = false;
  };
  // Whatever goes wrong, the worker leaves a message and clears the busy flag, or the command
  // could never run again.
  const bool started = StartWorker([installDir, watch, finish, &command] {
    try {
      finish(AddToSteam(installDir, command.SteamStopRequested, watch));
    } catch (...) {
      finish(kSteamFailed);
    }
  });
  if (!started) finish(kSteamFailed);
}

std::string AddToSteam(const std::wstring& installDir, const std::atomic<bool>& stop,
                       const SteamWatch& watch) {
  std::wstring exe = installDir + platform::kSep + L"launcher.exe";
  if (!platform::PathExists(exe)) exe = installDir + platform::kSep + L"vantrel.exe";
  if (!platform::PathExists(exe))
    return "The game is not installed in " + EscapeControls(platform::WideToUtf8(installDir)) +
           ".";
  return AddShortcutToSteam(kSteamAppName, exe, exe, stop, watch);
}

std::string AddShortcutToSteam(const std::string& appName, const std::wstring& exe,
                               const std::wstring& icon, const std::atomic<bool>& stop,
                               const SteamWatch& watch) {
  const std::wstring folder = FindSteamFolder();
  if (folder.empty() || !platform::PathExists(folder + platform::kSep + platform::SteamStarter()))
    return "Steam is not installed.";

  // A running Steam holds the shortcuts in memory and writes them back over ours, so it must be
  // closed while the files are written.
  if (stop) return kSteamStopped;
  const bool wasRunning = IsSteamRunning(watch.processName);
  if (wasRunning) {
    RunSteam(folder, true);
    const SteamClose closed = WaitForSteamToClose(stop, watch);
    if (closed == SteamClose::StillRunning)
      return "Steam did not close. Close Steam yourself, then press Add to Steam again.";
    if (closed == SteamClose::Stopped) {
      RunSteam(folder, false);  // it was asked to close for nothing
      return kSteamStopped;
    }
  }

  const AccountsOutcome outcome = AddToEveryAccount(folder, appName, exe, icon, stop);
  if (wasRunning) RunSteam(folder, false);
  if (outcome.stopped) return kSteamStopped;

  if (outcome.added == 0 && !outcome.leftAlone.empty())
    return "Could not add the game to Steam." + outcome.leftAlone;
  if (outcome.added == 0) return "No Steam account found on this PC (sign in to Steam once first).";
  return std::string("Added to Steam") + (wasRunning ? " (Steam restarted)" : "") +
         ". It is in your library as \"" + appName + "\"." + outcome.leftAlone;
}

std::wstring FindSteamFolder() { return platform::SteamFolder(); }

bool IsSteamRunning(const std::wstring& processName) {
  return !platform::FindProcessesByName(processName).empty();
}

void RunSteam(const std::wstring& folder, bool shutdown) {
  std::vector<std::wstring> argv{folder + platform::kSep + platform::SteamStarter()};
  platform::SpawnOptions options;
  options.quiet = true;  // Steam talks a lot; the launcher's console is not its place
  if (shutdown) {
    argv.push_back(L"-shutdown");
  } else {
    options.workDir = folder;
    options.detached = true;
  }
  platform::Process process;
  std::string ignored;
  if (platform::Spawn(argv, options, process, ignored)) platform::Disown(process);
}

}  // namespace core
