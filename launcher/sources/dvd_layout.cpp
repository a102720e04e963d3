/*
 * Merges two file tables by parsing each into a header and lines, then joining them by key.
 * MergeLayouts requires matching editions, filters disc 2's lines against disc 1's keys and writes
 * the result with a fresh count and sum. ParseLayout drops the table's own line, so the merge can
 * append it once at the end, uncounted.
 */
#include "sources/dvd_layout.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

namespace core {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Kept in lower case because ParseLayout compares it with lower-cased segments.
constexpr std::string_view kOwnLine = "_dvd.layout,0";
constexpr std::string_view kEditionPrefix = "sku:";

std::string LowerBytes(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "sku:4|count:3,16" gives "sku:4"; without a bar, find returns npos and the whole header comes
// back.
std::string_view EditionName(std::string_view header) {
  return header.substr(0, header.find('|'));
}

// The number after the line's first comma (from the start without one), read the way strtoull
// reads it, so that odd values count exactly as they always have.
uint64_t LineValue(const std::string& line) {
  const size_t comma = line.find(',');
  const char* digits = line.c_str() + (comma == std::string::npos ? 0 : comma + 1);
  return std::strtoull(digits, nullptr, 10);
}

}  // namespace

ParsedLayout ParseLayout(std::string_view text) {
  ParsedLayout layout;
  bool first = true;
  size_t start = 0;
  // The first pass runs even on empty text, which yields an empty header and no lines.
  while (start < text.size() || first) {
    size_t end = text.find(kLineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view segment = text.substr(start, end - start);
    if (first) {
      layout.header = segment;
      first = false;
    } else if (!segment.empty() && LowerBytes(segment) != kOwnLine) {
      layout.lines.emplace_back(segment);
    }
    start = end + kLineEnd.size();
  }
  return layout;
}

std::string LayoutKey(std::string_view line) { return LowerBytes(line.substr(0, line.find(','))); }

bool MergeLayouts(std::string_view layout1, std::string_view layout2, std::string& output) {
  const ParsedLayout first = ParseLayout(layout1);
  const ParsedLayout second = ParseLayout(layout2);
  const std::string_view edition = EditionName(first.header);
  if (!edition.starts_with(kEditionPrefix) || edition != EditionName(second.header)) return false;

  // Holds disc 1's keys alone, so repeats within either disc are kept. With a,10 and b,5 on disc 1
  // and B,7 and c,1 on disc 2, B,7 is dropped and the header ends in count:3,16.
  std::unordered_set<std::string> firstKeys;
  for (const std::string& line : first.lines) firstKeys.insert(LayoutKey(line));
  // Points into first and second, which must stay unchanged until the text is built.
  std::vector<const std::string*> merged;
  merged.reserve(first.lines.size() + second.lines.size());
  for (const std::string& line : first.lines) merged.push_back(&line);
  for (const std::string& line : second.lines) {
    if (!firstKeys.contains(LayoutKey(line))) merged.push_back(&line);
  }

  uint64_t sum = 0;
  for (const std::string* line : merged) sum += LineValue(*line);
  std::string text;
  text.append(edition).append("|count:").append(std::to_string(merged.size()));
  text.append(",").append(std::to_string(sum)).append(kLineEnd);
  for (const std::string* line : merged) text.append(*line).append(kLineEnd);
  text.append(kOwnLine).append(kLineEnd);
  output = std::move(text);
  return true;
}

}  // namespace core
