// The key store's reader and writer on the store file's bytes in memory (the registry stand-in,
// an INI file edited by hand or by other programs). Whatever the bytes held, a value written reads
// back exactly, and the install's other value reads the same before and after the write.
//
// Input: as key_store_fuzz's: the value (up to the first line feed, each byte one character),
// then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/locations.h"
#include "platform/linux/key_store_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineFeed = input.find('\n');
  // Each byte as the character of that value: any text a registry string could hold, but a NUL,
  // which ends one, and a carriage return, which the store refuses like a line feed.
  std::wstring value;
  for (const char c : input.substr(0, lineFeed)) {
    if (c != '\0' && c != '\r')
      value.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  std::string bytes(lineFeed == std::string_view::npos ? std::string_view()
                                                       : input.substr(lineFeed + 1));

  std::wstring versionBefore;
  const bool hadVersion =
      platform::KeyStoreBytesRead(bytes, core::kRegistryKey, L"Version", versionBefore);
  if (!platform::KeyStoreBytesWrite(bytes, core::kRegistryKey, L"InstallLocation", value))
    std::abort();
  std::wstring readBack;
  if (!platform::KeyStoreBytesRead(bytes, core::kRegistryKey, L"InstallLocation", readBack) ||
      readBack != value) {
    std::abort();
  }
  std::wstring versionAfter;
  if (platform::KeyStoreBytesRead(bytes, core::kRegistryKey, L"Version", versionAfter) !=
          hadVersion ||
      versionAfter != versionBefore) {
    std::abort();
  }
  return 0;
}
