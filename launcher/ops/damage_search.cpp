/*
 * Compares the files an install's list names with their listed size and digest, and reports those
 * that differ. FindDamage lets several threads take entries from a shared counter, each writing
 * only the verdict slot of the entry it took, while the calling thread relays progress. Once the
 * threads are joined it gathers the verdicts in list order, so the result does not depend on which
 * thread ended first. ReadHere decides what is read both there and in BytesToCheck, which keeps
 * progress and its total on the same rule.
 */
#include "ops/damage_search.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/events.h"
#include "core/locations.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {
namespace {

// Built on the first call and then shared; the language makes that first call safe from several
// threads. Entries are compared with it by exact spelling, separators included.
const std::wstring& ImagePath() {
  static const std::wstring image = platform::NativePath(L"game/default.img");
  return image;
}

// What a listed file's check found: its damage (empty when whole), and the file as a later run may
// vouch for it.
struct FileVerdict {
  std::string what;
  std::optional<CheckedFile> whole;
};

FileVerdict Verdict(const ManifestEntry& entry, const StampedHash& hashed) {
  if (hashed.outcome != HashOutcome::Hashed) return {"unreadable", std::nullopt};
  if (hashed.digest != entry.digest) return {"wrong content", std::nullopt};
  // The content is right but the stamp was not settled: no damage, and nothing for a later run to
  // rely on.
  if (!hashed.stamp) return {};
  return {"", CheckedFile{entry.relative, hashed.digest, *hashed.stamp}};
}

FileVerdict CheckFile(const std::wstring& path, const ManifestEntry& entry,
                      const std::atomic<bool>& cancel, const std::function<void(size_t)>& onBlock) {
  uint64_t size = 0;
  // A folder or other non-regular file under the listed name counts as missing too. The size is
  // compared before the digest, so a file of the wrong length is never read.
  if (!platform::IsRegularFile(path) || !platform::FileSize(path, size)) return {"missing", {}};
  if (size != entry.size) return {"wrong size", {}};
  return Verdict(entry, HashWithStamp(path, &cancel, onBlock));
}

bool ReadHere(const ManifestEntry& entry, const DamageSearch& search) {
  return !(search.image && entry.relative == ImagePath()) &&
         search.stillWhole.count(entry.relative) == 0;
}

}  // namespace

// Adds up listed sizes, not sizes on disk: a missing or wrong-sized file is counted here but never
// read, so progress can end below this total.
uint64_t BytesToCheck(const std::vector<ManifestEntry>& entries, const DamageSearch& search) {
  uint64_t total = 0;
  for (const ManifestEntry& entry : entries)
    if (ReadHere(entry, search)) total += entry.size;
  return total;
}

bool FindDamage(const std::wstring& installDir, const std::vector<ManifestEntry>& entries,
                const DamageSearch& search, const std::atomic<bool>& cancel, DamageFound& found) {
  // The files are read on a few threads at once; this thread hears their progress and passes it
  // on, as the events of an operation come from its own thread.
  std::vector<FileVerdict> verdicts(entries.size());
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> readBytes{0};
  std::mutex lock;
  std::condition_variable ended;
  unsigned running = 0;
  const auto work = [&] {
    // Each next++ hands out an index once, so the verdict slots need no lock. An entry in
    // stillWhole takes neither branch below and keeps its empty verdict: not damaged, but not in
    // found.whole either.
    for (size_t i; (i = next++) < entries.size() && !cancel;) {
      const ManifestEntry& entry = entries[i];
      if (search.image && entry.relative == ImagePath())
        verdicts[i] = Verdict(entry, *search.image);
      else if (ReadHere(entry, search))
        verdicts[i] = CheckFile(platform::JoinPath(installDir, entry.relative), entry, cancel,
                                [&](size_t bytes) { readBytes += bytes; });
    }
    // Counting down under the lock keeps the waiting thread from missing the last notification
    // between its test and its sleep.
    const std::lock_guard<std::mutex> hold(lock);
    if (--running == 0) ended.notify_all();
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one thread.
  const unsigned threads =
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxHashThreads);
  std::vector<std::thread> readers;
  // Set before any thread starts, as a worker that ended early would otherwise count down from 0
  // and wrap.
  running = threads;
  for (unsigned t = 0; t < threads; ++t) readers.emplace_back(work);
  uint64_t told = 0;
  const auto tell = [&] {
    // Only the growth is passed on: with 300 bytes read and 100 told, onBlock hears 200.
    const uint64_t now = readBytes.load();
    if (search.onBlock && now > told) search.onBlock(static_cast<size_t>(now - told));
    told = now;
  };
  for (std::unique_lock<std::mutex> hold(lock);
       !ended.wait_for(hold, std::chrono::milliseconds(20), [&] { return running == 0; });) {
    // The lock is dropped while the callback runs, so that workers can end meanwhile.
    hold.unlock();
    tell();
    hold.lock();
  }
  for (std::thread& reader : readers) reader.join();
  // Passes on the bytes read since the last tick.
  tell();
  // Verdicts of a cancelled search are incomplete, so found is left untouched.
  if (cancel) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!verdicts[i].what.empty()) found.damage.push_back({entries[i].relative, verdicts[i].what});
    if (verdicts[i].whole) found.whole.push_back(std::move(*verdicts[i].whole));
  }
  return true;
}

void ReportDamage(OperationContext& context, const std::vector<Damage>& damage, size_t listed) {
  // A screenful of damaged files is named; the rest are counted.
  constexpr size_t kDamagedShown = 20;
  // With 25 damaged files, 20 are named and the last line counts 5 more.
  for (size_t i = 0; i < damage.size() && i < kDamagedShown; ++i)
    EmitLog(context, "Damaged: " + PathForDisplay(damage[i].relative) + " (" + damage[i].what + ")",
            "warn");
  if (damage.size() > kDamagedShown)
    EmitLog(context,
            "... and " + std::to_string(damage.size() - kDamagedShown) + " more damaged files.",
            "warn");
  if (damage.empty())
    EmitLog(context, "All " + std::to_string(listed) + " files of the install are whole.",
            "success");
}

}  // namespace core
