// The raw standard streams of the process. Each call is one write: a parent reading the output
// sees whole lines, never a line split by buffering. Failures are ignored (nobody may be reading).
#pragma once

#include <string_view>

namespace platform {

void WriteStdout(std::string_view bytes);
void WriteStderr(std::string_view bytes);

}  // namespace platform
