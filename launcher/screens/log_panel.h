// The game-log panel's loaded text, for whoever needs to see what the panel shows.
#pragma once

#include <string>

namespace ui {

// The text of the last LoadGameLog (empty before the first).
const std::string& LoadedGameLog();

}  // namespace ui
