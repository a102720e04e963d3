// The per-user temporary folder.
#pragma once

#include <string>

namespace platform {

// The folder with its trailing separator, created private to this user when missing. Empty when
// it cannot be had or is not safe to use (not a real folder, or owned by someone else).
std::wstring TempDir();

}  // namespace platform
