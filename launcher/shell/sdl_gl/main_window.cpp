// ui::Main with SDL2 and OpenGL 3: the launcher's window, its OpenGL context, the ImGui context and
// the frame loop.
//
//   Start-up   the shared preparation (event sink, install folder, preferences, sounds), window,
//              context, GUI, fonts, then the shared start of work (console lines, the update job
//              or the release check)
//   Frame loop window events, event intake, gamepad, DrawFrame, render, present
//   Shutdown   an install in progress is cancelled and given up to 10 s to clean up
#include "shell/main_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_sdl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"
#include "screens/frame.h"
#include "shell/double_click.h"
#include "shell/emblem.h"
#include "shell/fonts_theme.h"
#include "shell/frame_pacer.h"
#include "shell/gamepad.h"
#include "shell/header_clicks.h"
#include "shell/launcher_state.h"
#include "shell/screenshot.h"
#include "shell/startup.h"
#include "shell/window_control.h"

namespace ui {
namespace {

constexpr const char* kNoDeviceText = "OpenGL 3 is not available on this PC.";

SDL_Window* g_window = nullptr;
Gamepad g_gamepad;
DoubleClickTime g_doubleClick;
// The controller subsystem was started by the launcher (and is its to stop).
bool g_padSubsystemOurs = false;
// ReleaseGamepad stopped that subsystem.
bool g_padReleased = false;
// The last hit test put the pointer on the header's drag area; the press that follows is the
// system's, and pairs with the next into the header's double-click.
bool g_lastHitDrags = false;
HeaderDoubleClick g_headerClicks(300, 6);
// The swap waits for the display's refresh; when it cannot, FramePacer stands in for it.
bool g_vsync = false;
double g_refreshHz = 60;
// Out of focus with no job running, a few frames a second keep the globe turning.
constexpr double kIdleUnfocusedHz = 10;

// The display under the mouse pointer, or the first display.
int DisplayUnderPointer() {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point point{x, y};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return i;
  }
  return 0;
}

// The display's DPI over 96; 1 when the display does not say.
float DisplayScale(int display) {
  float dpi = 0;
  if (SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || dpi <= 0) return 1.0f;
  return dpi / 96.0f;
}

// The display's work area, where the window opens; its minimum size never exceeds it.
SDL_Rect g_workArea{0, 0, kWindowWidth, kWindowHeight};

// An exact size asked for at start (VNR_LAUNCHER_SIZE), which the minimum never exceeds.
WindowSize g_exactSize;

void ApplyMinimumSize() {
  const WindowSize minimum =
      MinimumWindowSize(State.ui_scale, {g_workArea.w, g_workArea.h}, g_exactSize);
  SDL_SetWindowMinimumSize(g_window, minimum.width, minimum.height);
}

double DisplayRefreshHz(int display) {
  SDL_DisplayMode mode{};
  return RefreshRateOr60(SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
}

// Borders resize, the header bar (where no widget is under the pointer) drags.
SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* point, void*) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const int b = static_cast<int>(kResizeBorder * State.ui_scale);
  const int x = point->x;
  const int y = point->y;
  g_lastHitDrags = false;
  if (!IsWindowMaximised()) {
    if (x < b && y < b) return SDL_HITTEST_RESIZE_TOPLEFT;
    if (y < b && x >= width - b) return SDL_HITTEST_RESIZE_TOPRIGHT;
    if (x < b && y >= height - b) return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    if (x >= width - b && y >= height - b) return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    if (x < b) return SDL_HITTEST_RESIZE_LEFT;
    if (x >= width - b) return SDL_HITTEST_RESIZE_RIGHT;
    if (y < b) return SDL_HITTEST_RESIZE_TOP;
    if (y >= height - b) return SDL_HITTEST_RESIZE_BOTTOM;
  }
  g_lastHitDrags = static_cast<float>(y) < State.header_height && !State.header_hot;
  return g_lastHitDrags ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// SDL falls back to drivers that draw nowhere (offscreen, dummy, the bare console) when no
// display server answers; the launcher then has no window to show and says so.
bool OnRealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  for (const char* real : {"x11", "wayland", "windows", "cocoa"}) {
    if (std::strcmp(driver, real) == 0) return true;
  }
  // A driver chosen on purpose (SDL_VIDEODRIVER) is taken as it is.
  return std::getenv("SDL_VIDEODRIVER") != nullptr;
}

// Without a usable display or OpenGL 3 there is nothing to show: say so and end with 1.
int NoDevice(bool canShowBox) {
  if (!canShowBox || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vantrel Recomp",
                                              kNoDeviceText, g_window) != 0) {
    platform::WriteStderr(std::string(kNoDeviceText) + "\n");
  }
  if (g_window != nullptr) SDL_DestroyWindow(g_window);
  g_window = nullptr;
  SDL_Quit();
  return 1;
}

void SaveScreenshot(const std::string& path) {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(g_window, &width, &height);
  if (width <= 0 || height <= 0) return;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<std::uint8_t> pixels(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL reads bottom row first; the file wants the top row first.
  std::vector<std::uint8_t> topDown(pixels.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&topDown[static_cast<size_t>(y) * row],
                &pixels[static_cast<size_t>(height - 1 - y) * row], row);
  }
  platform::WriteFileAtomic(platform::Utf8ToWide(path), EncodeBmp(width, height, topDown.data()));
}

// SDL reports a press that its hit test took (a drag or a resize) as this event only; the
// header's double-click is paired from those on the drag area.
void HeaderPressTaken(Uint32 timestamp) {
  if (!g_lastHitDrags) {
    g_headerClicks.Reset();
    return;
  }
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  if (g_headerClicks.Press(timestamp, x, y)) ToggleMaximiseWindow();
}

// The window's icon in the task bar and the window switcher, from the program's icon.
void SetWindowIcon() {
  Image icon = LoadIconImage(64);
  if (icon.width == 0) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(g_window, surface);
  SDL_FreeSurface(surface);
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != SDL_GetWindowID(g_window)) return;
  if (event.event == SDL_WINDOWEVENT_CLOSE) State.quit_requested = true;
  if (event.event == SDL_WINDOWEVENT_HIT_TEST) HeaderPressTaken(event.timestamp);
  if (event.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
    g_refreshHz = DisplayRefreshHz(event.data1);
    SDL_GetDisplayUsableBounds(event.data1, &g_workArea);
    const float scale = DisplayScale(event.data1);
    if (scale != State.ui_scale) {
      State.ui_scale = scale;
      State.fonts_dirty = true;
      ApplyMinimumSize();
    }
  }
}

void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_QUIT) State.quit_requested = true;
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    if (event.type == SDL_MOUSEBUTTONDOWN) g_headerClicks.Reset();
  }
}

void RenderFrame() {
  if (State.fonts_dirty) {
    State.fonts_dirty = false;
    ImGui_ImplOpenGL3_DestroyDeviceObjects();
    BuildFonts();
    ApplyTheme();
  }
  DrainEvents();
  ImGui_ImplOpenGL3_NewFrame();
  // The platform backend would open and read the first controller on its own; the launcher's
  // own mapping (and its focus rule) replaces that, so the backend is kept from the pad.
  ImGuiIO& io = ImGui::GetIO();
  const ImGuiConfigFlags flags = io.ConfigFlags;
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
  ImGui_ImplSDL2_NewFrame();
  io.ConfigFlags = flags;
  // The backend also queues the pointer from the display's global state, which SDL refreshes late
  // on X servers that send no raw motion; the window's own motion events are always current, so
  // their position is queued last and wins.
  if (SDL_GetMouseFocus() == g_window) {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    io.AddMousePosEvent(static_cast<float>(x), static_cast<float>(y));
  }
  g_gamepad.Update((SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0);
  g_doubleClick.BeforeNewFrame(io);

  ImGui::NewFrame();
  DrawFrame();
  ImGui::Render();
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(g_window, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// The frames per second the loop may draw now: none when the swap already waits for the
// display, unless the window is out of focus with no job running, when far fewer do.
double FrameRateLimit() {
  const bool focused = (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (!focused && !State.job_busy.load()) return kIdleUnfocusedHz;
  return g_vsync ? 0 : g_refreshHz;
}

// Waits out the rest of the frame's period; an event (a key, the pointer) ends the wait early
// so that input is answered at once.
void PaceFrame(FramePacer& pacer) {
  const double limit = FrameRateLimit();
  if (limit <= 0) return;
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
  const double wait = pacer.WaitAfterFrame(now, 1.0 / limit);
  const int waitMs = static_cast<int>(wait * 1000);
  if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
}

// Frames drawn and the time they took, written at the end when VNR_LAUNCHER_FRAME_STATS names a
// file: how the pacing is measured from outside.
void WriteFrameStats(int frames, Uint64 startCounter) {
  const char* path = std::getenv("VNR_LAUNCHER_FRAME_STATS");
  if (path == nullptr) return;
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - startCounter) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  platform::WriteFileAtomic(platform::Utf8ToWide(path),
                            std::to_string(frames) + " " + std::to_string(seconds) + "\n");
}

void RunFrameLoop(const StartOptions& options) {
  const bool shotMode = !options.shotPath.empty();
  FramePacer pacer;
  const Uint64 start = SDL_GetPerformanceCounter();
  int drawn = 0;
  int frames = 0;
  while (true) {
    PumpEvents();
    if (State.quit_requested) break;
    if (!shotMode && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0) {
      // Nothing to draw, but console lines and job progress stay current.
      SDL_Delay(50);
      DrainEvents();
      continue;
    }
    RenderFrame();
    if (shotMode && ++frames == kShotFrame) {
      SaveScreenshot(options.shotPath);
      State.quit_requested = true;
    }
    SDL_GL_SwapWindow(g_window);
    ++drawn;
    if (State.quit_requested) break;
    if (!shotMode) PaceFrame(pacer);
  }
  WriteFrameStats(drawn, start);
}

void HideLauncherWindow() { SDL_HideWindow(g_window); }

}  // namespace

platform::NativeWindow LauncherWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (g_window == nullptr || SDL_GetWindowWMInfo(g_window, &info) != SDL_TRUE) return {};
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return {static_cast<uint64_t>(info.info.x11.window)};
#endif
  return {};
}

void MinimiseWindow() { SDL_MinimizeWindow(g_window); }

// SDL queues the quit for the main thread.
void PostQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

void ToggleMaximiseWindow() {
  if (IsWindowMaximised()) {
    SDL_RestoreWindow(g_window);
  } else {
    SDL_MaximizeWindow(g_window);
  }
}

void ReleaseGamepad() {
  g_gamepad.Close();
  if (!g_padSubsystemOurs) return;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  g_padSubsystemOurs = false;
  g_padReleased = true;
}

void ReclaimGamepad() {
  if (!g_padReleased) return;
  g_padReleased = false;
  g_padSubsystemOurs = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool IsWindowMaximised() {
  return g_window != nullptr && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MAXIMIZED) != 0;
}

int Main(const std::wstring& updateDir, bool play) {
  PrepareLauncher();
  const StartOptions options = ReadStartOptions();
  const bool shotMode = !options.shotPath.empty();

  if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoDevice(false);
  if (!OnRealDisplay()) return NoDevice(false);
  const int display = DisplayUnderPointer();
  State.ui_scale = DisplayScale(display);
  SDL_GetDisplayUsableBounds(display, &g_workArea);
  const SDL_Rect work = g_workArea;
  const int width = std::min(static_cast<int>(kWindowWidth * State.ui_scale), work.w);
  const int height = std::min(static_cast<int>(kWindowHeight * State.ui_scale), work.h);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  const Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                             SDL_WINDOW_ALLOW_HIGHDPI | (shotMode ? SDL_WINDOW_HIDDEN : 0);
  g_window = SDL_CreateWindow(kWindowTitle, work.x + (work.w - width) / 2, work.y + (work.h - height) / 2,
                              width, height, windowFlags);
  if (g_window == nullptr) return NoDevice(!shotMode);
  SDL_GLContext context = SDL_GL_CreateContext(g_window);
  if (context == nullptr) return NoDevice(!shotMode);
  SDL_GL_MakeCurrent(g_window, context);
  // Some servers (Xvfb among them) cannot wait for a refresh; the loop then paces itself.
  g_vsync = !shotMode && SDL_GL_SetSwapInterval(1) == 0;
  if (shotMode) SDL_GL_SetSwapInterval(0);
  g_refreshHz = DisplayRefreshHz(display);
  ApplyMinimumSize();
  SDL_SetWindowHitTest(g_window, HitTest, nullptr);
  SetWindowIcon();
  if (options.width > 0) {
    // An exact size for screenshots and tests, even below the usual minimum.
    g_exactSize = {options.width, options.height};
    ApplyMinimumSize();
    SDL_SetWindowSize(g_window, options.width, options.height);
  }

  if (!shotMode) SDL_RaiseWindow(g_window);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  EnableNavigation();
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Without it, only the gamepad is missing.
  g_padSubsystemOurs = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  ImGui_ImplSDL2_InitForOpenGL(g_window, context);
  if (!ImGui_ImplOpenGL3_Init("#version 130")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context);
    return NoDevice(!shotMode);
  }
  BuildFonts();
  ApplyTheme();
  State.emblem_texture = CreateEmblemTexture(34 * State.ui_scale);

  StartLauncherWork(updateDir, play);
  RunFrameLoop(options);

  StopBackgroundWork(HideLauncherWindow);
  DestroyEmblemTexture(State.emblem_texture);
  State.emblem_texture = nullptr;
  g_gamepad.Close();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(g_window);
  g_window = nullptr;
  SDL_Quit();
  return 0;
}

}  // namespace ui
