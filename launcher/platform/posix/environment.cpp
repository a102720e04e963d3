/*
 * Looks up an environment variable, telling unset (nullopt) from empty.
 */
#include "platform/backend/environment.h"

#include <cstdlib>

namespace platform::backend {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Copied, since a later setenv may invalidate getenv's pointer.
  return std::string(value);
}

}  // namespace platform::backend
