// Replaces the program files of an existing install and keeps the game data.
#pragma once

#include <string>

#include "core/operation_context.h"

namespace core {

class FolderWriter;

// Ends with one "done" event (op "update"). The run holds the folder's writer lock throughout:
// heldWriter, when the caller already holds it on dir, else its own.
bool UpdateInPlace(OperationContext& context, const std::wstring& dir,
                   FolderWriter* heldWriter = nullptr);

}  // namespace core
