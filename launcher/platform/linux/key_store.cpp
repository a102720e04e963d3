// The registry stand-in: one INI file per user, one section per key path.
#include "platform/key_store.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/linux/ini_engine.h"
#include "platform/linux/key_store_text.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace platform {
namespace {

// Values longer than this are refused, as a registry value would be for the reader's buffer.
constexpr size_t kMaxValueChars = 32767;
// A store file larger than this is no store this program wrote, and is not read.
constexpr uint64_t kMaxStoreBytes = 16ull << 20;

std::wstring ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return Utf8ToWide(xdg);
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::wstring();
  return Utf8ToWide(std::string(home) + "/.config");
}

std::wstring StoreFolder() {
  const std::wstring config = ConfigHome();
  return config.empty() ? std::wstring() : JoinPath(config, L"VantrelRecomp");
}

std::wstring StorePath() {
  const std::wstring folder = StoreFolder();
  return folder.empty() ? std::wstring() : JoinPath(folder, L"registry.ini");
}

}  // namespace

bool KeyStoreBytesRead(const std::string& bytes, const std::wstring& keyPath,
                       const std::wstring& name, std::wstring& value) {
  // Read as stored, not as text for people: a path that is not UTF-8 must come back byte for
  // byte, and an absent value must stay apart from an empty one, as in a registry. The bytes are
  // taken as the profile functions take them, so that a file an editor saved as UTF-16 reads too.
  const std::optional<std::string> found =
      IniGetRaw(IniTextOfBytes(bytes), WideToUtf8(keyPath), WideToUtf8(name));
  if (!found) return false;
  value = Utf8ToWide(*found);
  if (value.size() > kMaxValueChars) value.resize(kMaxValueChars);
  return true;
}

bool KeyStoreBytesWrite(std::string& bytes, const std::wstring& keyPath, const std::wstring& name,
                        const std::wstring& value) {
  if (!KeyStoreCanHold(value)) return false;
  // Quoted, so that blanks at either end and quotes of the value's own survive the read.
  return IniBytesSetString(bytes, WideToUtf8(keyPath), WideToUtf8(name),
                           "\"" + PathToUtf8(value) + "\"") != IniEdit::Refused;
}

bool KeyStoreRead(const std::wstring& keyPath, const std::wstring& name, std::wstring& value) {
  const std::wstring path = StorePath();
  std::string bytes;
  return !path.empty() && ReadWholeFile(path, bytes, kMaxStoreBytes) &&
         KeyStoreBytesRead(bytes, keyPath, name, value);
}

bool KeyStoreCanHold(const std::wstring& value) {
  // One line holds one value: a line break would spill into the lines after it.
  return value.size() <= kMaxValueChars && value.find_first_of(L"\r\n") == std::wstring::npos;
}

bool KeyStoreWrite(const std::wstring& keyPath, const std::wstring& name, const std::wstring& value) {
  const std::wstring folder = StoreFolder();
  if (folder.empty() || !KeyStoreCanHold(value)) return false;
  // Creating a registry key creates its parents too.
  CreateDirs(folder);
  const std::wstring path = StorePath();
  std::string bytes;
  if (PathExists(path) && !ReadWholeFile(path, bytes, kMaxStoreBytes)) return false;
  std::string updated = bytes;
  if (!KeyStoreBytesWrite(updated, keyPath, name, value)) return false;
  return (updated == bytes && PathExists(path)) || WriteFileAtomic(path, updated);
}

}  // namespace platform
