// The shortcuts targets' own judge of a shortcuts.vdf: a small walker written from the binary
// key-value format's node table, sharing nothing with the reader under test.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace fuzz {

// Node types of the binary key-value format.
inline constexpr char kMap = 0x00;
inline constexpr char kText = 0x01;
inline constexpr char kInteger = 0x02;
inline constexpr char kEnd = 0x08;
inline constexpr int kMaxDepth = 32;

// Moves at past one NUL-ended string; false when the bytes end first.
inline bool SkipString(std::string_view bytes, size_t& at) {
  const size_t end = bytes.find('\0', at);
  if (end == std::string_view::npos) return false;
  at = end + 1;
  return true;
}

// Moves at past one node (type, key, value); false when it is not a sound node.
inline bool SkipNode(std::string_view bytes, size_t& at, int depth) {
  if (at >= bytes.size() || depth > kMaxDepth) return false;
  const char type = bytes[at++];
  if (!SkipString(bytes, at)) return false;
  switch (type) {
    case kText:
      return SkipString(bytes, at);
    case kInteger:
      if (bytes.size() - at < 4) return false;
      at += 4;
      return true;
    case kMap:
      while (at < bytes.size() && bytes[at] != kEnd) {
        if (!SkipNode(bytes, at, depth + 1)) return false;
      }
      if (at >= bytes.size()) return false;
      ++at;
      return true;
    default:
      return false;
  }
}

// The entries of a sound shortcuts file, each as its bytes; nothing when the file is not one: the
// map "shortcuts", its children, its end, and the end byte of the file.
inline std::optional<std::vector<std::string_view>> Entries(std::string_view bytes) {
  constexpr std::string_view kHead{"\x00shortcuts\x00", 11};
  if (!bytes.starts_with(kHead)) return std::nullopt;
  std::vector<std::string_view> entries;
  size_t at = kHead.size();
  while (at < bytes.size() && bytes[at] != kEnd) {
    const size_t start = at;
    if (!SkipNode(bytes, at, 1)) return std::nullopt;
    entries.push_back(bytes.substr(start, at - start));
  }
  if (bytes.size() - at != 2 || bytes[at + 1] != kEnd) return std::nullopt;
  return entries;
}

// The key of an entry: the bytes after its type byte, up to the NUL.
inline std::string_view EntryKey(std::string_view entry) {
  return entry.substr(1, entry.find('\0', 1) - 1);
}

}  // namespace fuzz
