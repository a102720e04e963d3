// The tail of the game's log "vantrel.log", as the log panel shows it: at most the last 256 KiB,
// and when the file is longer, only its complete lines behind a marker that says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

inline constexpr std::uint64_t kGameLogTailLimit = 262144;
inline constexpr std::string_view kGameLogCutMarker =
    "(start of the log cut: showing the last 256 KB)\n";

// The log file of an install folder.
std::wstring GameLogPath(const std::wstring& installDir);

// The log's last kGameLogTailLimit bytes. A longer log drops the partial line the cut leaves at
// the front and starts with kGameLogCutMarker, unless the tail holds no line feed at all (then it
// is shown raw). A missing or unreadable file gives the empty text.
std::string ReadGameLogTail(const std::wstring& path);

// What the panel shows of the log's last bytes: tail as it is, or, when the log holds more before
// it (cut), tail's complete lines behind kGameLogCutMarker.
std::string GameLogTailText(std::string tail, bool cut);

}  // namespace ui
