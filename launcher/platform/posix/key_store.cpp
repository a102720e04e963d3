// The registry stand-in: one INI file per user, one section per key path.
#include "platform/key_store.h"

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/ini_engine.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace platform {
namespace {

// Values longer than this are refused, as a registry value would be for the reader's buffer.
constexpr size_t kMaxValueChars = 32767;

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

bool KeyStoreRead(const std::wstring& keyPath, const std::wstring& name, std::wstring& value) {
  const std::wstring path = StorePath();
  if (path.empty()) return false;
  std::string text;
  if (!ReadWholeFile(path, text, 16u << 20)) return false;
  // An absent value and an empty one differ in a registry; a default tells them apart. Two
  // different ones, since a stored value may happen to equal either, but never both.
  const auto read = [&](const std::string& fallback) {
    return IniGetString(text, WideToUtf8(keyPath), WideToUtf8(name), fallback,
                        kMaxValueChars + 1);
  };
  const std::string missing("\x01missing\x01");
  std::string found = read(missing);
  if (found == missing) {
    const std::string otherMissing("\x02missing\x02");
    found = read(otherMissing);
    if (found == otherMissing) return false;
  }
  value = Utf8ToWide(found);
  return true;
}

bool KeyStoreWrite(const std::wstring& keyPath, const std::wstring& name, const std::wstring& value) {
  const std::wstring folder = StoreFolder();
  // One line holds one value: a line break would spill into the lines after it.
  if (folder.empty() || value.find_first_of(L"\r\n") != std::wstring::npos) return false;
  // Creating a registry key creates its parents too.
  CreateDirs(folder);
  // Quoted, so that blanks at either end and quotes of the value's own survive the read.
  return IniFileSetString(StorePath(), WideToUtf8(keyPath), WideToUtf8(name),
                                "\"" + WideToUtf8(value) + "\"");
}

}  // namespace platform
