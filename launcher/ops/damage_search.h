// The check of every file the install's list names: missing, wrong size, wrong content.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/operation_context.h"
#include "ops/check_record.h"
#include "ops/install_manifest.h"

namespace core {

// A listed file that is not the one the install wrote: "missing", "wrong size", "wrong content"
// or "unreadable".
struct Damage {
  std::wstring relative;
  std::string what;
};

struct DamageSearch {
  // game/default.img as the caller read it already: that file is not read again.
  std::optional<StampedHash> image;
  // Files a recent check found whole and that are unchanged since: taken as whole, not read.
  std::set<std::wstring> stillWhole;
  // Hears the size of every block read.
  std::function<void(size_t)> onBlock;
};

struct DamageFound {
  std::vector<Damage> damage;
  // The files read now and found whole, with the stamp a later run may vouch for them by.
  std::vector<CheckedFile> whole;
};

// Reads every listed file of installDir once (but those search takes as known), its digest taken
// as it is read, on a few threads at once. False when cancel was raised.
bool FindDamage(const std::wstring& installDir, const std::vector<ManifestEntry>& entries,
                const DamageSearch& search, const std::atomic<bool>& cancel, DamageFound& found);
// The bytes FindDamage reads for entries.
uint64_t BytesToCheck(const std::vector<ManifestEntry>& entries, const DamageSearch& search);
// Names the damaged files (a screenful, then a count), or says that all listed files are whole.
void ReportDamage(OperationContext& context, const std::vector<Damage>& damage, size_t listed);

}  // namespace core
