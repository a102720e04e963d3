// Puts this build's game executable into an existing install and keeps its game data. Nothing is
// changed until every check has passed; then every file the update replaces goes through the
// install's journal, so that a failed, cancelled or killed update leaves the install as it was.
#include "ops/update_in_place.h"

#include <chrono>
#include <thread>

#include "core/events.h"
#include "core/locations.h"
#include "core/test_park.h"
#include "ops/folder_writer.h"
#include "ops/image_digest.h"
#include "ops/install_manifest.h"
#include "ops/program_install.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "sources/copy_engine.h"
#include "sources/write_journal.h"

namespace core {
namespace {

using platform::NativePath;

// About 15 seconds for the player to close the game.
constexpr int kGameClosedChecks = 61;
constexpr auto kGameClosedInterval = std::chrono::milliseconds(250);

constexpr const char* kUpdateCancelled = "Update cancelled.";

enum class GameWait { Closed, StillRunning, Cancelled };

// A running game holds its executable busy; a missing executable cannot be running.
GameWait WaitForGameClosed(const std::wstring& exe, const std::atomic<bool>& cancel) {
  for (int check = 1;; ++check) {
    if (!platform::PathExists(exe) || !platform::IsExecutableInUse(exe)) return GameWait::Closed;
    if (check == kGameClosedChecks) return GameWait::StillRunning;
    if (cancel) return GameWait::Cancelled;
    std::this_thread::sleep_for(kGameClosedInterval);
  }
}

class UpdateRun {
 public:
  UpdateRun(OperationContext& context, const std::wstring& dir, FolderWriter* heldWriter)
      : context_(context),
        dir_(dir),
        exe_(dir + NativePath(L"/vantrel.exe")),
        writer_(heldWriter) {}

  bool Run();

 private:
  bool CheckInstall();
  bool ReplaceGameExecutable();
  bool UpdateFileList();
  bool Succeed();
  bool UpdateFail(const std::string& message);

  OperationContext& context_;
  const std::wstring dir_;
  const std::wstring exe_;
  RunWriter writer_;
  WriteJournal journal_;
};

// A cancel (the window closing, or an interrupt of the command line) is heeded until the new
// executable is swapped in; nothing in the install has changed before that.
bool UpdateRun::Run() {
  std::string error;
  if (!writer_.Take(context_, dir_, "update", error)) return UpdateFail(error);
  if (!IsInstalled(dir_)) return UpdateFail("No installed game in " + PathForDisplay(dir_) + ".");
  EmitStatus(context_, std::string("Updating to ") + kBuildVersion, "info");
  if (!CheckInstall()) return false;
  if (!journal_.Start(dir_, "update", false, error))
    return UpdateFail("Cannot update " + PathForDisplay(dir_) + ": " + error + ".");
  if (!ReplaceGameExecutable()) return false;
  ParkIfAsked("game-replaced");
  if (!context_.DataFolderMode && !CopySelfInto(dir_, journal_))
    EmitLog(context_, "launcher.exe could not be replaced (still open?): it updates next time.",
            "warn");
  WriteVersionFile(dir_, journal_);
  return UpdateFileList() && Succeed();
}

// The install's file list follows what the update replaced. An install made before there were
// lists keeps having none: a list of the few program files would pass for a full one.
bool UpdateRun::UpdateFileList() {
  std::vector<ManifestEntry> listed, updated;
  if (ReadManifest(dir_, listed) != ManifestRead::Read) return true;
  if (HashInstalledFiles(dir_, journal_.written(), updated, nullptr) &&
      WriteManifest(dir_, std::move(listed), updated, journal_))
    return true;
  return UpdateFail("Cannot write " + PathForDisplay(platform::JoinPath(dir_, kManifestName)) +
                    ".");
}

bool UpdateRun::CheckInstall() {
  switch (WaitForGameClosed(exe_, context_.CancelRequested)) {
    case GameWait::Closed:
      break;
    case GameWait::StillRunning:
      return UpdateFail("The game is still running. Close it and try again.");
    case GameWait::Cancelled:
      return UpdateFail(kUpdateCancelled);
  }
  EmitProgress(context_, 20.0);
  std::string digest;
  const HashOutcome hashed =
      HashFile(dir_ + NativePath(L"/game/default.img"), digest, &context_.CancelRequested);
  if (context_.CancelRequested) return UpdateFail(kUpdateCancelled);
  if (hashed == HashOutcome::ReadFailed)
    return UpdateFail(
        "The installed game image could not be read (disk error): nothing was changed.");
  if (digest.size() != 64 || digest != ExpectedImageDigest)
    return UpdateFail(
        "The installed game image does not match this version: install again from the discs.");
  EmitProgress(context_, 60.0);
  return true;
}

// The new executable is written beside the old one and swapped in with one rename; the old one
// waits in the journal until the update is kept.
bool UpdateRun::ReplaceGameExecutable() {
  const std::wstring newExe = exe_ + L".new";
  std::string reason;
  if (!journal_.BeforeWrite(newExe, reason) ||
      !WritePayload(platform::kResourceGamePayload, newExe))
    return UpdateFail("Cannot write the new vantrel.exe.");
  if (context_.CancelRequested) return UpdateFail(kUpdateCancelled);
  if (!journal_.BeforeWrite(exe_, reason))
    return UpdateFail("Cannot replace vantrel.exe (" + reason + ").");
  platform::ClearLastError();
  if (!platform::MoveReplace(newExe, exe_)) {
    reason = platform::LastErrorReason();
    return UpdateFail("Cannot replace vantrel.exe (" +
                      (reason.empty() ? std::string("is the game running?") : reason) + ").");
  }
  return true;
}

bool UpdateRun::Succeed() {
  std::string error;
  if (!journal_.Keep(error))
    return UpdateFail("Cannot update " + PathForDisplay(dir_) + ": " + error + ".");
  RememberInstall(context_, dir_);
  writer_.LetGo();
  EmitProgress(context_, 100.0);
  EmitStatus(context_, "Updated", "success");
  return EmitDone(context_, "update", true,
                  std::string("Updated to version ") + kBuildVersion +
                      ". Game data, settings and saves were kept.");
}

bool UpdateRun::UpdateFail(const std::string& message) {
  std::vector<std::string> stranded;
  const bool restored = journal_.Undo(&stranded);
  EmitStatus(context_, restored ? "Update failed" : "Update failed: the folder is not as before",
             "warn");
  EmitLog(context_, message, "warn");
  if (!restored) ReportStranded(context_, dir_, stranded);
  writer_.LetGo();
  return EmitDone(context_, "update", false, message);
}

}  // namespace

bool UpdateInPlace(OperationContext& context, const std::wstring& dir, FolderWriter* heldWriter) {
  ResetProgress(context);
  return UpdateRun(context, dir, heldWriter).Run();
}

}  // namespace core
