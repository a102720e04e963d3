// Turns two discs and a title update into a complete install.
#pragma once

#include "core/install_args.h"

namespace core {

class FolderWriter;

// Reports through operation events and ends with one "done" event (op "install"). On failure
// everything that the run wrote is removed again. The run holds the install folder's writer lock
// throughout: heldWriter, when the caller already holds it on args.installDir, else its own.
bool Install(const InstallArgs& args, FolderWriter* heldWriter = nullptr);

}  // namespace core
