// A temporary folder of one run's own inside the user's temporary folder: two runs at once, into
// two installs, never take each other's image tool or title update. It goes at the end of the run;
// one that a killed run left is swept by the next run that makes one.
#pragma once

#include <string>

#include "platform/file_lock.h"

namespace core {

class RunFolder {
 public:
  RunFolder() = default;
  ~RunFolder() { Remove(); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Makes the folder, after sweeping those of runs that have ended. False when the user's
  // temporary folder cannot be had.
  bool Make();
  // The folder with its trailing separator; empty before Make.
  const std::wstring& path() const { return path_; }
  // Removes the folder and everything in it.
  void Remove();

 private:
  // Each folder's lock file lies beside it, held while its run lives.
  platform::FileLock lock_;
  std::wstring path_;
};

// Removes the run folders in the user's temporary folder whose runs have ended (killed, as a
// run that ends on its own removes its own).
void SweepEndedRunFolders();

// Removes path and everything below it; links are removed, never followed.
void RemoveTree(const std::wstring& path);

}  // namespace core
