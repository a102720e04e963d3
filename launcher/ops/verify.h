// Checks that an install is complete.
#pragma once

#include <string>

#include "core/operation_context.h"

namespace core {

// dir may be empty (no install found). Ends with one "done" event (op "verify").
bool VerifyInstall(OperationContext& context, const std::wstring& dir);

}  // namespace core
