// Builds Steam binary key-value files ("shortcuts.vdf") for tests, from the format's node table
// alone: a type byte (0x00 map, 0x01 text, 0x02 32-bit little-endian integer, 0x08 end of map),
// a key ended by 0x00, then the node's value.
#pragma once

#include <cstdint>
#include <string>

namespace testdata {

class Vdf {
 public:
  Vdf& Map(const std::string& key) { return Byte(0x00).Z(key); }
  Vdf& Text(const std::string& key, const std::string& value) { return Byte(0x01).Z(key).Z(value); }
  Vdf& Int(const std::string& key, uint32_t value) {
    Byte(0x02).Z(key);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  Vdf& End() { return Byte(0x08); }
  Vdf& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  Vdf& Byte(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
  }
  Vdf& Z(const std::string& text) {
    bytes_ += text;
    return Byte(0);
  }
  std::string bytes_;
};

// The entry the launcher writes for a game, field by field in Steam's order.
inline std::string ShortcutEntry(const std::string& position, uint32_t appId,
                                 const std::string& appName, const std::string& exe,
                                 const std::string& startDir, const std::string& icon) {
  return Vdf()
      .Map(position)
      .Int("appid", appId)
      .Text("AppName", appName)
      .Text("Exe", "\"" + exe + "\"")
      .Text("StartDir", "\"" + startDir + "\"")
      .Text("icon", icon)
      .Text("ShortcutPath", "")
      .Text("LaunchOptions", "")
      .Int("IsHidden", 0)
      .Int("AllowDesktopConfig", 1)
      .Int("AllowOverlay", 1)
      .Int("OpenVR", 0)
      .Int("Devkit", 0)
      .Text("DevkitGameID", "")
      .Int("DevkitOverrideAppID", 0)
      .Int("LastPlayTime", 0)
      .Text("FlatpakAppID", "")
      .Map("tags")
      .End()
      .End()
      .bytes();
}

// A whole shortcuts file around the given entries.
inline std::string ShortcutsFile(const std::string& entries) {
  return Vdf().Map("shortcuts").Raw(entries).End().End().bytes();
}

}  // namespace testdata
