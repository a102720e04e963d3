// What the last full check of an install found whole, so that a repair run soon after need not
// read every file again: a digest cache, as version control keeps for its working trees.
//
// Each file the check read and found to be the one the install's list names is kept with its
// stamp (the file itself, its size, its modification and change times). A later run takes such a
// file as whole without reading it while its stamp is the same and the record is recent: any
// write, rename or copy over the file changes its change time, which no program can set back.
// Bytes that rot on the disk without a write are caught by the next full check, not by the record.
//
// A text file of our own in the launcher's data folder (the install folder holds only what the
// install wrote and what the player added), named by the install folder's identity, so that every
// spelling of the folder's path finds the same record: the line "vnr-checked 1 <seconds since 1970
// when written>", then one line a file: the digest, the volume, the file number, the size, the
// modification and the change time in nanoseconds since 1970, and the path as the install's list
// writes it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ops/image_digest.h"
#include "ops/install_manifest.h"
#include "platform/files.h"

namespace core {

// A record older than this vouches for nothing: a repair then reads every file itself.
inline constexpr std::chrono::hours kCheckRecordLife{1};
// A file changed this recently before it was read is not vouched for: on a file system whose
// times are coarse (two seconds on FAT) a write right after the read could keep the same stamp.
inline constexpr std::chrono::seconds kSettledAge{3};

struct CheckedFile {
  std::wstring relative;  // below the install folder, with the system's separators
  std::string digest;
  platform::FileStamp stamp;
  bool operator==(const CheckedFile&) const = default;
};

// A file's digest taken as it is read (as HashFile), and its stamp when the check may vouch for
// what it read: the stamp was the same before and after the read, and older than kSettledAge.
struct StampedHash {
  HashOutcome outcome = HashOutcome::CannotOpen;
  std::string digest;
  std::optional<platform::FileStamp> stamp;
};
StampedHash HashWithStamp(const std::wstring& path, const std::atomic<bool>* cancel,
                          const std::function<void(size_t)>& onBlock = nullptr);

// The record's bytes, and back; ParseCheckRecord is false for bytes that no record of ours holds.
std::string CheckRecordText(std::vector<CheckedFile> files,
                            std::chrono::system_clock::time_point written);
bool ParseCheckRecord(std::string_view text, std::vector<CheckedFile>& files,
                      std::chrono::system_clock::time_point& written);

// Where installDir's record is kept; empty when the folder cannot be found.
std::wstring CheckRecordPath(const std::wstring& installDir);
// Replaces installDir's record with files; a folder that cannot take it keeps none (the record
// only saves time).
void WriteCheckRecord(const std::wstring& installDir, const std::vector<CheckedFile>& files);
// The paths of entries that a recent record found whole with the digest the entry names and whose
// stamp is still the same.
std::set<std::wstring> FilesStillWhole(const std::wstring& installDir,
                                       const std::vector<ManifestEntry>& entries);

}  // namespace core
