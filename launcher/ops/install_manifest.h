// The install's manifest: every file an install or an update wrote into the install folder, with
// its size and SHA-256 digest, so that a verify can check each of them. It speaks only for what
// the install wrote: files a player added (mods, saves, screenshots) are not in it.
//
// A text file of our own in the install folder: the line "vnr-manifest 1", then one line a file,
// sorted by path: the digest (64 lower-case hexadecimal digits), the size in bytes, and the path
// below the install folder with "/" between its names (control bytes and '%' as %XX).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/operation_context.h"

namespace core {

class WriteJournal;

inline constexpr std::wstring_view kManifestName = L"vnr-manifest.txt";

struct ManifestEntry {
  std::wstring relative;  // below the install folder, with the system's separators
  uint64_t size = 0;
  std::string digest;
  bool operator==(const ManifestEntry&) const = default;
};

enum class ManifestRead { Read, Missing, Damaged };
// The manifest of installDir, sorted by path.
ManifestRead ReadManifest(const std::wstring& installDir, std::vector<ManifestEntry>& entries);

// A digest as the manifest writes it: 64 lower-case hexadecimal digits.
bool IsDigestText(std::string_view text);
// A path below the install folder as the manifest writes it ("/" between names, control bytes and
// '%' as %XX), and back; false for text that no manifest holds.
std::string ListedPathText(const std::wstring& relative);
bool ParseListedPath(std::string_view text, std::wstring& relative);

// The manifest's bytes for entries (sorted here).
std::string ManifestText(std::vector<ManifestEntry> entries);
// Parses a manifest's bytes; false for bytes that no manifest of ours holds.
bool ParseManifest(std::string_view text, std::vector<ManifestEntry>& entries);

// Hashing runs at memory speed on a few cores; more threads only share the same disk.
inline constexpr unsigned kMaxHashThreads = 4;

// Entries for the files (paths below installDir) that exist, hashed on several threads at once.
// False when one could not be read to its end, or a cancel came.
bool HashInstalledFiles(const std::wstring& installDir, const std::vector<std::wstring>& files,
                        std::vector<ManifestEntry>& entries, const std::atomic<bool>* cancel);

// Hashes files on threads of its own while the run goes on writing the next ones, so that listing
// what an install wrote costs little more time than writing it. A file handed over must be
// complete, and must not be written again unless it is handed over again.
class BackgroundHasher {
 public:
  BackgroundHasher();
  ~BackgroundHasher();
  BackgroundHasher(const BackgroundHasher&) = delete;
  BackgroundHasher& operator=(const BackgroundHasher&) = delete;

  void Add(const std::wstring& path);
  // Waits for the files handed over, then gives the entries of files (paths below installDir)
  // as HashInstalledFiles would: those never handed over are hashed now.
  bool Finish(const std::wstring& installDir, const std::vector<std::wstring>& files,
              std::vector<ManifestEntry>& entries);

 private:
  struct State;
  void Work();
  std::unique_ptr<State> state_;
};

// Writes the manifest of installDir through the run's journal: base's entries, each replaced by
// the entry of updated for the same path, and updated's others added. False when it could not
// be written.
bool WriteManifest(const std::wstring& installDir, std::vector<ManifestEntry> base,
                   const std::vector<ManifestEntry>& updated, WriteJournal& journal);

}  // namespace core
