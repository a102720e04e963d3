// The per-user key store that remembers the install (the registry under the current user).
#pragma once

#include <string>

namespace platform {

// keyPath like L"Software\\VantrelRecomp"; values are strings.
bool KeyStoreRead(const std::wstring& keyPath, const std::wstring& name, std::wstring& value);
// True when value can be written and read back whole: a value the store cannot hold is refused by
// the write, and an install must know that before it starts, not find its location unrecorded.
bool KeyStoreCanHold(const std::wstring& value);
bool KeyStoreWrite(const std::wstring& keyPath, const std::wstring& name, const std::wstring& value);

}  // namespace platform
