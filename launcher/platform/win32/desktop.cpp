/*
 * Hands addresses and paths to the Windows shell; true means only that the shell accepted the
 * request, not that anything was shown.
 */
#include "platform/desktop.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/text.h"

namespace platform {
namespace {

// ShellExecuteW reports success as a value above 32.
bool Succeeded(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

}  // namespace

bool OpenUrl(const std::string& url) {
  return Succeeded(
      ShellExecuteW(nullptr, L"open", Utf8ToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

bool ShowInFileManager(const std::wstring& path) {
  // Quotes keep a path with spaces or commas in one piece: C:\My Games\a.img gives /select,"C:\My
  // Games\a.img".
  const std::wstring parameters = L"/select,\"" + path + L"\"";
  return Succeeded(ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr,
                                 SW_SHOWNORMAL));
}

}  // namespace platform
