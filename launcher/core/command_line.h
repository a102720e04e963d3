// The command-line grammar: switches, value options in two spellings, and the choice of one mode.
#pragma once

#include <string>
#include <string_view>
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

// The modes a switch asks for, one row each, in the order of precedence: the first whose switch
// was given wins. The two modes without a switch come after them: Launcher when any argument was
// given, StartUp when none was.
struct ModeSwitch {
  Mode mode;
  std::wstring_view name;
  bool CommandLine::*given;
};
inline constexpr ModeSwitch kModeSwitches[] = {
    {Mode::Prepare, L"--prepare", &CommandLine::prepare},
    {Mode::Install, L"--install", &CommandLine::install},
    {Mode::Repair, L"--repair", &CommandLine::repair},
    {Mode::Verify, L"--verify", &CommandLine::verify},
    {Mode::CheckUpdate, L"--check-update", &CommandLine::checkUpdate},
    {Mode::Update, L"--update", &CommandLine::update},
    {Mode::Play, L"--play", &CommandLine::play},
};
inline constexpr int kModeCount = static_cast<int>(Mode::StartUp) + 1;

// argv[0] is the program path and is skipped. Unknown arguments are ignored.
CommandLine ParseCommandLine(const std::vector<std::wstring>& argv);
// The first mode that holds wins; argc counts argument 0.
Mode SelectMode(const CommandLine& line, size_t argc);

}  // namespace core
