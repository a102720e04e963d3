// Feeds arbitrary key-store files (the registry stand-in, an INI file edited by hand or by other
// programs) to the key store. Whatever the file held, a value written reads back exactly, and the
// install's other value reads the same before and after the write.
//
// Input: the value (up to the first line feed, each byte one character), then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/locations.h"
#include "platform/key_store.h"
#include "scratch_folder.h"

namespace {

// The store's file under a configuration home of its own.
std::filesystem::path StoreFile() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path home = fuzz::ScratchFolder("key-store");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::filesystem::create_directories(home / "VantrelRecomp");
    return home / "VantrelRecomp" / "registry.ini";
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineFeed = input.find('\n');
  // Each byte as the character of that value: any text a registry string could hold, but a NUL,
  // which ends one, and a carriage return, which the store refuses like a line feed.
  std::wstring value;
  for (const char c : input.substr(0, lineFeed)) {
    if (c != '\0' && c != '\r') value.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  const std::string_view file =
      lineFeed == std::string_view::npos ? std::string_view() : input.substr(lineFeed + 1);
  if (!fuzz::PutFile(StoreFile(), reinterpret_cast<const uint8_t*>(file.data()), file.size())) {
    std::abort();
  }

  std::wstring versionBefore;
  const bool hadVersion = platform::KeyStoreRead(core::kRegistryKey, L"Version", versionBefore);
  if (!platform::KeyStoreWrite(core::kRegistryKey, L"InstallLocation", value)) std::abort();
  std::wstring readBack;
  if (!platform::KeyStoreRead(core::kRegistryKey, L"InstallLocation", readBack)) std::abort();
  if (readBack != value) std::abort();
  std::wstring versionAfter;
  if (platform::KeyStoreRead(core::kRegistryKey, L"Version", versionAfter) != hadVersion ||
      versionAfter != versionBefore) {
    std::abort();
  }
  return 0;
}
