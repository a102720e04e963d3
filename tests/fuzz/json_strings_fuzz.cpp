// Feeds arbitrary text to the JSON string helpers that carry every operation event. Any text put
// into an event line must come back out of it unchanged; and the reader must survive any line at
// any starting offset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as the text of a log line. The keys before the text always read back; the tone,
  // after it, is found by a text search for its quoted name, which a text ending in that name
  // would shadow, so it is not checked here.
  const std::string line = core::LogEventLine(input, "warn");
  if (core::JsonGetString(line, "text") != input) std::abort();
  if (core::JsonGetString(line, "ev") != "log") std::abort();
  // The escaped text holds no raw control byte that would break a line-per-event reader.
  for (const char c : core::JsonEscape(input)) {
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  }

  // The input as a line of JSON from elsewhere: the first byte picks where the search starts.
  const size_t from = size == 0 ? 0 : static_cast<unsigned char>(input[0]) % (size + 2);
  for (const std::string_view key : {"ev", "text", "name", "tag_name", ""}) {
    const std::string value = core::JsonGetString(input, key, from);
    // The value is never longer than the text it was decoded from: escapes only shrink (a \u
    // escape of six bytes gives at most three).
    if (value.size() > size) std::abort();
  }
  return 0;
}
