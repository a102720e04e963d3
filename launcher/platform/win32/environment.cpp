// The environment block the system keeps, not the C library's copy of it: a variable set by the
// process itself (through the system) is seen at once.
#include "platform/backend/environment.h"

#include <windows.h>

#include "platform/text.h"

namespace platform::backend {

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wideName = Utf8ToWide(name);
  SetLastError(ERROR_SUCCESS);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  if (length == 0 || length >= needed) return std::string();
  value.resize(length);
  return WideToUtf8(value);
}

}  // namespace platform::backend
