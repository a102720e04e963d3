// Feeds arbitrary pairs of layout tables to the merge and checks what the merged table promises:
// a header with the right count, every line of disc 1, and the closing line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sources/dvd_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first NUL separates the two discs' tables.
  const size_t split = input.find('\0');
  const std::string_view first = input.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? std::string_view()
                                                                   : input.substr(split + 1);
  std::string merged = "untouched";
  if (!core::MergeLayouts(first, second, merged)) {
    if (merged != "untouched") std::abort();
    return 0;
  }
  const core::ParsedLayout parsed = core::ParseLayout(merged);
  const core::ParsedLayout disc1 = core::ParseLayout(first);
  const std::string count = "|count:" + std::to_string(parsed.lines.size()) + ",";
  if (parsed.header.find(count) == std::string::npos) std::abort();
  if (parsed.lines.size() < disc1.lines.size()) std::abort();
  for (size_t i = 0; i < disc1.lines.size(); ++i) {
    if (parsed.lines[i] != disc1.lines[i]) std::abort();
  }
  if (!merged.ends_with("\r\n_dvd.layout,0\r\n")) std::abort();
  return 0;
}
