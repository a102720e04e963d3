#include "sources/copy_engine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/events.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sources/disc.h"

namespace core {

namespace {

constexpr size_t kChunkSize = 0x400000;  // 4 MiB
constexpr size_t kChunkAlignment = 32;
constexpr uint64_t kSectorSize = 2048;

// The memory of one chunk buffer: zeroed, 32-byte aligned, freed with its holder.
class ChunkMemory {
 public:
  ChunkMemory() : block_(std::calloc(1, kChunkSize + kChunkAlignment)) {
    void* start = block_;
    size_t room = kChunkSize + kChunkAlignment;
    if (start != nullptr)
      chunk_ = static_cast<uint8_t*>(std::align(kChunkAlignment, kChunkSize, start, room));
  }
  ~ChunkMemory() { std::free(block_); }
  ChunkMemory(const ChunkMemory&) = delete;
  ChunkMemory& operator=(const ChunkMemory&) = delete;
  uint8_t* get() const { return chunk_; }

 private:
  void* block_;
  uint8_t* chunk_ = nullptr;
};

// One buffer per thread, reused for every copy that thread makes and freed when it ends, so two
// threads copying at once never share one. Null when the memory cannot be had. A block this large
// comes zeroed from the system and takes up memory page by page as a copy first touches it: most
// copies never do, since the system moves their bytes itself, so clearing it here would only
// cost time.
uint8_t* ChunkBuffer() {
  thread_local ChunkMemory chunk;
  return chunk.get();
}

}  // namespace

void EnsureDirectory(const std::wstring& path, std::vector<std::wstring>* created) {
  platform::CreateDirs(path, created);
}

bool Disc::OpenEntry(const Entry& entry, EntryBytes& bytes) const {
  const EntryPlace place = PlaceOf(entry);
  const platform::ByteSource* whole = image_;
  if (!isImage) {
    if (!bytes.file_.OpenRead(place.file, true)) return false;
    whole = &bytes.fileSource_;
  }
  bytes.range_.emplace(*whole, place.offset, entry.size);
  return true;
}

bool Disc::ForEachChunk(const Entry& entry, uint64_t& counter, const CopyProgressFn& progress,
                        const std::atomic<bool>* cancel, const ChunkStep& step) const {
  EntryBytes bytes;
  if (!OpenEntry(entry, bytes)) return false;
  uint8_t* chunk = ChunkBuffer();
  bool ok = chunk != nullptr;
  uint64_t position = 0;
  for (uint64_t remaining = entry.size; ok && remaining > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkSize, remaining));
    ok = !(cancel != nullptr && cancel->load()) && step(bytes.source(), position, n, chunk);
    // The failed chunk counts too: the caller's total moves on whatever happened.
    counter += n;
    progress();
    position += n;
    remaining -= n;
  }
  return ok;
}

bool Disc::CopyTo(const Entry& entry, const std::wstring& destination, uint64_t& counter,
                  const CopyProgressFn& progress, const std::atomic<bool>& cancel,
                  std::string* failure) const {
  const auto fail = [&](const char* what, const char* whenNoReason) {
    if (failure != nullptr) {
      const std::string reason = platform::LastErrorReason();
      *failure = reason.empty() ? whenNoReason : what + reason;
    }
    return false;
  };
  platform::File out;
  platform::ClearLastError();
  if (!out.Create(destination)) return fail("cannot create it: ", "cannot create it");
  bool ok = ForEachChunk(entry, counter, progress, &cancel,
                         [&out](const platform::ByteSource& source, uint64_t position, size_t n,
                                uint8_t* chunk) { return source.CopyRangeTo(position, n, out, chunk); });
  if (!ok) fail("cannot copy it: ", "the disc ends before it does");
  if (!out.Close() && ok) ok = fail("cannot write it: ", "cannot write it");
  if (!ok) platform::RemoveFile(destination);
  return ok;
}

bool Disc::ReadThrough(const Entry& entry, uint64_t& counter, const CopyProgressFn& progress,
                       const std::atomic<bool>& cancel) const {
  return ForEachChunk(entry, counter, progress, &cancel,
                      [](const platform::ByteSource& source, uint64_t position, size_t n,
                         uint8_t* chunk) { return source.ReadThrough(position, n, chunk); });
}

Disc::EntryPlace Disc::PlaceOf(const Entry& entry) const {
  if (isImage) return {root, partitionBase + entry.sector * kSectorSize};
  return {root + platform::kSep + entry.path, 0};
}

bool Disc::ReadAll(const Entry& entry, std::string& bytes) const {
  // Read straight out of the source: a file in the temporary folder would be one that two runs
  // at once share.
  if (entry.size > bytes.max_size()) return false;
  bytes.assign(static_cast<size_t>(entry.size), '\0');
  uint64_t counter = 0;
  size_t filled = 0;
  return ForEachChunk(entry, counter, [] {}, nullptr,
                      [&](const platform::ByteSource& source, uint64_t position, size_t n, uint8_t*) {
                        const bool read = source.ReadAt(position, bytes.data() + filled, n) ==
                                          platform::ReadStatus::Ok;
                        filled += n;
                        return read;
                      });
}

bool ExtractPackage(const StfsPackage& package, const std::wstring& folder, WriteJournal& journal,
                    const std::atomic<bool>& cancel, std::string& error,
                    const std::function<void(const std::wstring&)>& written,
                    const std::function<bool(const std::wstring&)>& wanted) {
  uint8_t* chunk = ChunkBuffer();
  std::vector<StfsExtent> extents;
  for (const StfsFile& file : package.files) {
    if (cancel.load()) {
      error = "cancelled";
      return false;
    }
    // The reader refused every name that could climb out of the folder, so the target stays in it.
    const std::wstring target =
        folder + platform::kSep + platform::Utf8ToWideReplacing(file.path);
    if (file.isDirectory) {
      if (!wanted) journal.EnsureFolder(target);
      continue;
    }
    if (wanted && !wanted(target)) continue;
    // The whole chain is followed before the target is touched: a broken one leaves nothing.
    if (!package.FileExtents(file, extents, error)) return false;
    journal.EnsureFolder(platform::ParentPath(target));
    std::string reason;
    if (!journal.BeforeWrite(target, reason)) {
      error = "cannot replace " + PathForDisplay(target) + ": " + reason;
      return false;
    }
    // The bytes go from the package to the target inside the system, never through this
    // process's memory.
    platform::File out;
    platform::ClearLastError();
    const bool copied = chunk != nullptr && out.Create(target) &&
                        package.CopyExtents(extents, out, chunk, kChunkSize);
    if (!copied) reason = platform::LastErrorReason();
    const bool closed = out.Close();
    if (copied && !closed) reason = platform::LastErrorReason();
    if (!copied || !closed) {
      error = "cannot write " + PathForDisplay(target) + (reason.empty() ? "" : ": " + reason);
      return false;
    }
    if (written) written(target);
  }
  return true;
}

}  // namespace core
