// The stand-in game on Windows: a plain Win32 window that lists the lines, its settings in the
// local application data folder.
#include <windows.h>

#include <cstdlib>

#include "standin_game/system.h"

namespace fs = std::filesystem;

namespace {

// Carries the lines from ShowWindow to Paint, as a window procedure has no parameter for them. It
// borrows the caller's vector, so it must be set before the window exists and the vector must
// outlive the message loop.
const std::vector<std::string>* g_lines = nullptr;

// Converts UTF-8 in two passes: the first call only measures, the second fills a string of that
// length. The size is passed explicitly, so no terminator is counted, and an empty text gives an
// empty string.
std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint also marks the area as drawn; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &paint);
  RECT area;
  GetClientRect(window, &area);
  HBRUSH background = CreateSolidBrush(RGB(12, 16, 20));
  FillRect(dc, &area, background);
  DeleteObject(background);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(220, 230, 220));
  std::wstring text;
  for (const auto& line : *g_lines) text += Wide(line) + L"\n";
  text += L"\nEsc closes the game.";
  area.left += 12;
  area.top += 12;
  // DT_NOPREFIX keeps an "&" in a line as it is, instead of underlining the character after it.
  DrawTextW(dc, text.c_str(), -1, &area, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS);
  EndPaint(window, &paint);
}

// Esc ends the program in steps: DestroyWindow sends WM_DESTROY, which posts the quit message,
// which makes GetMessageW return 0 and ends the loop in ShowWindow. The close button takes the
// same way, because DefWindowProcW answers WM_CLOSE by destroying the window.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(window); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

std::tm UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // The arguments are the other way round from gmtime_r: the result comes first.
  gmtime_s(&parts, &now);
  return parts;
}

fs::path SettingsPath() {
  const wchar_t* data = _wgetenv(L"LOCALAPPDATA");
  if (data == nullptr || data[0] == L'\0') return {};
  return fs::path(data) / L"VantrelRecomp" / L"settings.ini";
}

// Whether there is a desktop to show on is learnt by trying: a window that cannot be made is no
// failure, the game then ends once its log is written.
bool CanShowWindow() { return true; }

void ShowWindow(const std::vector<std::string>& lines) {
  g_lines = &lines;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = L"VantrelStandinGame";
  if (!RegisterClassW(&windowClass)) return;
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Halcrest: Vantrel",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                720, 360, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return;
  MSG message;
  // GetMessageW returns 0 for the quit message and -1 on an error, so "> 0" leaves the loop on
  // both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
