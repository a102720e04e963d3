#include "platform/console.h"

#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

void WriteAll(int fd, std::string_view bytes) {
  // One write call per line; the loop only continues a write that a signal cut short.
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void WriteStdout(std::string_view bytes) { WriteAll(1, bytes); }
void WriteStderr(std::string_view bytes) { WriteAll(2, bytes); }

}  // namespace platform
