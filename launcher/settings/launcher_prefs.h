// The launcher's own preferences in "launcher.ini": the user's names for the six command-deck
// slots and whether sound cues play. The file only ever holds labels that differ from the
// defaults.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

inline constexpr int kSlotCount = 6;
// A label buffer: at most 31 bytes of text and the terminating zero.
inline constexpr size_t kSlotLabelBytes = 32;
using SlotLabelBuffer = std::array<char, kSlotLabelBytes>;
using SlotLabels = std::array<SlotLabelBuffer, kSlotCount>;

// The factory label of slot 0 to 5, and all six in their buffers.
const char* DefaultSlotLabel(int slot);
SlotLabels DefaultSlotLabels();

// UserDataDir() + "/launcher.ini".
std::wstring LauncherPrefsPath();

// Copies text into buffer, cut to 31 bytes, zero-terminated.
void SetSlotLabel(SlotLabelBuffer& buffer, std::string_view text);

// Fills the six labels (as stored, no case change) and the sound switch from the file; a missing
// file or key gives the defaults. Only the exact value "0" turns sounds off.
void LoadLauncherPrefs(const std::wstring& path, SlotLabels& labels, bool& sfxEnabled);

// Normalises the label typed into slot's buffer (ASCII upper case) and stores it: an empty label
// puts the default back, and an empty or default label removes the slot's key from the file.
void CommitSlotLabel(const std::wstring& path, SlotLabels& labels, int slot);

// Stores the sound switch as "1" or "0".
void WriteSfxEnabled(const std::wstring& path, bool enabled);

}  // namespace core
