// Shell links: the shortcuts on the desktop and in the applications menu.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// What a link file is called on this system, appended to the link's stem: ".lnk" on Windows,
// ".desktop" on Linux.
const wchar_t* ShellLinkExtension();

struct ShellLink {
  std::wstring target;       // the program the link starts, without arguments
  std::wstring workDir;      // the folder it starts in
  std::string name;          // the title shown under the link
  std::string description;   // the tool tip
  // The program's icon. Windows reads it out of the target itself; elsewhere it is installed as a
  // file under iconName, from these image bytes (PNG), and the link names that file.
  std::string iconName;
  std::span<const uint8_t> iconImage;
};

// Writes (or overwrites) the link file at linkPath.
bool WriteShellLink(const std::wstring& linkPath, const ShellLink& link);

}  // namespace platform
