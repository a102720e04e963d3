#include "core/command_line.h"

#include <string_view>
#include <utility>

namespace core {

namespace {

// Returns true when argv[i] is the value option name: in the form name=value the value is taken
// from the argument; name alone takes the next argument whatever it looks like (and is ignored
// when it is the last).
bool TakeValueOption(const std::vector<std::wstring>& argv, size_t& i, std::wstring_view name,
                     std::wstring& target) {
  const std::wstring& arg = argv[i];
  if (arg.compare(0, name.size(), name) != 0) return false;
  if (arg.size() == name.size()) {
    if (i + 1 < argv.size()) target = argv[++i];
    return true;
  }
  // A longer word with the same beginning is refused: --dirs is not --dir. With --dir= the value
  // becomes empty.
  if (arg[name.size()] != L'=') return false;
  target = arg.substr(name.size() + 1);
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::wstring>& argv) {
  CommandLine line;
  const std::pair<std::wstring_view, std::wstring*> values[] = {
      {L"--disc1", &line.args.disc1}, {L"--disc2", &line.args.disc2},
      {L"--tu", &line.args.titleUpdate}, {L"--dir", &line.args.installDir},
      {L"--data", &line.data},
  };
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::wstring& arg = argv[i];
    bool matched = false;
    for (const ModeSwitch& mode : kModeSwitches) {
      if (arg == mode.name) {
        line.*mode.given = matched = true;
        break;
      }
    }
    if (matched) continue;
    if (arg == L"--no-shortcuts") {
      line.shortcuts = false;
      continue;
    }
    for (const auto& [name, target] : values) {
      if (TakeValueOption(argv, i, name, *target)) break;
    }
  }
  if (!line.data.empty()) {
    line.dataFolderMode = true;
    line.args.installDir = line.data;
  }
  line.args.desktopShortcut = line.shortcuts;
  line.args.startMenuShortcut = line.shortcuts;
  return line;
}

Mode SelectMode(const CommandLine& line, size_t argc) {
  for (const ModeSwitch& mode : kModeSwitches) {
    if (line.*mode.given) return mode.mode;
  }
  if (argc > 1) return Mode::Launcher;
  return Mode::StartUp;
}

}  // namespace core
