// Starts the installed game.
#pragma once

#include <string>

namespace core {

// True when the game process was created; does not wait for it.
bool LaunchGame(const std::wstring& dir);

}  // namespace core
