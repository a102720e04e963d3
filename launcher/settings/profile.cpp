#include "settings/profile.h"

#include <optional>

#include "platform/files.h"
#include "platform/text.h"
#include "settings/ini_file.h"

namespace core {
namespace {

std::wstring FolderOf(const std::wstring& path) {
  const size_t sep = path.find_last_of(platform::kSep);
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

}  // namespace

std::string IniRead(const std::wstring& path, std::string_view section, std::string_view key,
                    std::string_view fallback) {
  return IniFileGetString(path, section, key, fallback);
}

bool IniWrite(const std::wstring& path, std::string_view section, std::string_view key,
              std::string_view value, std::string& error) {
  // The data folder appears with the first setting the user changes; its parents may be missing
  // too on a fresh account whose data home has never been used.
  const std::wstring folder = FolderOf(path);
  if (!folder.empty()) platform::CreateDirs(folder);
  return IniFileSetString(path, section, key, std::string(value), error);
}

bool IniWrite(const std::wstring& path, std::string_view section, std::string_view key,
              std::string_view value) {
  std::string ignored;
  return IniWrite(path, section, key, value, ignored);
}

bool IniDelete(const std::wstring& path, std::string_view section, std::string_view key) {
  return IniFileSetString(path, section, key, std::nullopt);
}

}  // namespace core
