// Turns two discs and a title update into a complete install.
#pragma once

#include "core/install_args.h"

namespace core {

// Reports through operation events and ends with one "done" event (op "install"). On failure
// everything that the run wrote is removed again.
bool Install(const InstallArgs& args);

}  // namespace core
