// Handing things to the user's desktop: web pages to the browser, files to the file manager.
#pragma once

#include <string>

namespace platform {

// Opens a web address in the user's browser. False when nothing could be asked to open it.
bool OpenUrl(const std::string& url);

// Shows a file in the file manager with the file selected, or else opens the folder that holds
// it. May wait a few seconds for the desktop to answer: call it away from the frame loop. False
// when nothing could be asked to show it.
bool ShowInFileManager(const std::wstring& path);

}  // namespace platform
