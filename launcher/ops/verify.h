// Checks that an install is complete.
#pragma once

#include <string>

namespace core {

// dir may be empty (no install found). Ends with one "done" event (op "verify").
bool VerifyInstall(const std::wstring& dir);

}  // namespace core
