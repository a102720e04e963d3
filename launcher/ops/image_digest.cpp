/*
 * Hashes a file block by block and hands out the digest only once reading and hashing have both
 * succeeded, so the short form's callers see a failure as an empty string.
 */
#include "ops/image_digest.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/sha256.h"

namespace core {

const char ExpectedImageDigest[] = VNR_EXPECTED_IMAGE_DIGEST;

namespace {
constexpr size_t kBlockSize = size_t{1} << 20;
}  // namespace

HashOutcome HashFile(const std::wstring& path, std::string& digest,
                     const std::atomic<bool>* cancelFlag,
                     const std::function<void(size_t)>& onBlock) {
  digest.clear();
  platform::File file;
  if (!file.OpenRead(path, true)) return HashOutcome::CannotOpen;
  platform::Sha256 hash;
  if (!hash.Ok()) return HashOutcome::CannotOpen;
  std::vector<uint8_t> block(kBlockSize);
  for (uint64_t at = 0;;) {
    const int64_t got = file.ReadAt(at, block.data(), block.size());
    if (got < 0) return HashOutcome::ReadFailed;
    if (got == 0) break;
    // Tested after the read, so the block just fetched is neither hashed nor reported, and the
    // outcome is still Hashed.
    if (cancelFlag != nullptr && cancelFlag->load()) break;
    hash.Update(block.data(), static_cast<size_t>(got));
    at += static_cast<uint64_t>(got);
    if (onBlock) onBlock(static_cast<size_t>(got));
  }
  const auto raw = hash.Finish();
  // The loop does not test Update, so a hash step that failed there has to show here.
  if (!hash.Ok()) return HashOutcome::ReadFailed;
  std::string hex;
  // Two digits and the terminating null; the padding turns byte 10 into "0a", which keeps the
  // length fixed.
  char pair[3];
  for (const uint8_t byte : raw) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  digest = std::move(hex);
  return HashOutcome::Hashed;
}

std::string Sha256File(const std::wstring& path, const std::atomic<bool>* cancelFlag) {
  std::string digest;
  HashFile(path, digest, cancelFlag);
  return digest;
}

}  // namespace core
