#include "settings/profile.h"

#include <optional>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace core {

std::string IniRead(const std::wstring& path, std::string_view section, std::string_view key,
                    std::string_view fallback) {
  return platform::IniFileGetString(path, section, key, fallback);
}

bool IniWrite(const std::wstring& path, std::string_view section, std::string_view key,
              std::string_view value, std::string& error) {
  // The data folder appears with the first setting the user changes; its parents may be missing
  // too on a fresh account whose data home has never been used.
  const std::wstring folder = platform::ParentPath(path);
  if (!folder.empty()) platform::CreateDirs(folder);
  return platform::IniFileSetString(path, section, key, std::string(value), error);
}

bool IniWrite(const std::wstring& path, std::string_view section, std::string_view key,
              std::string_view value) {
  std::string ignored;
  return IniWrite(path, section, key, value, ignored);
}

bool IniDelete(const std::wstring& path, std::string_view section, std::string_view key) {
  return platform::IniFileSetString(path, section, key, std::nullopt);
}

}  // namespace core
