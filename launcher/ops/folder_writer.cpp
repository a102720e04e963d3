/*
 * Lets one run at a time write a folder, and clears up after a killed run before the next one
 * starts. Acquire makes the folder and its journal folder, locks a file inside the latter, and
 * only then calls RecoverJournal, since a journal may be rolled back only when no live run is
 * using it. Release takes these steps back, removing only folders left empty. RecoverIfIdle gives
 * readers the same recovery under a lock held just for that time. Both learn from ReportRecovery
 * whether the folder is as it was before the killed run.
 */
#include "ops/folder_writer.h"

#include <algorithm>

#include "core/events.h"
#include "core/test_park.h"
#include "ops/run_folder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sources/write_journal.h"

namespace core {
namespace {

constexpr wchar_t kLockFile[] = L"lock";
// A report names this many of the files still waiting, then counts the rest.
constexpr size_t kStrandedShown = 5;

// The lock file lives inside the journal folder, so that folder must exist before the lock is
// taken and can go only after the file has.
std::wstring LockFileOf(const std::wstring& folder) {
  return JournalFolderOf(folder) + platform::kSep + kLockFile;
}

// The kind as the killed run wrote it, when it is one of ours.
std::string RunName(const std::string& kind) {
  // kind was read back from disk, so anything but the three known words is replaced instead of
  // being shown to the user.
  return kind == "install" || kind == "update" || kind == "repair" ? kind : "operation";
}

std::string StrandedList(const std::vector<std::string>& stranded) {
  std::string list;
  // Seven names come out as the first five joined by commas, then " and 2 more". Control
  // characters in the names are escaped before they reach the log.
  for (size_t i = 0; i < stranded.size() && i < kStrandedShown; ++i)
    list += (i == 0 ? "" : ", ") + EscapeControls(stranded[i]);
  if (stranded.size() > kStrandedShown)
    list += " and " + std::to_string(stranded.size() - kStrandedShown) + " more";
  return list;
}

// Says what the roll-back of a killed run did. False when the folder is not as before.
bool ReportRecovery(OperationContext& context, const Recovery& recovery,
                    const std::wstring& folder) {
  const std::string run = RunName(recovery.kind);
  switch (recovery.outcome) {
    case Recovery::Outcome::None:
      return true;
    case Recovery::Outcome::RolledBack:
      EmitLog(context, "An interrupted " + run + " was rolled back.", "warn");
      return true;
    case Recovery::Outcome::Finished:
      EmitLog(context, "An interrupted " + run + " had finished; its clean-up is done now.",
              "info");
      return true;
    case Recovery::Outcome::Incomplete:
      EmitLog(context, "An interrupted " + run + " could not be rolled back.", "warn");
      ReportStranded(context, folder, recovery.stranded);
      return false;
  }
  // Each outcome named above returns by itself; this line serves only a value outside them.
  return true;
}

}  // namespace

void ReportStranded(OperationContext& context, const std::wstring& folder,
                    const std::vector<std::string>& stranded) {
  const size_t count = stranded.size();
  EmitLog(context,
          "The folder is not as before: " + std::to_string(count) +
              (count == 1 ? " file could not be put back and waits in "
                          : " files could not be put back and wait in ") +
              PathForDisplay(JournalFolderOf(folder)) +
              " for the next run to try again: " + StrandedList(stranded) + ".",
          "warn");
}

std::string WriterBusyText(const std::wstring& folder) {
  return "Another install or update is running in " + PathForDisplay(folder) +
         ": wait for it to end, then try again.";
}

std::string WriterAtWorkText(const std::wstring& folder) {
  return "An install or update is running in " + PathForDisplay(folder) +
         ": what this finds may change when it ends.";
}

bool FolderWriter::Acquire(OperationContext& context, const std::wstring& folder,
                           const std::string& action, std::string& error) {
  // A writer used a second time first lets go of the folder it held.
  Release();
  std::string reason;
  // Releasing here undoes whatever was done before the refusal, including folders made on the way.
  const auto refuse = [&](const std::string& why) {
    error = "Cannot " + action + " " + PathForDisplay(folder) + ": " + why + ".";
    Release();
    return false;
  };
  // Must be set before the lock is taken, because Release finds the journal folder through it.
  folder_ = folder;
  if (!platform::PrepareWritableFolder(folder, &createdFolders_, reason)) return refuse(reason);
  // PrepareWritableFolder may have made missing parents as well; only an entry equal to folder
  // itself means that the folder is new.
  madeFolder_ =
      std::find(createdFolders_.begin(), createdFolders_.end(), folder) != createdFolders_.end();
  // A journal folder that already exists is fine: a killed run or a writer at work may have left
  // it there, and the lock tells which.
  if (platform::CreateDir(JournalFolderOf(folder)) == platform::DirCreate::Failed)
    return refuse(platform::LastErrorReason());
  switch (lock_.TryLock(LockFileOf(folder), reason)) {
    case platform::FileLock::Outcome::Locked:
      break;
    case platform::FileLock::Outcome::Busy:
      error = WriterBusyText(folder);
      // The other writer's folder, lock file and journal stay as they are.
      createdFolders_.clear();
      folder_.clear();
      return false;
    case platform::FileLock::Outcome::Failed:
      return refuse(reason);
  }
  ParkIfAsked("locked");
  SweepEndedRunFolders();
  const Recovery recovery = RecoverJournal(folder);
  // The killed run had made this folder, so it is treated as if this run had: Release removes it
  // if nothing ends up in it.
  if (recovery.madeRoot && !madeFolder_) {
    createdFolders_.push_back(folder);
    madeFolder_ = true;
  }
  if (!ReportRecovery(context, recovery, folder)) {
    error = "An interrupted run in " + PathForDisplay(folder) +
            " could not be rolled back: its files wait in " +
            PathForDisplay(JournalFolderOf(folder)) + ".";
    // The journal folder still holds the files that could not be put back, so it is not empty and
    // stays for the next run.
    Release();
    return false;
  }
  return true;
}

void FolderWriter::Release() {
  // The order matters: the lock's file goes first, since it would keep the journal folder from
  // being empty, and the journal folder goes before the folder around it. The created folders are
  // then tried from the last one made to the first, so that a child goes before its parent.
  if (lock_.Held()) {
    lock_.Release(true);
    platform::RemoveDir(JournalFolderOf(folder_));
  }
  // Only folders that nothing was left in go.
  for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
    platform::RemoveDir(*it);
  createdFolders_.clear();
  folder_.clear();
  madeFolder_ = false;
}

// The answer holds only for this moment; a run may start or end right after it.
bool WriterAtWork(const std::wstring& folder) {
  return platform::FileLock::IsHeld(LockFileOf(folder));
}

FolderState RecoverIfIdle(OperationContext& context, const std::wstring& folder) {
  SweepEndedRunFolders();
  const std::wstring journalFolder = JournalFolderOf(folder);
  // Without a journal folder there is nothing to roll back, and returning here avoids leaving a
  // lock file in a folder that is only being read.
  if (!platform::IsDirectory(journalFolder)) return FolderState::Ready;
  platform::FileLock lock;
  std::string reason;
  switch (lock.TryLock(LockFileOf(folder), reason)) {
    case platform::FileLock::Outcome::Busy:
      return FolderState::WriterAtWork;
    // A folder this user may not write holds nothing this user's runs could have left.
    case platform::FileLock::Outcome::Failed:
      return FolderState::Ready;
    case platform::FileLock::Outcome::Locked:
      break;
  }
  const Recovery recovery = RecoverJournal(folder);
  const bool restored = ReportRecovery(context, recovery, folder);
  // Released by hand and not left to the destructor, because the lock file has to be gone before
  // the two folders below can be removed.
  lock.Release(true);
  platform::RemoveDir(journalFolder);
  // Only a folder that the killed run itself had made is a candidate, and it goes only when empty.
  if (recovery.madeRoot) platform::RemoveDir(folder);
  return restored ? FolderState::Ready : FolderState::NotRestored;
}

}  // namespace core
