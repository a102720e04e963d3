// The install request, filled by the command line or by the install panel.
#pragma once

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

}  // namespace core
