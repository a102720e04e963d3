#include "platform/interrupt.h"

#include <signal.h>

namespace platform {
namespace {

// The run's own cancel flag, set aside for the handler: an interrupt handler is given nothing
// but the signal, so this is the one place it can find the flag.
std::atomic<bool>* g_cancelFlag = nullptr;

// Only a lock-free atomic store: nothing else may run inside a signal handler.
void RequestCancel(int) {
  if (g_cancelFlag != nullptr) g_cancelFlag->store(true);
}

static_assert(std::atomic<bool>::is_always_lock_free, "the handler's store must be signal-safe");

}  // namespace

void CancelOnInterrupt(std::atomic<bool>& flag) {
  g_cancelFlag = &flag;
  struct sigaction action {};
  action.sa_handler = RequestCancel;
  sigemptyset(&action.sa_mask);
  // Calls that the signal cuts short carry on: the cancel is seen at the next cancel point, never
  // as a read or a wait that seems to have failed.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

}  // namespace platform
