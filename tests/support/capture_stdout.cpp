/*
 * Redirects descriptor 1 itself to a temporary file, so direct write() calls are caught as well as
 * stdio output.
 */
#include "support/capture_stdout.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdio>

namespace test {

std::string CaptureStdout(const std::function<void()>& body) {
  // Sends text buffered earlier to the real output; otherwise it would land in the capture.
  std::fflush(stdout);
  FILE* sink = std::tmpfile();
  const int saved = dup(1);
  dup2(fileno(sink), 1);
  body();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string captured;
  std::rewind(sink);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0) captured.append(buffer, n);
  std::fclose(sink);
  return captured;
}

}  // namespace test
