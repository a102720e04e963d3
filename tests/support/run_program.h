// Runs a program to its end with its output captured, for tests of whole command lines.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// argv[0] is the program. env changes the child's environment only: a value sets the variable,
// nullopt removes it. Standard input is empty.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env = {},
                         const std::string& workDir = std::string());

// Runs the launcher with the arguments after its name as a user who has just arrived: the home
// folder is root/home, there is no display, and temporary files stay under root. workDir, when
// given, is the folder it runs in.
ProgramResult RunLauncherAsNewUser(const std::filesystem::path& root, std::vector<std::string> args,
                                   std::map<std::string, std::optional<std::string>> env = {},
                                   const std::string& workDir = std::string());

// The complete lines of a program's output, without their line feeds (a last line without one
// is left out: the program did not finish it).
std::vector<std::string> Lines(const std::string& text);

// The launcher under test: VNR_LAUNCHER when set, else the one this build made.
std::string LauncherPath();
// A program built under tools/ (VNR_TOOLS_DIR when set, else this build's tools folder).
std::string ToolPath(const std::string& name);

}  // namespace test
