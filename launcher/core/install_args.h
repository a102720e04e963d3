// The install request, filled by the command line or by the install panel.
#pragma once

#include <atomic>
#include <string>

namespace core {

struct InstallArgs {
  std::wstring disc1;        // disc 1: an image file or a folder extracted from it
  std::wstring disc2;        // disc 2, same forms
  std::wstring titleUpdate;  // the title-update package file
  std::wstring installDir;   // the folder to install into
  bool desktopShortcut = true;
  bool startMenuShortcut = true;
};

// Set once by the entry point before any operation runs: installs and updates then write a plain
// data folder, without "launcher.exe", shortcuts or the registry key.
extern bool DataFolderMode;

}  // namespace core
