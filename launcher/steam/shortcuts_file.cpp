#include "steam/shortcuts_file.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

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
std::string BuildEntry(const std::string& key, uint32_t appId, const std::string& appName,
                       const std::string& quotedExe, const std::string& quotedStartDir,
                       const std::string& icon) {
  std::string entry;
  PutMapStart(entry, key);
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

// What adding an entry needs to know of a shortcuts file.
struct ShortcutsList {
  size_t end = 0;                       // offset of the 0x08 that closes the "shortcuts" map
  std::vector<std::string> entryKeys;   // the key of every entry (and of any stray value)
  std::vector<std::string> exes;        // the "Exe" text of every entry that has one
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

// Reads the whole file as the binary key-value tree it is, so that nothing is changed in a file
// whose shape is not understood: one cut short by a byte still ends in 0x08 0x08, and an entry
// put before those two bytes would land inside another entry.
class ShortcutsReader {
 public:
  explicit ShortcutsReader(std::string_view content) : content_(content) {}

  bool Read(ShortcutsList& list, std::string& error) {
    list_ = &list;
    if (!ReadMapBody(0, Where::Root)) {
      error = error_;
      return false;
    }
    if (at_ != content_.size()) {
      error = "bytes follow the end of the list";
      return false;
    }
    if (!sawList_) {
      error = "it holds no shortcuts list";
      return false;
    }
    return true;
  }

 private:
  enum class Where { Root, List, Entry, Deeper };
  // Steam's entries nest a map or two (tags); far deeper is no shortcuts file.
  static constexpr int kMaxDepth = 32;

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  bool ReadByte(char& byte) {
    if (at_ >= content_.size()) return Fail("the file is cut short");
    byte = content_[at_++];
    return true;
  }

  bool ReadZeroEnded(std::string_view& text) {
    const size_t zero = content_.find('\0', at_);
    if (zero == std::string_view::npos) return Fail("the file is cut short");
    text = content_.substr(at_, zero - at_);
    at_ = zero + 1;
    return true;
  }

  // The nodes of one map up to and including its end byte.
  bool ReadMapBody(int depth, Where where) {
    if (depth > kMaxDepth) return Fail("its maps nest too deeply");
    for (;;) {
      const size_t nodeAt = at_;
      char type = 0;
      if (!ReadByte(type)) return false;
      if (type == static_cast<char>(Node::End)) {
        if (where == Where::List) list_->end = nodeAt;
        return true;
      }
      std::string_view key;
      if (!ReadZeroEnded(key)) return false;
      // Any node of the list takes its key, a stray value's too: a new entry under that key would
      // hide it, or be hidden by it, in Steam's reader.
      if (where == Where::List && type != static_cast<char>(Node::Map)) {
        list_->entryKeys.emplace_back(key);
      }
      if (type == static_cast<char>(Node::Map)) {
        if (!ReadChildMap(key, depth, where)) return false;
      } else if (type == static_cast<char>(Node::Text)) {
        std::string_view value;
        if (!ReadZeroEnded(value)) return false;
        if (where == Where::Entry && EqualsNoCase(key, "exe")) list_->exes.emplace_back(value);
      } else if (type == static_cast<char>(Node::Integer)) {
        if (content_.size() - at_ < 4) return Fail("the file is cut short");
        at_ += 4;
      } else {
        return Fail("it holds an unknown node type at byte " + std::to_string(nodeAt));
      }
    }
  }

  bool ReadChildMap(std::string_view key, int depth, Where where) {
    Where inner = Where::Deeper;
    if (where == Where::Root && EqualsNoCase(key, "shortcuts")) {
      // Readers differ on which of two lists counts (Steam's keeps the last): an entry added to
      // either could be one that Steam never shows.
      if (sawList_) return Fail("it holds more than one shortcuts list");
      sawList_ = true;
      inner = Where::List;
    } else if (where == Where::List) {
      list_->entryKeys.emplace_back(key);
      inner = Where::Entry;
    }
    return ReadMapBody(depth + 1, inner);
  }

  std::string_view content_;
  size_t at_ = 0;
  ShortcutsList* list_ = nullptr;
  bool sawList_ = false;
  std::string error_;
};

// The number a key spells as Steam writes it ("0", "17"; never "017" or "+1"), when it is one
// below limit.
std::optional<size_t> KeyNumber(std::string_view key, size_t limit) {
  if (key.empty() || key.size() > 19 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  size_t number = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<size_t>(c - '0');
  }
  if (number >= limit) return std::nullopt;
  return number;
}

// Steam keys the entries "0", "1", ... but its own edits, and other tools, can leave gaps: the new
// entry takes the first number that no entry uses, so that it never hides another game. Of n keys
// one of the numbers 0 to n is free, so only those are marked: one pass over the keys.
std::string FreeEntryKey(const std::vector<std::string>& keys) {
  std::vector<bool> taken(keys.size() + 1, false);
  for (const std::string& key : keys) {
    if (const auto number = KeyNumber(key, taken.size())) taken[*number] = true;
  }
  const auto free = std::find(taken.begin(), taken.end(), false);
  return std::to_string(static_cast<size_t>(free - taken.begin()));
}

// Steam keeps the path in quotes; an entry edited by hand may have lost them.
bool Lists(const ShortcutsList& list, const std::string& exe, const std::string& quotedExe) {
  return std::any_of(list.exes.begin(), list.exes.end(),
                     [&](const std::string& listed) { return listed == quotedExe || listed == exe; });
}

// The file's bytes; a missing or empty file reads as the empty list. An existing file that
// cannot be read is refused: writing a fresh list over it would lose the user's other games.
bool ReadShortcutsFile(const std::wstring& path, std::string& content, std::string& error) {
  if (!platform::PathExists(path)) {
    content.assign(kEmptyFile);
    return true;
  }
  if (!platform::ReadWholeFile(path, content, kMaxFileSize)) {
    error = "it cannot be read";
    return false;
  }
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

ShortcutMerge MergeShortcut(std::string& content, const std::string& appName,
                            const std::wstring& exe, const std::wstring& icon, uint32_t& appId,
                            std::string& error) {
  // Steam keeps the paths' bytes as they are and starts exactly what they name.
  const std::string exeUtf8 = platform::PathToUtf8(exe);
  const std::string quotedExe = Quoted(exeUtf8);
  appId = ShortcutAppId(quotedExe, appName);
  ShortcutsList list;
  if (!ShortcutsReader(content).Read(list, error)) return ShortcutMerge::Refused;
  if (Lists(list, exeUtf8, quotedExe)) return ShortcutMerge::AlreadyListed;
  const std::string entry =
      BuildEntry(FreeEntryKey(list.entryKeys), appId, appName, quotedExe,
                 Quoted(platform::PathToUtf8(platform::ParentPath(exe))), platform::PathToUtf8(icon));
  content.insert(list.end, entry);
  return ShortcutMerge::Added;
}

bool WriteShortcut(const std::wstring& path, const std::string& appName, const std::wstring& exe,
                   const std::wstring& icon, uint32_t& appId, std::string& error) {
  std::string content;
  if (!ReadShortcutsFile(path, content, error)) return false;
  switch (MergeShortcut(content, appName, exe, icon, appId, error)) {
    case ShortcutMerge::Refused: return false;
    case ShortcutMerge::AlreadyListed: return true;
    case ShortcutMerge::Added: break;
  }
  const std::wstring folder = platform::ParentPath(path);
  if (!folder.empty() && !platform::CreateDirs(folder)) {
    error = "its folder cannot be created";
    return false;
  }
  // Beside the file and moved into place: a crash mid-write must not cost the user the games
  // already in the list.
  return platform::WriteFileAtomic(path, content, error);
}

}  // namespace core
