// The system's profile functions: they read and write one value at a time and keep the rest of
// the file as it is. With the program's UTF-8 code page they write new files as UTF-8.
#include "platform/profile.h"

#include <windows.h>

#include "platform/text.h"

namespace platform {
namespace {

// The read buffer: values are cut to 511 characters.
constexpr DWORD kBufferChars = 512;

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string IniFileGetString(const std::wstring& path, std::string_view section,
                             std::string_view key, std::string_view fallback) {
  wchar_t buffer[kBufferChars] = {};
  const DWORD length = GetPrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(),
                                                Utf8ToWide(fallback).c_str(), buffer, kBufferChars,
                                                path.c_str());
  return WideToUtf8(std::wstring_view(buffer, length));
}

long IniFileGetInt(const std::wstring& path, std::string_view section, std::string_view key,
                   long fallback) {
  // The function answers with an unsigned number; a negative value comes back as its two's
  // complement.
  const UINT value = GetPrivateProfileIntW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(),
                                           static_cast<INT>(fallback), path.c_str());
  return static_cast<long>(static_cast<INT>(value));
}

bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value) {
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || (value && HoldsLineBreak(*value)))
    return false;
  const std::wstring wideValue = value ? Utf8ToWide(*value) : std::wstring();
  return WritePrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(),
                                    value ? wideValue.c_str() : nullptr, path.c_str()) != 0;
}

bool IniFileSetString(const std::wstring& path, std::string_view section, std::string_view key,
                      const std::optional<std::string>& value, std::string& error) {
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || (value && HoldsLineBreak(*value))) {
    error = "a line break cannot be stored";
    return false;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = "the file is read-only";
    return false;
  }
  if (IniFileSetString(path, section, key, value)) return true;
  error = "cannot write the file";
  return false;
}

}  // namespace platform
