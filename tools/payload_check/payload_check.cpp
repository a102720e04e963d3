// vnr-payload-check: one run on a real Windows machine confirms that the payload format is right.
// It carries the same payloads as the launcher, unpacks each with the system's Compression API
// (Cabinet.dll, LZMS) through the platform layer the launcher uses, and compares the SHA-256 of
// what comes out with the digest recorded at build time. Wine's Compression API is a stub, so only
// Windows can answer this.
//
// Prints one line per payload and "payloads ok" or "payloads FAILED"; exit code 0 or 1.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/compression.h"
#include "platform/console.h"
#include "platform/resources.h"
#include "platform/sha256.h"

namespace {

std::string Hex(std::span<const uint8_t> bytes) {
  std::string hex;
  char pair[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// One payload: unpacked, hashed, compared. Its line says what was found.
bool CheckPayload(int id) {
  const std::string name = "payload " + std::to_string(id) + ": ";
  const std::span<const uint8_t> packed = platform::LinkedResource(id);
  const std::span<const uint8_t> recorded = platform::PayloadDigest(id);
  if (packed.empty() || recorded.size() != 32) {
    platform::WriteStdout(name + "not carried by this program\n");
    return false;
  }
  const uint64_t size = platform::LzmsBufferSize(packed);
  if (size == 0) {
    platform::WriteStdout(name + "the Compression API does not read the buffer header\n");
    return false;
  }
  std::vector<uint8_t> unpacked(static_cast<size_t>(size));
  if (!platform::LzmsDecompressBuffer(packed, unpacked)) {
    platform::WriteStdout(name + "the Compression API failed to unpack " + std::to_string(size) +
                          " bytes\n");
    return false;
  }
  platform::Sha256 hash;
  hash.Update(unpacked.data(), unpacked.size());
  const auto digest = hash.Finish();
  const bool same = Hex(digest) == Hex(recorded);
  platform::WriteStdout(name + std::to_string(packed.size()) + " bytes unpack to " +
                        std::to_string(size) + ", sha256 " + Hex(digest) +
                        (same ? " (as recorded)\n" : " (recorded " + Hex(recorded) + ")\n"));
  return same;
}

}  // namespace

int main() {
  bool ok = true;
  for (const int id : {platform::kResourceGamePayload, platform::kResourceImageTool})
    ok = CheckPayload(id) && ok;
  platform::WriteStdout(ok ? "payloads ok\n" : "payloads FAILED\n");
  return ok ? 0 : 1;
}
