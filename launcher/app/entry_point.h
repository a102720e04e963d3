// The program's entry: one mode per run, its result as the exit code.
#pragma once

#include <string>
#include <vector>

namespace core {

// Exit codes of the command-line modes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;        // a required option is missing; "--play": no install
inline constexpr int kExitNotStarted = 3;   // the game could not be started

// argv[0] is the program path.
int RunEntryPoint(const std::vector<std::wstring>& argv);

}  // namespace core
