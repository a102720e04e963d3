// The merge of our entry into a shortcuts.vdf on the file's bytes in memory (files written by
// Steam and by other tools). A refused list is left as it was, and so is one that lists the
// program already. A sound list that takes our entry stays one: every entry it had is still there
// byte for byte and in order, one entry under a key of its own follows them and lists our
// program, and a second merge finds the program and changes nothing. Whether a list is sound is
// judged by the walker of shortcuts_walker.h.
//
// Input: the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shortcuts_walker.h"
#include "steam/shortcuts_file.h"

namespace {

core::ShortcutMerge Merge(std::string& content) {
  uint32_t appId = 0;
  std::string error;
  const core::ShortcutMerge merge =
      core::MergeShortcut(content, "Halcrest: Vantrel", L"/games/Vantrel Recomp/vantrel.exe",
                          L"/games/icon.png", appId, error);
  if (merge == core::ShortcutMerge::Refused && error.empty()) std::abort();
  return merge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string merged = original;
  if (Merge(merged) != core::ShortcutMerge::Added) {
    if (merged != original) std::abort();
    return 0;
  }
  const auto before = fuzz::Entries(original);
  if (before) {
    const auto after = fuzz::Entries(merged);
    if (!after || after->size() != before->size() + 1) std::abort();
    for (size_t i = 0; i < before->size(); ++i) {
      if ((*after)[i] != (*before)[i]) std::abort();
      // The new entry's key hides no other game.
      if (fuzz::EntryKey((*after)[i]) == fuzz::EntryKey(after->back())) std::abort();
    }
    if (after->back().find("\"/games/Vantrel Recomp/vantrel.exe\"") == std::string_view::npos)
      std::abort();
  }
  // A second merge finds the program and leaves the bytes as they are.
  const std::string once = merged;
  if (Merge(merged) != core::ShortcutMerge::AlreadyListed || merged != once) std::abort();
  return 0;
}
