/*
 * Lists an install's files with size and digest, as text that is parsed strictly and written
 * sorted by path. Digests come either from a one-off pass over given paths or from background
 * workers fed while files are still being written; the background class passes whatever its
 * workers did not settle to the one-off pass. The new entries are then merged over the old list
 * and written through the run's journal. With the background class, hand-overs come first and
 * Finish last, because Finish ends the workers for good.
 */
#include "ops/install_manifest.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/events.h"
#include "ops/image_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sources/copy_engine.h"
#include "sources/write_journal.h"

namespace core {
namespace {

constexpr std::string_view kFormatLine = "vnr-manifest 1";
// A manifest is about a hundred bytes a file: far below this.
constexpr uint64_t kManifestLimit = 256ull << 20;

// The manifest always separates names with "/", whatever the system writes.
std::wstring StoredPath(std::wstring relative) {
  std::replace(relative.begin(), relative.end(), platform::kSep, L'/');
  return relative;
}

std::wstring SystemPath(std::wstring stored) {
  std::replace(stored.begin(), stored.end(), L'/', platform::kSep);
  return stored;
}

// Splits at the first two spaces only, so a path may itself contain spaces.
std::optional<ManifestEntry> ParseLine(std::string_view line) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || !IsDigestText(line.substr(0, first))) return std::nullopt;
  ManifestEntry entry;
  entry.digest = std::string(line.substr(0, first));
  const std::string_view size = line.substr(first + 1, second - first - 1);
  // Nineteen digits reach at most 9999999999999999999, which is below 2^64 (about 1.8e19), so the
  // sum below cannot overflow.
  if (size.empty() || size.size() > 19) return std::nullopt;
  for (const char c : size) {
    if (c < '0' || c > '9') return std::nullopt;
    entry.size = entry.size * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!ParseListedPath(line.substr(second + 1), entry.relative)) return std::nullopt;
  return entry;
}

}  // namespace

bool IsDigestText(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string ListedPathText(const std::wstring& relative) {
  return EscapeName(StoredPath(relative));
}

bool ParseListedPath(std::string_view text, std::wstring& relative) {
  std::wstring stored;
  if (!UnescapeName(text, stored)) return false;
  relative = SystemPath(std::move(stored));
  return true;
}

std::string ManifestText(std::vector<ManifestEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const ManifestEntry& a, const ManifestEntry& b) { return a.relative < b.relative; });
  std::string text = std::string(kFormatLine) + "\n";
  for (const ManifestEntry& entry : entries)
    text += entry.digest + " " + std::to_string(entry.size) + " " +
            ListedPathText(entry.relative) + "\n";
  return text;
}

bool ParseManifest(std::string_view text, std::vector<ManifestEntry>& entries) {
  entries.clear();
  // The closing newline guarantees that the loop finds an end for each line. The format line alone
  // is valid and gives an empty list.
  if (!text.starts_with(std::string(kFormatLine) + "\n") || !text.ends_with('\n')) return false;
  for (size_t start = kFormatLine.size() + 1; start < text.size();) {
    const size_t end = text.find('\n', start);
    const std::optional<ManifestEntry> entry = ParseLine(text.substr(start, end - start));
    // Entries parsed before the bad line stay in the vector, so callers must not use it after
    // false.
    if (!entry) return false;
    entries.push_back(*entry);
    start = end + 1;
  }
  return true;
}

ManifestRead ReadManifest(const std::wstring& installDir, std::vector<ManifestEntry>& entries) {
  const std::wstring path = platform::JoinPath(installDir, kManifestName);
  if (!platform::PathExists(path)) return ManifestRead::Missing;
  std::string text;
  if (!platform::ReadWholeFile(path, text, kManifestLimit) || !ParseManifest(text, entries))
    return ManifestRead::Damaged;
  return ManifestRead::Read;
}

// Threads claim indexes from a shared counter and each fills only its own slot, so the results
// need no lock and keep the order of files. Entries are appended to what the caller already has,
// and nothing is added on failure.
bool HashInstalledFiles(const std::wstring& installDir, const std::vector<std::wstring>& files,
                        std::vector<ManifestEntry>& entries, const std::atomic<bool>* cancel) {
  std::vector<std::optional<ManifestEntry>> hashed(files.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    for (size_t i; (i = next++) < files.size() && !failed;) {
      const std::wstring& path = files[i];
      // The slot stays empty, so a missing file or one that is not regular is left out rather than
      // counted as a failure.
      if (platform::KindOf(path, false) != platform::FileKind::Regular) continue;
      ManifestEntry entry;
      // Skips the folder and one separator, so installDir must not end in one: with "C:\Games" (8
      // characters), "C:\Games\a.txt" is cut at 9 and gives "a.txt".
      entry.relative = path.substr(installDir.size() + 1);
      if (!platform::FileSize(path, entry.size) ||
          HashFile(path, entry.digest, cancel) != HashOutcome::Hashed ||
          (cancel != nullptr && cancel->load())) {
        failed = true;
        return;
      }
      hashed[i] = std::move(entry);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp still gives one thread.
  const unsigned threads =
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxHashThreads);
  std::vector<std::thread> helpers;
  // Counting starts at 1 because the calling thread works too: with 4 threads allowed and 3 files,
  // two helpers start.
  for (unsigned t = 1; t < threads && t < files.size(); ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failed) return false;
  for (std::optional<ManifestEntry>& entry : hashed)
    if (entry) entries.push_back(std::move(*entry));
  return true;
}

// The mutex guards everything here but the thread list, which the workers never touch.
struct BackgroundHasher::State {
  // A file's digest as of its last hand-over.
  struct Hashed {
    uint64_t size = 0;
    std::string digest;
    bool ok = false;
  };
  std::mutex mutex;
  std::condition_variable wake;
  // Each hand-over of a path has its number; only the digest of the last one counts.
  std::deque<std::pair<std::wstring, uint64_t>> queue;
  // If a path is handed over as 1 and again as 2, the worker that finishes job 1 finds 2 here and
  // drops its digest, whichever job ends first.
  std::map<std::wstring, uint64_t> lastHandOver;
  uint64_t handOvers = 0;
  std::map<std::wstring, Hashed> hashed;
  bool finishing = false;
  std::vector<std::thread> threads;
};

BackgroundHasher::BackgroundHasher() : state_(std::make_unique<State>()) {
  // One core stays the writer's.
  const unsigned threads =
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 2, kMaxHashThreads + 1) - 1;
  for (unsigned t = 0; t < threads; ++t) state_->threads.emplace_back([this] { Work(); });
}

BackgroundHasher::~BackgroundHasher() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->finishing = true;
    // Dropping the waiting jobs means an abandoned run waits only for the files being hashed now.
    // After Finish there are no threads left to join.
    state_->queue.clear();
  }
  state_->wake.notify_all();
  for (std::thread& thread : state_->threads)
    if (thread.joinable()) thread.join();
}

void BackgroundHasher::Add(const std::wstring& path) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A digest from an earlier hand-over describes content that has since been replaced.
    state_->hashed.erase(path);
    state_->lastHandOver[path] = ++state_->handOvers;
    state_->queue.emplace_back(path, state_->handOvers);
  }
  state_->wake.notify_one();
}

void BackgroundHasher::Work() {
  for (;;) {
    std::pair<std::wstring, uint64_t> job;
    {
      std::unique_lock<std::mutex> lock(state_->mutex);
      state_->wake.wait(lock, [&] { return state_->finishing || !state_->queue.empty(); });
      // Finishing alone does not stop a worker: jobs still queued are taken first, which is how
      // Finish gets them all done.
      if (state_->queue.empty()) return;
      job = std::move(state_->queue.front());
      state_->queue.pop_front();
    }
    // Hashing runs without the lock, so Add and the other workers are not held up by a large file.
    State::Hashed result;
    result.ok = platform::FileSize(job.first, result.size) &&
                HashFile(job.first, result.digest) == HashOutcome::Hashed;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->lastHandOver[job.first] == job.second)
      state_->hashed[job.first] = std::move(result);
  }
}

bool BackgroundHasher::Finish(const std::wstring& installDir,
                              const std::vector<std::wstring>& files,
                              std::vector<ManifestEntry>& entries) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->finishing = true;
  }
  state_->wake.notify_all();
  // Once the workers are joined nothing else changes the results, so they are read below without
  // the lock.
  for (std::thread& thread : state_->threads) thread.join();
  state_->threads.clear();
  std::vector<std::wstring> left;
  for (const std::wstring& path : files) {
    const auto found = state_->hashed.find(path);
    // A file whose background hash failed gets a second try below, and that try decides the
    // outcome.
    if (found == state_->hashed.end() || !found->second.ok) {
      left.push_back(path);
      continue;
    }
    entries.push_back(
        {path.substr(installDir.size() + 1), found->second.size, found->second.digest});
  }
  return HashInstalledFiles(installDir, left, entries, nullptr);
}

bool WriteManifest(const std::wstring& installDir, std::vector<ManifestEntry> base,
                   const std::vector<ManifestEntry>& updated, WriteJournal& journal) {
  std::map<std::wstring, ManifestEntry> byPath;
  // Keying by path leaves one entry for each; the updated entries go in second so that they win.
  for (ManifestEntry& entry : base) byPath[entry.relative] = std::move(entry);
  for (const ManifestEntry& entry : updated) byPath[entry.relative] = entry;
  std::vector<ManifestEntry> entries;
  for (auto& [path, entry] : byPath) entries.push_back(std::move(entry));
  const std::string text = ManifestText(std::move(entries));
  const std::wstring path = platform::JoinPath(installDir, kManifestName);
  // The journal must take note of the old manifest before Create replaces it, or undoing the run
  // could not bring it back.
  if (!journal.BeforeWrite(path)) return false;
  platform::File file;
  const bool written = file.Create(path) && file.Write(text.data(), text.size());
  // Close comes first in the test so that it runs even after a failed write, and its own failure
  // counts as well.
  return file.Close() && written;
}

}  // namespace core
