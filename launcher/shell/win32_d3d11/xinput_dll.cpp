#include "shell/win32_d3d11/xinput_dll.h"

#include <windows.h>

#include <initializer_list>

namespace ui {

void KeepXInputLoaded() {
  // The versions SDL tries, in its order; it loads at most one.
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module)) return;
  }
}

}  // namespace ui
