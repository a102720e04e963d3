/*
 * Moves slot labels and the sound switch between memory and an INI file. Loading passes each
 * default as the read's fallback, so an absent key still fills its buffer. Labels enter buffers
 * here through SetSlotLabel, which keeps the length and terminator rules.
 */
#include "settings/launcher_prefs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/locations.h"
#include "platform/text.h"
#include "settings/game_settings.h"
#include "settings/profile.h"

namespace core {
namespace {

constexpr const char* kLabelsSection = "Labels";
constexpr const char* kLauncherSection = "Launcher";
constexpr const char* kSfxKey = "Sfx";

constexpr std::array<const char*, kSlotCount> kDefaultLabels = {
    "LAUNCH GAME",      "INSTALL GAME FILES", "RENDERER & VIDEO",
    "INPUT & CONTROLS", "VERIFY INTEGRITY",   "EXIT ORVX",
};

// "Slot1" to "Slot6" for slot indexes 0 to 5.
std::string SlotKey(int slot) { return "Slot" + std::to_string(slot + 1); }

std::string_view BufferText(const SlotLabelBuffer& buffer) {
  return std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

}  // namespace

// at() throws std::out_of_range for a slot outside 0 to 5; a negative one turns into a huge index.
const char* DefaultSlotLabel(int slot) { return kDefaultLabels.at(static_cast<size_t>(slot)); }

SlotLabels DefaultSlotLabels() {
  SlotLabels labels{};
  for (int slot = 0; slot < kSlotCount; ++slot)
    SetSlotLabel(labels[static_cast<size_t>(slot)], DefaultSlotLabel(slot));
  return labels;
}

std::wstring LauncherPrefsPath() { return UserDataDir() + platform::NativePath(L"/launcher.ini"); }

void SetSlotLabel(SlotLabelBuffer& buffer, std::string_view text) {
  // For 30 ASCII letters and a two-byte character the limit is 31, where text[31] is a
  // continuation byte, so the cut moves back to 30.
  size_t length = std::min(text.size(), buffer.size() - 1);
  // A cut never splits a UTF-8 character: its leading bytes alone would show as garbage.
  if (length < text.size())
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(buffer.data(), text.data(), length);
  buffer[length] = '\0';
}

void LoadLauncherPrefs(const std::wstring& path, SlotLabels& labels, bool& sfxEnabled) {
  for (int slot = 0; slot < kSlotCount; ++slot)
    SetSlotLabel(labels[static_cast<size_t>(slot)],
                 IniRead(path, kLabelsSection, SlotKey(slot), DefaultSlotLabel(slot)));
  sfxEnabled = IniRead(path, kLauncherSection, kSfxKey, "1") != "0";
}

void CommitSlotLabel(const std::wstring& path, SlotLabels& labels, int slot) {
  SlotLabelBuffer& buffer = labels.at(static_cast<size_t>(slot));
  SetSlotLabel(buffer, UpperAscii(BufferText(buffer)));
  // This copy outlives the next line, which refills buffer: an empty label must still read as
  // empty when the key's fate is decided.
  const std::string label(BufferText(buffer));
  if (label.empty()) SetSlotLabel(buffer, DefaultSlotLabel(slot));
  // "launch game" typed in slot 0 is "LAUNCH GAME" by now, the default, so its key goes.
  if (label.empty() || label == DefaultSlotLabel(slot))
    IniDelete(path, kLabelsSection, SlotKey(slot));
  else
    IniWrite(path, kLabelsSection, SlotKey(slot), label);
}

void WriteSfxEnabled(const std::wstring& path, bool enabled) {
  IniWrite(path, kLauncherSection, kSfxKey, enabled ? "1" : "0");
}

}  // namespace core
