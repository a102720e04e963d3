// The command-line grammar: switches, value options in two spellings, and the choice of one mode.
#pragma once

#include <string>
#include <vector>

#include "core/install_args.h"

namespace core {

struct CommandLine {
  bool install = false;
  bool repair = false;
  bool update = false;
  bool verify = false;
  bool prepare = false;
  bool play = false;
  bool checkUpdate = false;
  bool shortcuts = true;
  InstallArgs args;
  std::wstring data;
  // Derived after parsing: "--data" was given a non-empty value.
  bool dataFolderMode = false;
};

enum class Mode { Prepare, Install, Repair, Verify, CheckUpdate, Update, Play, Launcher, StartUp };

// argv[0] is the program path and is skipped. Unknown arguments are ignored.
CommandLine ParseCommandLine(const std::vector<std::wstring>& argv);
// The first mode that holds wins; argc counts argument 0.
Mode SelectMode(const CommandLine& line, size_t argc);

}  // namespace core
