// The parts of process.h built on the others alone.
#include "platform/process.h"

namespace platform {

Process::Process() = default;
Process::~Process() = default;
Process::Process(Process&& other) noexcept = default;
Process& Process::operator=(Process&& other) noexcept = default;

bool Spawn(const std::vector<std::wstring>& argv, const SpawnOptions& options, Process& process,
           std::string& error) {
  process.child_.reset();
  if (argv.empty()) {
    error = "no program to start";
    return false;
  }
  return Process::Start(argv, options, process, error);
}

bool RunCaptured(const std::vector<std::wstring>& argv, SpawnOptions options, CapturedRun& run,
                 std::string& error) {
  options.captureOutput = true;
  options.captureErrors = true;
  Process process;
  if (!Spawn(argv, options, process, error)) return false;
  // Both streams are drained as they fill: a child blocked on a full pipe would never end.
  while (ReadOutput(process, run.out, run.err, -1)) {
  }
  if (WaitProcess(process, -1, run.exitCode) != WaitResult::Exited) {
    error = "the program's end could not be awaited";
    return false;
  }
  return true;
}

}  // namespace platform
