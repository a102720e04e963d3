#include "platform/interrupt.h"

#include <windows.h>

namespace platform {
namespace {

// The run's own cancel flag, set aside for the handler: a console control handler is given
// nothing but the event, so this is the one place it can find the flag.
std::atomic<bool>* g_cancelFlag = nullptr;

// Runs on a thread of its own that the system starts for the event. Ctrl+C and Ctrl+Break become
// a cancel, which the operation on the main thread undoes and reports. Closing the console,
// logging off and shutting down end the process once the handler returns, whatever it answers:
// those become a cancel too, and the handler holds the process for as long as the system lets
// it, so that the operation can undo its work and end the process itself.
BOOL WINAPI RequestCancel(DWORD event) {
  if (g_cancelFlag != nullptr) g_cancelFlag->store(true);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  Sleep(INFINITE);
  return TRUE;
}

// A GUI program has no console of its own: the keys pressed in the console it was started from
// reach it only once it is attached to that console. The standard handles stay the ones the
// parent handed over, so that output nobody redirected is still not written into the console,
// where its prompt may already be back.
void AttachToParentConsole() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  // Fails when the parent has no console, and when this process has one already (Wine hands a
  // GUI program its parent's console at its start): either way the handles stay as they are.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  SetStdHandle(STD_INPUT_HANDLE, input);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  SetStdHandle(STD_ERROR_HANDLE, errors);
}

}  // namespace

void CancelOnInterrupt(std::atomic<bool>& flag) {
  g_cancelFlag = &flag;
  AttachToParentConsole();
  // A parent that started us in a new process group turned Ctrl+C off for us; it is a cancel here.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(RequestCancel, TRUE);
}

}  // namespace platform
