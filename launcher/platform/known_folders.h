// The shell's known folders.
#pragma once

#include <string>

namespace platform {

enum class KnownFolderId { LocalAppData, Profile, Desktop, Programs };

// The folder's path without a trailing separator, or an empty string when it cannot be had.
std::wstring KnownFolder(KnownFolderId id);

}  // namespace platform
