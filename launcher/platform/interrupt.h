// Interrupts from outside the program: the user pressing Ctrl+C, or a parent or the system asking
// it to end (the console's control events on Windows, SIGINT and SIGTERM elsewhere).
#pragma once

#include <atomic>

namespace platform {

// From now on an interrupt sets flag instead of ending the process, so that the running operation
// stops at its next cancel point and undoes what it did, as a cancel from the window does. flag
// must outlive every interrupt, so it is one that lives as long as the process.
void CancelOnInterrupt(std::atomic<bool>& flag);

}  // namespace platform
