// Feeds arbitrary shortcuts.vdf files (written by Steam and by other tools) to the shortcuts API.
// A refused file is left untouched. A sound shortcuts list that takes our entry stays one: every
// entry it had is still there byte for byte and in order, one entry under a key of its own
// follows them and lists our program, and a second write finds the program and changes nothing.
//
// Whether the file is sound is judged by the walker of shortcuts_walker.h.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scratch_folder.h"
#include "shortcuts_walker.h"
#include "steam/shortcuts_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path path = fuzz::ScratchFolder("shortcuts") / "shortcuts.vdf";
  if (!fuzz::PutFile(path, data, size)) std::abort();
  const std::wstring exe = L"/games/Vantrel Recomp/vantrel.exe";
  const std::string quotedExe = "\"/games/Vantrel Recomp/vantrel.exe\"";
  const std::string original(reinterpret_cast<const char*>(data), size);
  const auto before = fuzz::Entries(original);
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
  const auto after = fuzz::Entries(rewritten);
  if (!after || after->size() != before->size() + 1) std::abort();
  for (size_t i = 0; i < before->size(); ++i) {
    if ((*after)[i] != (*before)[i]) std::abort();
    // The new entry's key hides no other game.
    if (fuzz::EntryKey((*after)[i]) == fuzz::EntryKey(after->back())) std::abort();
  }
  if (after->back().find(quotedExe) == std::string_view::npos) std::abort();

  // A second write finds the program and leaves the file as it is.
  if (!write() || fuzz::GetFile(path) != rewritten) std::abort();
  return 0;
}
