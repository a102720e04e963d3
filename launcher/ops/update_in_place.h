// Replaces the program files of an existing install and keeps the game data.
#pragma once

#include <string>

namespace core {

// Ends with one "done" event (op "update").
bool UpdateInPlace(const std::wstring& dir);

}  // namespace core
