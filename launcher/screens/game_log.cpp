#include "screens/game_log.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"
#include "platform/text.h"

namespace ui {

std::wstring GameLogPath(const std::wstring& installDir) {
  return installDir + platform::NativePath(L"/vantrel.log");
}

std::string ReadGameLogTail(const std::wstring& path) {
  platform::File file;
  std::uint64_t size = 0;
  if (!file.OpenRead(path) || !file.Size(size)) return {};
  const std::uint64_t start = size - std::min(size, kGameLogTailLimit);
  // The game may still be writing: read only up to the size taken above, so that the text never
  // exceeds the limit however much the file has grown since.
  std::string text(static_cast<size_t>(size - start), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const std::int64_t n = file.ReadAt(start + got, text.data() + got, text.size() - got);
    if (n < 0) return {};
    if (n == 0) break;  // truncated meanwhile (the game started anew)
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  return GameLogTailText(std::move(text), start > 0);
}

std::string GameLogTailText(std::string tail, bool cut) {
  if (!cut) return tail;
  const size_t lineFeed = tail.find('\n');
  if (lineFeed == std::string::npos) return tail;
  tail.erase(0, lineFeed + 1);
  tail.insert(0, kGameLogCutMarker);
  return tail;
}

}  // namespace ui
