// Checks that an install is complete.
#pragma once

#include <string>

#include "core/operation_context.h"

namespace core {

// The status a verify ends with when it found the install damaged. A verify that fails for any
// other reason (cancelled, a disk error, no install) has no verdict on the install.
inline constexpr const char* kStatusInstallDamaged = "Install damaged";

// dir may be empty (no install found). Ends with one "done" event (op "verify").
bool VerifyInstall(OperationContext& context, const std::wstring& dir);

}  // namespace core
