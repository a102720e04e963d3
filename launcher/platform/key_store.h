// The per-user key store that remembers the install (the registry under the current user).
#pragma once

#include <string>

namespace platform {

// keyPath like L"Software\\VantrelRecomp"; values are strings.
bool KeyStoreRead(const std::wstring& keyPath, const std::wstring& name, std::wstring& value);
bool KeyStoreWrite(const std::wstring& keyPath, const std::wstring& name, const std::wstring& value);

}  // namespace platform
