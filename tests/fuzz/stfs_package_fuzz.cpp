// Feeds arbitrary bytes to the package reader as a package file, reads every file it lists and
// unpacks it into a scratch folder. Beyond the sanitizers' own checks, it insists that no listed
// path could lead out of that folder and that everything written lies inside it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "sources/copy_engine.h"
#include "sources/stfs_package.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() /
                    ("vnr-stfs-fuzz-" + std::to_string(std::random_device()() % 1000000));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Every component is a plain name: not empty, not "." or "..".
bool StaysInside(const std::string& path) {
  const char separator = static_cast<char>(platform::kSep);
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(separator, start);
    const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path input = Scratch() / "input.pkg";
  const fs::path output = Scratch() / "out";
  {
    platform::File file;
    if (!file.Create(input.wstring()) || !file.Write(data, size)) std::abort();
  }

  core::StfsPackage package;
  std::string error;
  if (package.Open(input.wstring(), &error)) {
    std::vector<uint8_t> bytes;
    for (const core::StfsFile& file : package.files) {
      if (!StaysInside(file.path)) std::abort();
      if (package.ReadFile(file, bytes, error) && bytes.size() != file.size) std::abort();
    }
    std::vector<std::wstring> written;
    core::ExtractPackage(package, output.wstring(), written, error);
    const std::wstring inside = output.wstring() + platform::kSep;
    for (const std::wstring& path : written) {
      if (path.compare(0, inside.size(), inside) != 0) std::abort();
    }
    // Nothing may appear beside the two paths this target owns.
    for (const auto& item : fs::directory_iterator(Scratch())) {
      if (item.path() != input && item.path() != output) std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  package.Close();
  std::error_code ignored;
  fs::remove_all(output, ignored);
  return 0;
}
