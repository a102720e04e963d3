// What one operation is given to run with, as a progress context is handed to every call of a
// library: where its events go, whether it is asked to stop, and what kind of folder it writes.
// The entry point makes one per command-line run and the launcher one for its jobs; a test makes
// its own, so that no run reaches into another's through the process.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace core {

using EventSinkFn = std::function<void(const std::string& line)>;

struct OperationContext {
  // Receives every operation event line; a context without one drops them.
  EventSinkFn EventSink{};
  // Set by the launcher when the user aborts an install or closes the window, and by an
  // interrupt of the command line; cleared by the launcher when it starts a job, never by the
  // operation itself. Copies look at it once per chunk, package unpacking once per file.
  std::atomic<bool> CancelRequested{false};
  // Raised when the program closes: every transfer in flight ends within about a second with
  // "the launcher is closing".
  std::atomic<bool> AbandonTransfers{false};
  // Set by "--data" before the run starts: installs and updates then write a plain data folder,
  // without "launcher.exe", shortcuts or the registry key.
  bool DataFolderMode = false;
  // The last value of pct * 10 that EmitProgress sent; -1 before the first (ResetProgress).
  long long progressTenths = -1;
};

}  // namespace core
