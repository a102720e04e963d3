// The shell's known folders.
#pragma once

#include <string>

namespace platform {

enum class KnownFolderId { LocalAppData, Profile, Desktop, Programs };

// The folder's path without a trailing separator, or an empty string when it cannot be had.
std::wstring KnownFolder(KnownFolderId id);

// The folder as the user knows it, for text on screen: a name that reads the same on every
// machine where the system has one (the home folder written as "~" here), else its path.
std::wstring KnownFolderShownName(KnownFolderId id);

}  // namespace platform
