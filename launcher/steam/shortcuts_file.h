// Steam's per-account list of games added by hand ("shortcuts.vdf", binary key-value format):
// adds one entry for a program unless the file already lists it.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// The id Steam gives a hand-added game: the CRC-32 of the quoted executable path followed by the
// app name, with bit 31 set. Steam derives its artwork and library links from it.
uint32_t ShortcutAppId(const std::string& quotedExe, const std::string& appName);

// Adds the program to the shortcuts file at path (creating the file and its folders when
// missing) as a new entry keyed by the first number no entry uses. appId receives the entry's id
// in every case. True when the file lists the program afterwards (an entry whose "Exe" is the
// program), whether written now or found already there. False, with the reason in error, when
// the file cannot be read, does not parse as a shortcuts file, or cannot be written: the file is
// then left exactly as it was.
bool WriteShortcut(const std::wstring& path, const std::string& appName, const std::wstring& exe,
                   const std::wstring& icon, uint32_t& appId, std::string& error);

// What WriteShortcut does to the file's bytes, apart from the file: content is the file's content
// (empty for a file not there), changed only for Added.
enum class ShortcutMerge { Added, AlreadyListed, Refused };
ShortcutMerge MergeShortcut(std::string& content, const std::string& appName,
                            const std::wstring& exe, const std::wstring& icon, uint32_t& appId,
                            std::string& error);

}  // namespace core
