// vnr-testdata: writes the fixtures that tests and the demo install from.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

namespace testdata::cli {
namespace {

// Both the dispatch in main and the usage text read this table, so a new command needs one entry
// here and nothing else in this file.
const Command kCommands[] = {
    {"xdvdfs",
     "xdvdfs (--from <folder> | --describe <file>) --out <image> [--partition 0-3|<offset>]",
     RunXdvdfs},
    {"layout", "layout --out <file> --sku <edition> (--from <folder> | <name>=<value>...)",
     RunLayout},
    {"stfs",
     "stfs --from <folder> --out <package> [--magic LIVE|PIRS|CON] [--title-id <hex>] "
     "[--content-type <hex>] [--display-name <text>]",
     RunStfs},
    {"demo", "demo --out <folder> [--size-mib N] [--files N] [--hd-packages N]", RunDemo},
    {"xex",
     "xex --out <default.xex> [--patch-out <default.xexp>] [--seed <n> [--code-size <bytes>] "
     "[--header-size <bytes>]]",
     RunXex},
};

void PrintUsage() {
  std::fprintf(stderr, "usage: vnr-testdata <command> [options]\n");
  for (const Command& command : kCommands) std::fprintf(stderr, "  %s\n", command.usage);
}

}  // namespace

// Takes the first match out of args and leaves value alone when there is none, so callers can set
// a default beforehand. "--key=" gives an empty value. A bare key in last place has no value to
// take and stays in args, where a command that checks for leftovers reports it.
bool TakeOption(std::vector<std::string>& args, const std::string& key, std::string& value) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind(key + "=", 0) == 0) {
      value = args[i].substr(key.size() + 1);
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
    if (args[i] == key && i + 1 < args.size()) {
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return true;
    }
  }
  return false;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& key) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == key) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

// Returns 1 so that a command can report and leave in one statement, "return Fail(...)".
int Fail(const std::string& message) {
  std::fprintf(stderr, "vnr-testdata: %s\n", message.c_str());
  return 1;
}

}  // namespace testdata::cli

int main(int argc, char** argv) {
  using namespace testdata::cli;
  // Exit code 2 means that no command was chosen, by a missing or unknown name; a command that
  // fails through Fail gives 1.
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  const std::string name = argv[1];
  for (const Command& command : kCommands) {
    // The range from argv + 2 is empty when only the command name was given.
    if (name == command.name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  PrintUsage();
  return 2;
}
