// The launcher on Windows: a borderless Win32 window with its own header, a Direct3D 11 device and
// flip-model swap chain and ImGui's Win32 and Direct3D 11 backends, around the shared frame loop.
//
//   Start-up   DPI awareness and COM, the shared preparation, window class and window, DWM frame,
//              device and swap chain, emblem texture, GUI, fonts, the shared start of work
//   Frame loop the shared one (shell/frame_loop.h), with the window's messages, Direct3D 11 and
//              the swap chain's present with vsync
//   Shutdown   an install in progress is cancelled and given up to 10 s to clean up
#include <windows.h>
#include <d3d11.h>
#include <dwmapi.h>
#include <dxgi1_2.h>
#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/text.h"
#include "shell/border_hit_test.h"
#include "shell/emblem.h"
#include "shell/fonts_theme.h"
#include "shell/frame_loop.h"
#include "shell/frame_pacer.h"
#include "shell/gamepad.h"
#include "shell/key_repeat.h"
#include "shell/launcher_state.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/win32_d3d11/caption_drag.h"
#include "shell/win32_d3d11/d3d11_device.h"
#include "shell/win32_d3d11/xinput_dll.h"
#include "shell/window_control.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND, UINT, WPARAM, LPARAM);

namespace ui {
namespace {

constexpr const wchar_t* kClassName = L"VantrelPortdeck";
constexpr const wchar_t* kNoDeviceText = L"Direct3D 11 is not available on this PC.";

HWND g_window = nullptr;
D3D11Device g_device;
Gamepad g_gamepad;
SystemKeyRepeats g_keyRepeats;
CaptionDrag g_captionDrag;

std::wstring Wide(const char* text) { return platform::Utf8ToWide(text); }

// The monitor's effective DPI over 96, from shcore.dll when the system has it (Windows 8.1 on).
float MonitorScale(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpi = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore != nullptr ? reinterpret_cast<GetDpiForMonitorFn>(
                                   reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                             : nullptr;
  }();
  UINT x = 96;
  UINT y = 96;
  constexpr int kEffectiveDpi = 0;
  if (getDpi == nullptr || FAILED(getDpi(monitor, kEffectiveDpi, &x, &y)) || x == 0) return 1.0f;
  return static_cast<float>(x) / 96.0f;
}

MONITORINFO MonitorOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info))
    info.rcMonitor = info.rcWork = RECT{0, 0, kWindowWidth, kWindowHeight};
  return info;
}

RECT WorkArea(HMONITOR monitor) { return MonitorOf(monitor).rcWork; }

bool IsMaximised() { return g_window != nullptr && IsZoomed(g_window) != FALSE; }

// An exact size asked for at start (VNR_LAUNCHER_SIZE), which the minimum never exceeds.
WindowSize g_exactSize;

WindowSize MinimumSize(HWND window) {
  const RECT work = WorkArea(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
  return MinimumWindowSize(State.ui_scale, {work.right - work.left, work.bottom - work.top},
                           g_exactSize);
}

// The minimum, and the maximised window exactly on the work area of its monitor (in the
// monitor's own coordinates, as the system takes them). Without the latter the system's default
// puts a window with a caption style its frame and caption above the screen's edge: the window
// then is larger than its client area, and Wine hands it to the window manager to decorate.
void FillMinMaxInfo(HWND window, MINMAXINFO& info) {
  const WindowSize minimum = MinimumSize(window);
  info.ptMinTrackSize = POINT{minimum.width, minimum.height};
  const MONITORINFO monitor = MonitorOf(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
  info.ptMaxPosition = POINT{monitor.rcWork.left - monitor.rcMonitor.left,
                             monitor.rcWork.top - monitor.rcMonitor.top};
  info.ptMaxSize = POINT{monitor.rcWork.right - monitor.rcWork.left,
                         monitor.rcWork.bottom - monitor.rcWork.top};
}

// The system keeps a resizable window to its minimum tracking size (the default handling of
// WM_WINDOWPOSCHANGING), but under Wine the window manager resizes the X window itself, and when
// Windows' window is then held to the minimum, the X window stays as small as the manager made it,
// content cut off. A size asked below the minimum is therefore set once more when the change is
// done, from outside it, which Wine passes on to the X window.
constexpr UINT kHoldMinimumMessage = WM_APP + 1;

void NoteAskedSize(HWND window, const WINDOWPOS& position) {
  if ((position.flags & SWP_NOSIZE) != 0 || IsZoomed(window) || IsIconic(window)) return;
  const WindowSize minimum = MinimumSize(window);
  if (position.cx < minimum.width || position.cy < minimum.height)
    PostMessageW(window, kHoldMinimumMessage, 0, 0);
}

void HoldMinimum(HWND window) {
  RECT rect{};
  if (IsZoomed(window) || IsIconic(window) || !GetWindowRect(window, &rect)) return;
  const WindowSize minimum = MinimumSize(window);
  SetWindowPos(window, nullptr, 0, 0, std::max<int>(rect.right - rect.left, minimum.width),
               std::max<int>(rect.bottom - rect.top, minimum.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

LRESULT ToHitCode(WindowZone zone) {
  switch (zone) {
    case WindowZone::TopLeft: return HTTOPLEFT;
    case WindowZone::TopRight: return HTTOPRIGHT;
    case WindowZone::BottomLeft: return HTBOTTOMLEFT;
    case WindowZone::BottomRight: return HTBOTTOMRIGHT;
    case WindowZone::Left: return HTLEFT;
    case WindowZone::Right: return HTRIGHT;
    case WindowZone::Top: return HTTOP;
    case WindowZone::Bottom: return HTBOTTOM;
    case WindowZone::Caption: return HTCAPTION;
    case WindowZone::Client: break;
  }
  return HTCLIENT;
}

// The header bar as the caption drags, and a double-click on it maximises and restores, as the
// system does for any caption.
LRESULT HitTest(LPARAM lParam) {
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(g_window, &point);
  RECT client{};
  GetClientRect(g_window, &client);
  return ToHitCode(ZoneAt(point.x, point.y, client.right, client.bottom, IsMaximised()));
}

// A key-down whose key was already down is the system's repeat of a held key.
bool IsKeyRepeat(UINT message, LPARAM lParam) {
  return (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && (lParam & (LPARAM{1} << 30)) != 0;
}

// The system's repeat reaches ImGui as a new press: a release first, then the key-down (ImGui's own
// repeat is off, see shell/key_repeat.h). False for a repeat to drop.
bool PassKeyRepeat(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_keyRepeats.TakeFirst(static_cast<int>(wParam))) return false;
  const UINT release = message == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP;
  ImGui_ImplWin32_WndProcHandler(window, release, wParam, lParam | (LPARAM{3} << 30));
  return true;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsKeyRepeat(message, lParam) && !PassKeyRepeat(window, message, wParam, lParam)) return 0;
  if (ImGui_ImplWin32_WndProcHandler(window, message, wParam, lParam)) return 1;
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) g_device.Resize();
      return 0;
    case WM_CLOSE:
      State.quit_requested = true;
      return 0;
    case WM_GETMINMAXINFO:
      FillMinMaxInfo(window, *reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGING:
      NoteAskedSize(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
      break;  // the default handling holds the size to the minimum
    case kHoldMinimumMessage:
      HoldMinimum(window);
      return 0;
    case WM_NCCALCSIZE:
      if (wParam == FALSE) break;
      // The whole window is client area; maximised, it covers the work area and not the taskbar.
      if (IsMaximised()) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        params->rgrc[0] = WorkArea(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
      }
      return 0;
    case WM_NCHITTEST:
      return HitTest(lParam);
    case WM_NCLBUTTONDOWN:
      // The system pairs the header's presses into its double-click all the same.
      if (wParam != HTCAPTION) break;
      g_captionDrag.Press(window);
      return 0;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      g_captionDrag.Follow(window);
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
    case WM_CAPTURECHANGED:
      g_captionDrag.End();
      break;
    case WM_DPICHANGED: {
      State.ui_scale = static_cast<float>(HIWORD(wParam)) / 96.0f;
      State.fonts_dirty = true;
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

// Centred in the work area of the monitor under the pointer, at the monitor's scale.
bool CreateLauncherWindow(HINSTANCE instance) {
  POINT cursor{};
  GetCursorPos(&cursor);
  const HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
  State.ui_scale = MonitorScale(monitor);
  const RECT work = WorkArea(monitor);
  const int workWidth = work.right - work.left;
  const int workHeight = work.bottom - work.top;
  const int width = std::min(static_cast<int>(kWindowWidth * State.ui_scale), workWidth);
  const int height = std::min(static_cast<int>(kWindowHeight * State.ui_scale), workHeight);
  g_window = CreateWindowExW(WS_EX_APPWINDOW, kClassName, Wide(kWindowTitle).c_str(),
                             WS_POPUP | WS_OVERLAPPEDWINDOW, work.left + (workWidth - width) / 2,
                             work.top + (workHeight - height) / 2, width, height, nullptr, nullptr,
                             instance, nullptr);
  if (g_window == nullptr) return false;
  // The system's shadow and rounded corners stay with a frame that reaches 1 pixel inside.
  const MARGINS margins{1, 1, 1, 1};
  DwmExtendFrameIntoClientArea(g_window, &margins);
  SetWindowPos(g_window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

// Without a device there is nothing to show: say so, in a message box, or on the error stream when
// not even that can be shown (no desktop), and end with 1.
int NoDevice() {
  if (MessageBoxW(g_window, kNoDeviceText, L"Vantrel Recomp", MB_OK | MB_ICONERROR) == 0)
    platform::WriteStderr(platform::WideToUtf8(kNoDeviceText) + "\n");
  if (g_window != nullptr) DestroyWindow(g_window);
  g_window = nullptr;
  return 1;
}

// Every waiting message; a quit message ends the frame loop.
void PumpMessages() {
  g_keyRepeats.NewPump();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (message.message == WM_QUIT) State.quit_requested = true;
  }
}

// The refresh rate of the monitor the window is on.
double MonitorRefreshHz() {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  const HMONITOR monitor = MonitorFromWindow(g_window, MONITOR_DEFAULTTONEAREST);
  if (!GetMonitorInfoW(monitor, &info) ||
      !EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
    return RefreshRateOr60(0);
  }
  // Windows says 0 or 1 for "the hardware's default".
  return RefreshRateOr60(mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0);
}

// The window, the device and swap chain and the message pump for the shared frame loop. The
// swap chain presents with vsync, except for a screenshot, which has no display to wait for.
class D3D11Host : public FrameHost {
 public:
  explicit D3D11Host(bool shotMode) : vsync_(!shotMode) {}

  void PumpEvents() override { PumpMessages(); }
  bool Minimised() const override { return IsIconic(g_window) != FALSE; }
  bool Focused() const override { return GetForegroundWindow() == g_window; }
  void NewFrame() override {
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
  }
  void Render(ImDrawData* drawData) override {
    g_device.BeginFrame(kClearColour);
    ImGui_ImplDX11_RenderDrawData(drawData);
  }
  bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) override {
    return g_device.ReadBackBuffer(width, height, rgba);
  }
  void Present() override { g_device.Present(vsync_ ? 1 : 0); }
  bool WaitsForRefresh() const override { return vsync_; }
  double RefreshHz() const override { return MonitorRefreshHz(); }
  void WaitForEvents(double seconds) override {
    const auto ms = static_cast<DWORD>(seconds * 1000);
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
  }

 private:
  bool vsync_;
};

void HideLauncherWindow() { ShowWindow(g_window, SW_HIDE); }

}  // namespace

platform::NativeWindow LauncherWindow() {
  return {static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(g_window))};
}

void MinimiseWindow() { ShowWindow(g_window, SW_MINIMIZE); }

// Safe from any thread: the window's own thread handles the close.
void PostQuit() {
  if (g_window != nullptr) PostMessageW(g_window, WM_CLOSE, 0, 0);
}

void ToggleMaximiseWindow() { ShowWindow(g_window, IsMaximised() ? SW_RESTORE : SW_MAXIMIZE); }

bool IsWindowMaximised() { return IsMaximised(); }

void ReleaseGamepad() { g_gamepad.Release(); }

void ReclaimGamepad() { g_gamepad.Reclaim(); }

int RunLauncherWindow(const std::wstring& updateDir, bool play, const LauncherScreens& screens) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PrepareLauncher();
  const StartOptions options = ReadStartOptions(screens.panels);
  const bool shotMode = !options.shotPath.empty();

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance) || !CreateLauncherWindow(instance)) return NoDevice();
  if (!g_device.Create(g_window)) return NoDevice();
  State.emblem_texture = CreateEmblemTexture(34 * State.ui_scale);
  if (options.width > 0) {
    // An exact size for screenshots and tests, even below the usual minimum.
    g_exactSize = {options.width, options.height};
    SetWindowPos(g_window, nullptr, 0, 0, options.width, options.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!shotMode) {
    ShowWindow(g_window, SW_SHOWNORMAL);
    UpdateWindow(g_window);
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImGui_ImplWin32_Init(g_window);
  screens.enableNavigation();
  // The window pumps its own messages, so nothing else reads SDL's.
  if (g_gamepad.Start(Gamepad::SdlEvents::Flush)) KeepXInputLoaded();
  ImGui_ImplDX11_Init(g_device.device(), g_device.context());
  BuildFonts();
  ApplyTheme();

  StartLauncherWork(updateDir, play);
  D3D11Host host(shotMode);
  RunFrameLoop(host, g_gamepad, options, screens.drawFrame);

  StopBackgroundWork(HideLauncherWindow);
  DestroyEmblemTexture(State.emblem_texture);
  State.emblem_texture = nullptr;
  ImGui_ImplDX11_Shutdown();
  g_gamepad.Shutdown();
  ImGui_ImplWin32_Shutdown();
  ImGui::DestroyContext();
  g_device.Release();
  DestroyWindow(g_window);
  g_window = nullptr;
  return 0;
}

}  // namespace ui
