// The program's entry: one mode per run, its result as the exit code.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/operation_context.h"

namespace core {

// Exit codes of the command-line modes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;        // a required option is missing; "--play": no install
inline constexpr int kExitNotStarted = 3;   // the game could not be started

// argv[0] is the program path.
int RunEntryPoint(const std::vector<std::wstring>& argv);

// What runs a mode, with the run's context and its command line; returns the exit code.
using ModeRunner = int (*)(OperationContext& context, const CommandLine& line);
struct ModeRun {
  Mode mode;
  ModeRunner run;
};
// One row a mode, in the order of Mode (a test keeps the two whole).
std::span<const ModeRun> ModeRunners();
// The runner of a mode; null for a mode without a row.
ModeRunner RunnerOf(Mode mode);

}  // namespace core
