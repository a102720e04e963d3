#include "ops/launch.h"

#include "core/locations.h"
#include "platform/process.h"
#include "platform/text.h"

namespace core {

bool LaunchGame(const std::wstring& dir) {
  if (!IsInstalled(dir)) return false;
  // The game finds its data from its working folder. It runs on its own: the launcher may close
  // at once, and nobody reads what the game prints, so its output must not hold a parent's pipe.
  platform::SpawnOptions options;
  options.workDir = dir;
  options.detached = true;
  options.quiet = true;
  platform::Process game;
  std::string error;
  return platform::Spawn({dir + platform::NativePath(L"/vantrel.exe")}, options, game, error);
}

}  // namespace core
