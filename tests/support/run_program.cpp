/*
 * Runs a child program to its end and hands back its exit code and output. The environment changes
 * are made in this process around the run, and the launcher and tool paths come from environment
 * variables before the built-in ones. The new-user run only prepares arguments and environment,
 * then goes through the same RunProgram.
 */
#include "support/run_program.h"

#include <cstdlib>

#include "platform/process.h"
#include "platform/text.h"
#include "support/temp_folder.h"

namespace test {

// The whole process sees the changed environment while the child runs, so other threads should not
// read or change it meanwhile.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env,
                         const std::string& workDir) {
  ProgramResult result;
  std::vector<std::wstring> wide;
  for (const std::string& arg : argv) wide.push_back(platform::Utf8ToWide(arg));
  platform::SpawnOptions options;
  options.workDir = platform::Utf8ToWide(workDir);
  platform::CapturedRun run;
  std::string error;
  bool ran = false;
  {
    ScopedEnv scoped(env);  // the child inherits the changes; they are undone once it has ended
    ran = platform::RunCaptured(wide, options, run, error);
  }
  if (!ran) {
    // A program that could not be run keeps exitCode at -1, with the reason in err.
    result.err = error;
    return result;
  }
  result.exitCode = run.exitCode;
  result.out = std::move(run.out);
  result.err = std::move(run.err);
  return result;
}

std::string LauncherPath() {
  if (const char* path = std::getenv("VNR_LAUNCHER")) return path;
  return VNR_BUILT_LAUNCHER;
}

std::string ToolPath(const std::string& name) {
  if (const char* dir = std::getenv("VNR_TOOLS_DIR")) return std::string(dir) + "/" + name;
  return std::string(VNR_BUILT_TOOLS_DIR) + "/" + name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\n\nb" gives "a" and an empty line; the unfinished "b" is dropped.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

ProgramResult RunLauncherAsNewUser(const std::filesystem::path& root, std::vector<std::string> args,
                                   std::map<std::string, std::optional<std::string>> env,
                                   const std::string& workDir) {
  args.insert(args.begin(), LauncherPath());
  // emplace keeps an entry that is already there, so a caller's own HOME or DISPLAY wins over
  // these defaults.
  env.emplace("HOME", (root / "home").string());
  env.emplace("XDG_DATA_HOME", std::nullopt);
  env.emplace("XDG_CONFIG_HOME", std::nullopt);
  env.emplace("DISPLAY", std::nullopt);
  env.emplace("TMPDIR", root.string());  // the fixed temporary names stay private
  return RunProgram(args, env, workDir);
}

}  // namespace test
