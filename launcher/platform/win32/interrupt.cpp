// The console's control events (Ctrl+C, Ctrl+Break, the console closing) as a cancel.
#include "platform/interrupt.h"

#include <windows.h>

namespace platform {
namespace {

std::atomic<bool>* interruptFlag = nullptr;

BOOL WINAPI OnControlEvent(DWORD) {
  if (interruptFlag != nullptr) interruptFlag->store(true);
  return TRUE;  // handled: the running operation stops at its next cancel point
}

}  // namespace

void CancelOnInterrupt(std::atomic<bool>& flag) {
  interruptFlag = &flag;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

}  // namespace platform
