// Starting and watching other programs. Arguments go as a vector, never through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The full path of the running program.
std::wstring ProgramPath();

// The full path of the program name (without folder) as the system's search path finds it, or an
// empty string when no folder on it holds such a program.
std::wstring FindProgram(const std::wstring& name);

struct SpawnOptions {
  std::wstring workDir;   // empty: inherit
  bool detached = false;  // the child outlives us in a session of its own
  bool quiet = false;     // the child's standard output and error go nowhere
};

// A started child. Wait on it, or let it go: the handle does not end the child when dropped.
struct Process {
  int64_t id = -1;
};

// argv[0] is the program path.
bool Spawn(const std::vector<std::wstring>& argv, const SpawnOptions& options, Process& process,
           std::string& error);

// Lets a started child go: nothing will wait for it, and the system collects it when it ends
// (a child that nobody collects lingers in the process list after its end).
void Disown(const Process& process);

// Ends a started child at once, without asking it first. Collect it afterwards with WaitProcess.
bool EndProcess(const Process& process);

enum class WaitResult { Exited, TimedOut, Failed };
// timeoutMs < 0 waits without limit. exitCode is set when the child exited.
WaitResult WaitProcess(const Process& process, int timeoutMs, int& exitCode);

// Ids of running processes whose program name is name (without folder), compared the way this
// system compares file names. A process that has ended but not yet been collected is not running.
std::vector<int64_t> FindProcessesByName(const std::wstring& name);

}  // namespace platform
