// Feeds arbitrary shortcuts.vdf files (written by Steam and by other tools) to the shortcuts API.
// A refused file is left untouched. A sound shortcuts list that takes our entry stays one: every
// entry it had is still there byte for byte and in order, one entry under a key of its own
// follows them and lists our program, and a second write finds the program and changes nothing.
//
// Whether the file is sound is judged by the small walker below, written from the format's node
// table and sharing nothing with the reader under test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_folder.h"
#include "steam/shortcuts_file.h"

namespace {

// Node types of the binary key-value format.
constexpr char kMap = 0x00;
constexpr char kText = 0x01;
constexpr char kInteger = 0x02;
constexpr char kEnd = 0x08;
constexpr int kMaxDepth = 32;

// Moves at past one NUL-ended string; false when the bytes end first.
bool SkipString(std::string_view bytes, size_t& at) {
  const size_t end = bytes.find('\0', at);
  if (end == std::string_view::npos) return false;
  at = end + 1;
  return true;
}

// Moves at past one node (type, key, value); false when it is not a sound node.
bool SkipNode(std::string_view bytes, size_t& at, int depth) {
  if (at >= bytes.size() || depth > kMaxDepth) return false;
  const char type = bytes[at++];
  if (!SkipString(bytes, at)) return false;
  switch (type) {
    case kText: return SkipString(bytes, at);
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
    default: return false;
  }
}

// The entries of a sound shortcuts file, each as its bytes; nothing when the file is not one: the
// map "shortcuts", its children, its end, and the end byte of the file.
std::optional<std::vector<std::string_view>> Entries(std::string_view bytes) {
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

}  // namespace

// The key of an entry: the bytes after its type byte, up to the NUL.
std::string_view EntryKey(std::string_view entry) {
  return entry.substr(1, entry.find('\0', 1) - 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path path = fuzz::ScratchFolder("shortcuts") / "shortcuts.vdf";
  if (!fuzz::PutFile(path, data, size)) std::abort();
  const std::wstring exe = L"/games/Vantrel Recomp/vantrel.exe";
  const std::string quotedExe = "\"/games/Vantrel Recomp/vantrel.exe\"";
  const std::string original(reinterpret_cast<const char*>(data), size);
  const auto before = Entries(original);
  const auto write = [&] {
    uint32_t appId = 0;
    std::string error;
    const bool listed = core::WriteShortcut(path.wstring(), "Halcrest: Vantrel", exe,
                                            L"/games/icon.png", appId, error);
    if (!listed && error.empty()) std::abort();
    return listed;
  };

  const bool listed = write();
  const std::string rewritten = fuzz::GetFile(path);
  // A refused file is left exactly as it was; one that lists the program already, too.
  if (!listed || rewritten == original) {
    if (rewritten != original) std::abort();
    return 0;
  }
  if (!before) return 0;
  const auto after = Entries(rewritten);
  if (!after || after->size() != before->size() + 1) std::abort();
  for (size_t i = 0; i < before->size(); ++i) {
    if ((*after)[i] != (*before)[i]) std::abort();
    // The new entry's key hides no other game.
    if (EntryKey((*after)[i]) == EntryKey(after->back())) std::abort();
  }
  if (after->back().find(quotedExe) == std::string_view::npos) std::abort();

  // A second write finds the program and leaves the file as it is.
  if (!write() || fuzz::GetFile(path) != rewritten) std::abort();
  return 0;
}
