#include "platform/temp_dir.h"

#include <windows.h>

namespace platform {

std::wstring TempDir() {
  // The answer carries its trailing backslash; 260 characters is the buffer the program has always
  // given it, and a longer folder is refused rather than cut.
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  std::wstring folder(buffer, length);
  // The folder may not exist yet on a fresh profile.
  CreateDirectoryW(folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return std::wstring();
  return folder;
}

}  // namespace platform
