#include "platform/window_move.h"

namespace platform {

// The system's move runs inside the press's own message and ends with the button's release, and
// the second press of a double-click starts none: nothing is left to end.
void EndWindowMove(NativeWindow) {}

}  // namespace platform
