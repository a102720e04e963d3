// Vantrel Recomp: the launcher, installer and updater in one program.
#include <string>
#include <vector>

#include "core/entry_point.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(platform::Utf8ToWide(argv[i]));
  return core::RunEntryPoint(args);
}
