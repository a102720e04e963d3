// Turns two discs and a title update into a complete install.
#pragma once

#include "core/install_args.h"
#include "core/operation_context.h"

namespace core {

class FolderWriter;

// Reports through operation events and ends with one "done" event (op "install"). On failure
// everything that the run wrote is removed again. The run holds the install folder's writer lock
// throughout: heldWriter, when the caller already holds it on args.installDir, else its own.
bool Install(OperationContext& context, const InstallArgs& args,
             FolderWriter* heldWriter = nullptr);

// Repairs the install in args.installDir from the discs: checks every file of the install's list,
// and writes again only those that are damaged or missing, each checked against the list (the
// game image rebuilt only when one of its files is damaged). An install without a usable list is
// installed again whole. Reports as Install does, and ends with one "done" event (op "install").
bool Repair(OperationContext& context, const InstallArgs& args);

}  // namespace core
