// The registry under the current user.
#include "platform/key_store.h"

#include <windows.h>

namespace platform {
namespace {

// The reader's buffer: 520 UTF-16 units with the terminator, as the install location is read.
constexpr DWORD kValueBufferBytes = 1040;

}  // namespace

bool KeyStoreRead(const std::wstring& keyPath, const std::wstring& name, std::wstring& value) {
  wchar_t buffer[kValueBufferBytes / sizeof(wchar_t)];
  DWORD size = kValueBufferBytes;
  if (RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                   buffer, &size) != ERROR_SUCCESS)
    return false;
  // size counts the bytes written with the terminator.
  const size_t units = size / sizeof(wchar_t);
  value.assign(buffer, units > 0 ? units - 1 : 0);
  return true;
}

bool KeyStoreCanHold(const std::wstring& value) {
  // What the reader's buffer takes back, and no terminator inside.
  return value.size() < kValueBufferBytes / sizeof(wchar_t) && value.find(L'\0') == std::wstring::npos;
}

bool KeyStoreWrite(const std::wstring& keyPath, const std::wstring& name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // A REG_SZ value is stored with its terminating null: 2 x length + 2 bytes.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const bool ok = RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace platform
