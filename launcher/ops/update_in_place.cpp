// Puts this build's game executable into an existing install and keeps its game data. Nothing is
// changed until every check has passed, and the executable is swapped in with one rename, so a
// failed update leaves the install exactly as it was.
#include "ops/update_in_place.h"

#include <chrono>
#include <thread>

#include "core/events.h"
#include "core/install_args.h"
#include "core/locations.h"
#include "ops/image_digest.h"
#include "ops/program_install.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "sources/copy_engine.h"

namespace core {
namespace {

using platform::NativePath;

// About 15 seconds for the player to close the game.
constexpr int kGameClosedChecks = 61;
constexpr auto kGameClosedInterval = std::chrono::milliseconds(250);

constexpr const char* kUpdateCancelled = "Update cancelled.";

bool UpdateFail(const std::string& message) {
  EmitStatus("Update failed", "warn");
  EmitLog(message, "warn");
  return EmitDone("update", false, message);
}

enum class GameWait { Closed, StillRunning, Cancelled };

// A running game holds its executable busy; a missing executable cannot be running.
GameWait WaitForGameClosed(const std::wstring& exe) {
  for (int check = 1;; ++check) {
    if (!platform::PathExists(exe) || !platform::IsExecutableInUse(exe)) return GameWait::Closed;
    if (check == kGameClosedChecks) return GameWait::StillRunning;
    if (CancelRequested) return GameWait::Cancelled;
    std::this_thread::sleep_for(kGameClosedInterval);
  }
}

}  // namespace

// A cancel (the window closing, or an interrupt of the command line) is heeded until the new
// executable is swapped in; nothing in the install has changed before that.
bool UpdateInPlace(const std::wstring& dir) {
  ResetProgress();
  if (!IsInstalled(dir)) return UpdateFail("No installed game in " + PathForDisplay(dir) + ".");
  EmitStatus(std::string("Updating to ") + kBuildVersion, "info");
  const std::wstring exe = dir + NativePath(L"/vantrel.exe");
  const std::wstring newExe = exe + L".new";
  switch (WaitForGameClosed(exe)) {
    case GameWait::Closed: break;
    case GameWait::StillRunning: return UpdateFail("The game is still running. Close it and try again.");
    case GameWait::Cancelled: return UpdateFail(kUpdateCancelled);
  }
  EmitProgress(20.0);
  std::string digest;
  const HashOutcome hashed = HashFile(dir + NativePath(L"/game/default.img"), digest, &CancelRequested);
  if (CancelRequested) return UpdateFail(kUpdateCancelled);
  if (hashed == HashOutcome::ReadFailed)
    return UpdateFail("The installed game image could not be read (disk error): nothing was changed.");
  if (digest.size() != 64 || digest != ExpectedImageDigest)
    return UpdateFail(
        "The installed game image does not match this version: install again from the discs.");
  EmitProgress(60.0);
  if (!WritePayload(platform::kResourceGamePayload, newExe)) return UpdateFail("Cannot write the new vantrel.exe.");
  if (CancelRequested) {
    platform::RemoveFile(newExe);
    return UpdateFail(kUpdateCancelled);
  }
  if (!platform::MoveReplace(newExe, exe)) {
    platform::RemoveFile(newExe);
    return UpdateFail("Cannot replace vantrel.exe (is the game running?).");
  }
  if (!DataFolderMode && !CopySelf(dir))
    EmitLog("launcher.exe could not be replaced (still open?): it updates next time.", "warn");
  WriteVersionRecord(dir);
  EmitProgress(100.0);
  EmitStatus("Updated", "success");
  return EmitDone("update", true,
                  std::string("Updated to version ") + kBuildVersion +
                      ". Game data, settings and saves were kept.");
}

}  // namespace core
