// Captures what a piece of code writes to the process's standard output (file descriptor 1).
#pragma once

#include <functional>
#include <string>

namespace test {

std::string CaptureStdout(const std::function<void()>& body);

}  // namespace test
