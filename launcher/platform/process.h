// Starting and watching other programs. Arguments go as a vector, never through a shell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The full path of the running program.
std::wstring ProgramPath();

// The system's number for this process.
int64_t CurrentProcessId();

// The program's command line split into arguments, argument 0 (the program) included: the
// system's own split of the whole command line where it keeps one (Windows), else argv converted.
std::vector<std::wstring> ProgramArguments(int argc, char** argv);

// The full path of the program name (without folder) as the system's search path finds it, or an
// empty string when no folder on it holds such a program.
std::wstring FindProgram(const std::wstring& name);

struct SpawnOptions {
  std::wstring workDir;   // empty: inherit
  bool detached = false;  // the child outlives us in a session of its own
  bool quiet = false;     // the child's standard output and error go nowhere
  // The child's standard output (and error) come to this process through ReadOutput instead;
  // each wins over quiet for its stream. A child whose output is captured reads empty input.
  bool captureOutput = false;
  bool captureErrors = false;
};

enum class WaitResult { Exited, TimedOut, Failed };

// A started child, owned: dropping the handle never ends the child, but it never leaves it
// behind either. A child that was neither waited for to its end nor let go is let go then, and
// the system collects it when it ends.
class Process {
 public:
  Process();
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;  // lets go of the child held before

  // The system's number for the child, as FindProcessesByName lists it (kept after its end, for
  // messages); -1 when none was started.
  int64_t Id() const;

 private:
  struct Child;  // the child as each system keeps it
  // Defined by the backend beside Child, so that the portable part moves and drops a Process
  // without knowing what is in it.
  struct ChildDeleter {
    void operator()(Child* child) const;
  };
  std::unique_ptr<Child, ChildDeleter> child_;

  // The system's start of a checked argument list, into a Process that holds no child.
  static bool Start(const std::vector<std::wstring>& argv, const SpawnOptions& options,
                    Process& process, std::string& error);

  friend bool Spawn(const std::vector<std::wstring>&, const SpawnOptions&, Process&, std::string&);
  friend void Disown(const Process&);
  friend bool EndProcess(const Process&);
  friend WaitResult WaitProcess(const Process&, int, int&);
  friend bool ReadOutput(const Process&, std::string&, std::string&, int);
};

// argv[0] is the program path. A process that held a child lets it go first.
bool Spawn(const std::vector<std::wstring>& argv, const SpawnOptions& options, Process& process,
           std::string& error);

// Lets a started child go: nothing will wait for it, and the system collects it when it ends
// (a child that nobody collects lingers in the process list after its end).
void Disown(const Process& process);

// Ends a started child at once, without asking it first. Collect it afterwards with WaitProcess.
// False once the child has been collected: its number may belong to another program by then.
bool EndProcess(const Process& process);

// timeoutMs < 0 waits without limit. exitCode is set when the child exited (128 + the signal's
// number for one that a signal ended). Once a child has been collected, or let go, further waits
// fail.
WaitResult WaitProcess(const Process& process, int timeoutMs, int& exitCode);

// Adds what a child started with captured streams has written so far to out and err, waiting up
// to timeoutMs (< 0: without limit) for the first of it. True while a captured stream is still
// open; false once both have ended and all they held has been taken, or nothing was captured.
bool ReadOutput(const Process& process, std::string& out, std::string& err, int timeoutMs);

// Runs a program to its end with both streams captured (options' capture switches are set here).
struct CapturedRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};
bool RunCaptured(const std::vector<std::wstring>& argv, SpawnOptions options, CapturedRun& run,
                 std::string& error);

// Ids of running processes whose program name is name (without folder), compared the way this
// system compares file names. A process that has ended but not yet been collected is not running.
std::vector<int64_t> FindProcessesByName(const std::wstring& name);

}  // namespace platform
