// One writer per install or data folder. Every run that writes a folder (an install, an update,
// a repair) holds the system's lock on a file in the folder's journal folder for as long as it
// runs, so that a second run, in this process or another, is refused at once instead of mixing
// its files with the first's; the lock dies with its process, so a kill never leaves a stale one.
// Whoever takes the lock first rolls back what a killed run left there.
#pragma once

#include <string>
#include <vector>

#include "core/operation_context.h"
#include "platform/file_lock.h"

namespace core {

class FolderWriter {
 public:
  FolderWriter() = default;
  ~FolderWriter() { Release(); }
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  // Makes folder and its missing parents when needed, takes the writer's lock, and rolls back a
  // run that was killed there (saying so through the events). On refusal error holds the sentence
  // for the user; action says what was refused ("install into", "update").
  bool Acquire(OperationContext& context, const std::wstring& folder, const std::string& action,
               std::string& error);
  // True when Acquire made the folder itself (or a killed run had made it): the folder goes again
  // on Release when nothing is left in it.
  bool madeFolder() const { return madeFolder_; }
  // Lets the folder go: the lock and its file, the journal folder when it is empty, and the
  // folders that Acquire made when nothing is left in them.
  void Release();

 private:
  platform::FileLock lock_;
  std::wstring folder_;
  std::vector<std::wstring> createdFolders_;
  bool madeFolder_ = false;
};

// The writer a run works under: the caller's, when it already holds the folder (a prepare that
// chose to install or update), else the run's own, taken by Take and let go by LetGo.
class RunWriter {
 public:
  explicit RunWriter(FolderWriter* held)
      : writer_(held != nullptr ? *held : own_), held_(held != nullptr) {}
  bool Take(OperationContext& context, const std::wstring& folder, const std::string& action,
            std::string& error) {
    return held_ || writer_.Acquire(context, folder, action, error);
  }
  bool madeFolder() const { return writer_.madeFolder(); }
  // Lets the run's own writer go; the caller's stays with the caller.
  void LetGo() {
    if (!held_) writer_.Release();
  }

 private:
  FolderWriter own_;
  FolderWriter& writer_;
  const bool held_;
};

// True while a run, in this process or another, holds folder's writer lock.
bool WriterAtWork(const std::wstring& folder);

// For the runs that only read a folder (a verify, the launcher finding its install): rolls back a
// killed run's leftovers when no writer is at work there, saying so through the events.
enum class FolderState {
  // Nothing left by a killed run, or all of it rolled back.
  Ready,
  // A writer is at work in the folder right now: what a reader finds may change under it.
  WriterAtWork,
  // A killed run could not be rolled back whole: the folder is not as before.
  NotRestored,
};
FolderState RecoverIfIdle(OperationContext& context, const std::wstring& folder);

// Says that a run could not be undone whole: which originals could not be put back, and that they
// wait in folder's journal folder for the next run to try again.
void ReportStranded(OperationContext& context, const std::wstring& folder,
                    const std::vector<std::string>& stranded);

// The sentence for a refused second writer, and the one a reader shows beside a writer.
std::string WriterBusyText(const std::wstring& folder);
std::string WriterAtWorkText(const std::wstring& folder);

}  // namespace core
