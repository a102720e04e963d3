#include "platform/interrupt.h"

#include <windows.h>

namespace platform {
namespace {

std::atomic<bool>* g_cancelFlag = nullptr;

// Runs on a thread of its own that the system starts for the event; a lock-free store is all it
// does. Ctrl+C and Ctrl+Break are taken over; closing the console, logging off and shutting down
// end the process whatever a handler answers, so those go on to the default handler.
BOOL WINAPI RequestCancel(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (g_cancelFlag != nullptr) g_cancelFlag->store(true);
  return TRUE;
}

}  // namespace

void CancelOnInterrupt(std::atomic<bool>& flag) {
  g_cancelFlag = &flag;
  SetConsoleCtrlHandler(RequestCancel, TRUE);
}

}  // namespace platform
