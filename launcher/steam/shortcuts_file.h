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
// missing). appId receives the entry's id in every case. True when the file lists the program
// afterwards, whether written now or found already there; false when the file is not a usable
// shortcuts file (it is then left untouched) or the write failed.
bool WriteShortcut(const std::wstring& path, const std::string& appName, const std::wstring& exe,
                   const std::wstring& icon, uint32_t& appId);

}  // namespace core
