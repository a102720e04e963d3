// The two INI primitives through which the launcher reads and edits its settings files, and the
// key deletion that the launcher preferences need. Texts are UTF-8; paths are wide.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The value of key in section, cut to 511 characters; fallback when the file or the key is
// missing. Never creates the file.
std::string IniRead(const std::wstring& path, std::string_view section, std::string_view key,
                    std::string_view fallback);

// Sets key in section to value, creating the file's folder and the file when they are missing.
// A failed write leaves the old value in place; error says why (a read-only file, for one).
bool IniWrite(const std::wstring& path, std::string_view section, std::string_view key,
              std::string_view value, std::string& error);
bool IniWrite(const std::wstring& path, std::string_view section, std::string_view key,
              std::string_view value);

// Removes key's line and keeps the section's header. A missing file or key is left as it is.
bool IniDelete(const std::wstring& path, std::string_view section, std::string_view key);

}  // namespace core
