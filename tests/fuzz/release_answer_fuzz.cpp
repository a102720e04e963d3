// Feeds arbitrary bytes to the reading of the release server's answer (JSON from the network).
// Beyond not crashing: an answer is either refused whole or its version and addresses are free of
// control characters, a published digest is only ever 64 lower-case hexadecimal digits and only
// comes with assets, and version comparison stays a sound order on whatever texts the answer
// carries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/locations.h"
#include "update/published_digest.h"
#include "update/release_check.h"

namespace {

bool IsDigest(const std::string& text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void CheckOrder(const std::string& a, const std::string& b) {
  const int ab = core::CompareVersions(a, b);
  if (ab < -1 || ab > 1 || core::CompareVersions(b, a) != -ab) std::abort();
  if (core::CompareVersions(a, a) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const core::Release release = core::ReadReleaseAnswer(body);
  if (release.no_release) std::abort();
  // An answer whose texts cannot be used is refused whole, with nothing of it kept.
  if (!release.ok) {
    if (release.error != "the forge sent an unusable version" &&
        release.error != "the forge sent an unusable address") {
      std::abort();
    }
    if (!release.version.empty() || !release.name.empty() || !release.notes.empty() ||
        !release.setup_url.empty() || release.newer) {
      std::abort();
    }
    return 0;
  }
  if (!release.error.empty()) std::abort();
  // What reaches a command line or a download never carries a control character.
  for (const std::string* text : {&release.version, &release.setup_url, &release.setup_sha256_url}) {
    for (const char c : *text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
  }
  if (!release.setup_sha256.empty() && !IsDigest(release.setup_sha256)) std::abort();
  // A digest, or the address to fetch one, belongs to a setup the answer names.
  if ((!release.setup_sha256.empty() || !release.setup_sha256_url.empty()) &&
      release.setup_url.empty() && body.find("\"assets\"") == std::string::npos) {
    std::abort();
  }
  if (release.newer && release.version.empty()) std::abort();
  CheckOrder(release.version, core::kBuildVersion);
  CheckOrder(release.version, release.name);

  // The two digest forms on any text.
  for (const std::string& digest :
       {core::DigestFromAssetField(body), core::DigestFromChecksumFile(body)}) {
    if (!digest.empty() && !IsDigest(digest)) std::abort();
  }
  return 0;
}
