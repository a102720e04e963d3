// The process's environment as each system keeps it, for the portable parts of platform/.
#pragma once

#include <optional>
#include <string>

namespace platform::backend {

// The variable's value in UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace platform::backend
