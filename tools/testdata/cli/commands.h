// The subcommands of vnr-testdata. Each lives in a file of its own and is listed once in main.cpp.
#pragma once

#include <string>
#include <vector>

namespace testdata::cli {

// args excludes the program and the subcommand name. Returns the process exit code; errors go to
// standard error.
using CommandFn = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* usage;
  CommandFn run;
};

int RunXdvdfs(const std::vector<std::string>& args);
int RunLayout(const std::vector<std::string>& args);
int RunStfs(const std::vector<std::string>& args);
int RunDemo(const std::vector<std::string>& args);
int RunXex(const std::vector<std::string>& args);

// Small shared helpers for option parsing: "--key value" or "--key=value".
bool TakeOption(std::vector<std::string>& args, const std::string& key, std::string& value);
bool TakeFlag(std::vector<std::string>& args, const std::string& key);
int Fail(const std::string& message);

}  // namespace testdata::cli
