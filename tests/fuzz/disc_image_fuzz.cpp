// Feeds arbitrary bytes to the disc image reader as the game partition of an image: the bytes
// start at the volume descriptor (after its magic), so the root table's sector and size come
// first and tables from sector 33 on are within reach of short inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "sources/disc.h"

namespace {

constexpr uint64_t kDescriptorOffset = 0x10000;
constexpr char kMagic[] = "MICROSOFT*XBOX*MEDIA";

const std::wstring& ImagePath() {
  static const std::wstring path = platform::TempDir() + L"disc_image_fuzz.iso";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::File image;
  if (!image.Create(ImagePath())) std::abort();
  // The magic, then the fuzzer's bytes; everything before the descriptor is a hole.
  if (!image.WriteAt(kDescriptorOffset, kMagic, sizeof kMagic - 1) ||
      (size > 0 && !image.WriteAt(kDescriptorOffset + sizeof kMagic - 1, data, size))) {
    std::abort();
  }
  // A descriptor cut short by a short input reads as zeros: an empty root.
  uint64_t length = 0;
  if (!image.Size(length) || (length < kDescriptorOffset + 28 && !image.Truncate(kDescriptorOffset + 28))) {
    std::abort();
  }
  image.Close();

  core::Disc disc;
  std::string error;
  if (!disc.Open(ImagePath(), error)) std::abort();  // the magic is there: opening must succeed
  for (const core::Entry& entry : disc.entries) {
    // Every listed path is relative and free of the names the reader must reject.
    if (entry.path.empty() || entry.path.front() == platform::kSep) std::abort();
    if (disc.Find(entry.path) == nullptr) std::abort();
  }
  return 0;
}
