// Feeds arbitrary bytes to what the log panel makes of the game log's last bytes. The first input
// byte says whether the log held more before them. A cut log shows only whole lines, behind the
// marker; nothing is ever invented, and a log that was not cut is shown as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "screens/game_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool cut = (data[0] & 1) != 0;
  const std::string tail(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string shown = ui::GameLogTailText(tail, cut);
  if (!cut || tail.find('\n') == std::string::npos) {
    if (shown != tail) std::abort();
    return 0;
  }
  if (!shown.starts_with(ui::kGameLogCutMarker)) std::abort();
  const std::string_view lines = std::string_view(shown).substr(ui::kGameLogCutMarker.size());
  // What follows the marker is the end of the tail, starting right after its first line feed.
  if (!tail.ends_with(lines) || lines.size() >= tail.size()) std::abort();
  if (tail[tail.size() - lines.size() - 1] != '\n') std::abort();
  if (tail.find('\n') != tail.size() - lines.size() - 1) std::abort();
  return 0;
}
