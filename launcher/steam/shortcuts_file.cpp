#include "steam/shortcuts_file.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {
namespace {

// Binary key-value nodes: a type byte, then a key ended by 0x00, then what the type says.
enum class Node : char {
  Map = 0x00,      // child nodes follow, then End
  Text = 0x01,     // a value ended by 0x00 follows
  Integer = 0x02,  // 4 bytes, unsigned little-endian, follow
  End = 0x08,      // ends the enclosing map; no key
};

// A shortcuts file with no entries: the "shortcuts" map, its end, and the end of the file.
constexpr std::string_view kEmptyFile{"\x00shortcuts\x00\x08\x08", 13};
// The tail every usable file ends with: the end of the "shortcuts" map and of the file.
constexpr std::string_view kFileTail{"\x08\x08", 2};
// Each entry carries one AppName text; older Steam versions wrote the key in lower case.
constexpr std::string_view kAppNameKeyLower{"\x01" "appname\x00", 9};
// Steam's files stay far below this; a larger one is not a shortcuts file.
constexpr uint64_t kMaxFileSize = 64ull << 20;

void PutType(std::string& out, Node type) { out.push_back(static_cast<char>(type)); }

void PutKey(std::string& out, std::string_view key) {
  out.append(key);
  out.push_back('\0');
}

void PutMapStart(std::string& out, std::string_view key) {
  PutType(out, Node::Map);
  PutKey(out, key);
}

void PutMapEnd(std::string& out) { PutType(out, Node::End); }

void PutText(std::string& out, std::string_view key, std::string_view value) {
  PutType(out, Node::Text);
  PutKey(out, key);
  out.append(value);
  out.push_back('\0');
}

void PutInteger(std::string& out, std::string_view key, uint32_t value) {
  PutType(out, Node::Integer);
  PutKey(out, key);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// The entry Steam expects, in Steam's own key order; the keys it does not need stay empty.
std::string BuildEntry(size_t position, uint32_t appId, const std::string& appName,
                       const std::string& quotedExe, const std::string& quotedStartDir,
                       const std::string& icon) {
  std::string entry;
  PutMapStart(entry, std::to_string(position));
  PutInteger(entry, "appid", appId);
  PutText(entry, "AppName", appName);
  PutText(entry, "Exe", quotedExe);
  PutText(entry, "StartDir", quotedStartDir);
  PutText(entry, "icon", icon);
  PutText(entry, "ShortcutPath", "");
  PutText(entry, "LaunchOptions", "");
  PutInteger(entry, "IsHidden", 0);
  PutInteger(entry, "AllowDesktopConfig", 1);
  PutInteger(entry, "AllowOverlay", 1);
  PutInteger(entry, "OpenVR", 0);
  PutInteger(entry, "Devkit", 0);
  PutText(entry, "DevkitGameID", "");
  PutInteger(entry, "DevkitOverrideAppID", 0);
  PutInteger(entry, "LastPlayTime", 0);
  PutText(entry, "FlatpakAppID", "");
  PutMapStart(entry, "tags");
  PutMapEnd(entry);
  PutMapEnd(entry);
  return entry;
}

// Entries are keyed by their position, so the next key is the number of entries already there.
size_t CountEntries(const std::string& content) {
  if (content.size() < kAppNameKeyLower.size()) return 0;
  std::string lower = content;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  size_t count = 0;
  for (size_t at = lower.find(kAppNameKeyLower); at != std::string::npos;
       at = lower.find(kAppNameKeyLower, at + kAppNameKeyLower.size()))
    ++count;
  return count;
}

// The file's bytes; a missing or empty file reads as the empty list. An existing file that
// cannot be read is refused: writing a fresh list over it would lose the user's other games.
bool ReadShortcutsFile(const std::wstring& path, std::string& content) {
  if (!platform::PathExists(path)) {
    content.assign(kEmptyFile);
    return true;
  }
  if (!platform::ReadWholeFile(path, content, kMaxFileSize)) return false;
  if (content.empty()) content.assign(kEmptyFile);
  return true;
}

}  // namespace

uint32_t ShortcutAppId(const std::string& quotedExe, const std::string& appName) {
  uLong crc = crc32_z(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(quotedExe.data()), quotedExe.size());
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(appName.data()), appName.size());
  return static_cast<uint32_t>(crc) | 0x80000000u;
}

bool WriteShortcut(const std::wstring& path, const std::string& appName, const std::wstring& exe,
                   const std::wstring& icon, uint32_t& appId) {
  // Steam keeps the paths' bytes as they are and starts exactly what they name.
  const std::string quotedExe = Quoted(platform::PathToUtf8(exe));
  appId = ShortcutAppId(quotedExe, appName);

  std::string content;
  if (!ReadShortcutsFile(path, content)) return false;
  // Already listed: the exact quoted path, as Steam keeps it.
  if (content.find(quotedExe) != std::string::npos) return true;
  if (content.size() < kFileTail.size() || !content.ends_with(kFileTail)) return false;

  const std::string entry =
      BuildEntry(CountEntries(content), appId, appName, quotedExe,
                 Quoted(platform::PathToUtf8(platform::ParentPath(exe))), platform::PathToUtf8(icon));
  content.insert(content.size() - kFileTail.size(), entry);

  const std::wstring folder = platform::ParentPath(path);
  if (!folder.empty() && !platform::CreateDirs(folder)) return false;
  // Beside the file and moved into place: a crash mid-write must not cost the user the games
  // already in the list.
  return platform::WriteFileAtomic(path, content);
}

}  // namespace core
