// The standard handles as the parent handed them over: the program makes no console, and one it
// joins to hear Ctrl+C (interrupt.cpp) keeps these handles, so output that nobody redirected is
// lost, as intended.
#include "platform/console.h"

#include <windows.h>

#include <climits>

namespace platform {
namespace {

void WriteAll(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  // One WriteFile per line; the loop only continues a write that the pipe took in part.
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(bytes.size() > INT_MAX ? INT_MAX : bytes.size());
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

void WriteStdout(std::string_view bytes) { WriteAll(STD_OUTPUT_HANDLE, bytes); }
void WriteStderr(std::string_view bytes) { WriteAll(STD_ERROR_HANDLE, bytes); }

}  // namespace platform
