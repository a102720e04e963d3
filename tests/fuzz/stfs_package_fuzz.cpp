// Feeds arbitrary bytes to the package reader as a package held in memory and reads every file it
// lists. Beyond the sanitizers' own checks, it insists that no listed path could lead out of the
// folder the package is unpacked into, and that what the block chains promise holds: the extents
// of a file lie inside the package and add up to its size, and a read gives exactly its size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/text.h"
#include "sources/stfs_package.h"

namespace {

// Every component is a plain name: not empty, not "." or "..". Checked on the wide path that
// unpacking makes of it, so that no conversion can bring a separator in either.
bool StaysInside(const std::wstring& path) {
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(platform::kSep, start);
    const std::wstring part = path.substr(start, end == std::wstring::npos ? end : end - start);
    if (part.empty() || part == L"." || part == L".." || part.find(L'\0') != std::wstring::npos) {
      return false;
    }
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::MemorySource source({data, size});
  core::StfsPackage package;
  std::string error;
  if (!package.OpenFrom(source, &error)) {
    if (error.empty()) std::abort();
    package.Close();
    return 0;
  }
  std::vector<uint8_t> bytes;
  std::vector<core::StfsExtent> extents;
  for (const core::StfsFile& file : package.files) {
    if (!StaysInside(platform::Utf8ToWide(file.path))) std::abort();
    if (file.isDirectory) continue;
    const bool mapped = package.FileExtents(file, extents, error);
    if (mapped) {
      uint64_t total = 0;
      for (const core::StfsExtent& extent : extents) {
        if (extent.size == 0 || extent.offset > size || extent.size > size - extent.offset) {
          std::abort();
        }
        total += extent.size;
      }
      if (total != file.size) std::abort();
    }
    // Memory never fails a read, so reading succeeds exactly when the chain is sound.
    const bool read = package.ReadFile(file, bytes, error);
    if (read != mapped || (read && bytes.size() != file.size)) std::abort();
  }
  package.Close();
  return 0;
}
