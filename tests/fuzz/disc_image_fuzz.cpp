// Feeds arbitrary bytes to the disc image reader as the game partition of an image held in
// memory: the bytes start at the volume descriptor (after its magic), so the root table's sector
// and size come first and tables from sector 33 on are within reach of short inputs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/text.h"
#include "sources/disc.h"

namespace {

constexpr size_t kDescriptorOffset = 0x10000;
constexpr char kMagic[] = "MICROSOFT*XBOX*MEDIA";
constexpr size_t kMagicLength = sizeof kMagic - 1;
constexpr size_t kDescriptorLength = 28;

// The image: zeros before the descriptor, the magic, then the input. The buffer is kept between
// runs; only what follows the magic changes.
std::vector<uint8_t>& ImageWith(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> image = [] {
    std::vector<uint8_t> bytes(kDescriptorOffset + kMagicLength, 0);
    std::memcpy(bytes.data() + kDescriptorOffset, kMagic, kMagicLength);
    return bytes;
  }();
  // A descriptor cut short by a short input reads as zeros: an empty root.
  const size_t length = std::max(kDescriptorOffset + kMagicLength + size,
                                 kDescriptorOffset + kDescriptorLength);
  image.resize(kDescriptorOffset + kMagicLength);
  image.resize(length, 0);
  if (size > 0) std::memcpy(image.data() + kDescriptorOffset + kMagicLength, data, size);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t>& image = ImageWith(data, size);
  const platform::MemorySource source(image);
  core::Disc disc;
  std::string error;
  // The magic is there and memory never fails to read: the one refusal left is a name holding a
  // control character, and a refused disc lists nothing.
  if (!disc.OpenImageFrom(source, L"fuzz.iso", error)) {
    if (error.rfind("unsafe file name in ", 0) != 0 || !disc.entries.empty()) std::abort();
    return 0;
  }
  if (disc.partitionBase != 0) std::abort();
  for (const core::Entry& entry : disc.entries) {
    // Every listed path is relative, made of plain names, and found again by its own spelling.
    if (entry.path.empty() || entry.path.front() == platform::kSep ||
        entry.path.back() == platform::kSep) {
      std::abort();
    }
    if (entry.path.find(std::wstring(2, platform::kSep)) != std::wstring::npos) std::abort();
    const core::Entry* found = disc.Find(entry.path);
    if (found == nullptr || core::LowerPath(found->path) != core::LowerPath(entry.path)) {
      std::abort();
    }
  }
  return 0;
}
