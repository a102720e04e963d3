// Installed fonts as the system lists them: the "Fonts" registry key of the machine and of the
// user names each installed face ("Segoe UI Bold (TrueType)") with its file, which lies in the
// system's fonts folder unless the value holds a full path.
#include "platform/fonts.h"

#include <windows.h>
#include <shlobj.h>

#include <string_view>

#include "platform/text.h"

namespace platform {
namespace {

constexpr const wchar_t* kFontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

bool SameAscii(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const wchar_t x = a[i] >= L'A' && a[i] <= L'Z' ? a[i] + 32 : a[i];
    const wchar_t y = b[i] >= L'A' && b[i] <= L'Z' ? b[i] + 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

// The faces a value name lists: "Name (TrueType)" or "Name & Other (TrueType)", the kind in
// parentheses dropped.
bool NamesFace(std::wstring_view valueName, std::wstring_view face) {
  const size_t kind = valueName.rfind(L" (");
  if (kind != std::wstring_view::npos) valueName = valueName.substr(0, kind);
  while (!valueName.empty()) {
    const size_t split = valueName.find(L" & ");
    if (SameAscii(valueName.substr(0, split), face)) return true;
    if (split == std::wstring_view::npos) break;
    valueName.remove_prefix(split + 3);
  }
  return false;
}

std::wstring FontsFolder() {
  wchar_t* path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &path)) && path != nullptr)
    folder = path;
  CoTaskMemFree(path);
  return folder;
}

// The file of the face in one registry root, or empty.
std::wstring FindInKey(HKEY root, std::wstring_view face) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::wstring file;
  for (DWORD index = 0; file.empty(); ++index) {
    wchar_t name[512];
    wchar_t data[MAX_PATH];
    DWORD nameLength = 512;
    DWORD dataSize = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize / sizeof(wchar_t)] = L'\0';
    if (NamesFace(std::wstring_view(name, nameLength), face)) file = data;
  }
  RegCloseKey(key);
  return file;
}

}  // namespace

std::string FindFontFile(const std::string& family, bool bold) {
  const std::wstring face = Utf8ToWide(bold ? family + " Bold" : family);
  std::wstring file = FindInKey(HKEY_LOCAL_MACHINE, face);
  if (file.empty()) file = FindInKey(HKEY_CURRENT_USER, face);
  if (file.empty()) return {};
  const bool fullPath = file.size() > 2 && (file[1] == L':' || file.rfind(L"\\\\", 0) == 0);
  if (!fullPath) file = FontsFolder() + L"\\" + file;
  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return WideToUtf8(file);
}

}  // namespace platform
