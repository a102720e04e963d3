// SDL3 and OpenGL 3: the launcher's window, its OpenGL context and the ImGui context,
// around the shared frame loop.
//
//   Start-up   the shared preparation (event sink, install folder, preferences, sounds), window,
//              context, GUI, fonts, then the shared start of work (console lines, the update job
//              or the release check)
//   Frame loop the shared one (shell/frame_loop.h), with SDL's events, OpenGL and the swap
//   Shutdown   an install in progress is cancelled and given up to 10 s to clean up
#include "shell/main_window.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_sdl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/window_move.h"
#include "shell/border_hit_test.h"
#include "shell/double_click.h"
#include "shell/emblem.h"
#include "shell/fonts_theme.h"
#include "shell/frame_loop.h"
#include "shell/frame_pacer.h"
#include "shell/gamepad.h"
#include "shell/header_clicks.h"
#include "shell/key_repeat.h"
#include "shell/launcher_state.h"
#include "shell/startup.h"
#include "shell/window_control.h"

namespace ui {
namespace {

constexpr const char* kNoDeviceText = "OpenGL 3 is not available on this PC.";

SDL_Window* g_window = nullptr;
Gamepad g_gamepad;
SystemKeyRepeats g_keyRepeats;
// The last hit test put the pointer on the header's drag area; the press that follows is the
// system's, and pairs with the next into the header's double-click.
bool g_lastHitDrags = false;
HeaderDoubleClick g_headerClicks(6);
// When SDL last read the display's events, and how long before that it had read them.
Uint64 g_lastReadMs = 0;
Uint64 g_readGapMs = 0;
// The swap waits for the display's refresh; when it cannot, FramePacer stands in for it.
bool g_vsync = false;
double g_refreshHz = 60;

// The display under the mouse pointer, or the primary display.
SDL_DisplayID DisplayUnderPointer() {
  float x = 0;
  float y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point point{static_cast<int>(x), static_cast<int>(y)};
  const SDL_DisplayID display = SDL_GetDisplayForPoint(&point);
  return display != 0 ? display : SDL_GetPrimaryDisplay();
}

// The scale the desktop asks of programs on the display (its DPI over 96); 1 when it does not say.
float DisplayScale(SDL_DisplayID display) {
  const float scale = SDL_GetDisplayContentScale(display);
  return scale > 0 ? scale : 1.0f;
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

double DisplayRefreshHz(SDL_DisplayID display) {
  const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(display);
  return RefreshRateOr60(mode != nullptr ? static_cast<int>(std::lround(mode->refresh_rate)) : 0);
}

SDL_HitTestResult ToSdl(WindowZone zone) {
  switch (zone) {
    case WindowZone::TopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case WindowZone::TopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case WindowZone::BottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case WindowZone::BottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case WindowZone::Left: return SDL_HITTEST_RESIZE_LEFT;
    case WindowZone::Right: return SDL_HITTEST_RESIZE_RIGHT;
    case WindowZone::Top: return SDL_HITTEST_RESIZE_TOP;
    case WindowZone::Bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case WindowZone::Caption: return SDL_HITTEST_DRAGGABLE;
    case WindowZone::Client: break;
  }
  return SDL_HITTEST_NORMAL;
}

SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* point, void*) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const WindowZone zone = ZoneAt(point->x, point->y, width, height, IsWindowMaximised());
  g_lastHitDrags = zone == WindowZone::Caption;
  return ToSdl(zone);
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
  if (!canShowBox ||
      !SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vantrel Recomp", kNoDeviceText, g_window)) {
    platform::WriteStderr(std::string(kNoDeviceText) + "\n");
  }
  if (g_window != nullptr) SDL_DestroyWindow(g_window);
  g_window = nullptr;
  SDL_Quit();
  return 1;
}

// The back buffer as RGBA rows, top row first (OpenGL reads the bottom row first).
bool ReadBackBuffer(int& width, int& height, std::vector<std::uint8_t>& rgba) {
  SDL_GetWindowSizeInPixels(g_window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rgba[static_cast<size_t>(y) * row],
                &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
  }
  return true;
}

// Pairs the header's presses into its double-click, which maximises or restores the window; the
// pointer's place on the screen at timestampNs. SDL stamps events when it reads them, once a
// frame: a press read now came at most the time since the last read before, and two presses pair
// when they may have come within a person's double-click time (that of ImGui's double-clicks).
// Its time stamps are nanoseconds. True when the press completes a double-click.
bool CompletesDoubleClick(Uint64 timestampNs, float x, float y) {
  const auto ms = static_cast<std::uint32_t>(SDL_NS_TO_MS(timestampNs));
  const float unseen =
      std::min(static_cast<float>(g_readGapMs) / 1000, DoubleClickTime::kMostAdded);
  const auto intervalMs =
      static_cast<std::uint32_t>((DoubleClickTime::kPersonTime + unseen) * 1000);
  return g_headerClicks.Press(ms, static_cast<int>(x), static_cast<int>(y), intervalMs);
}

// SDL reports a press that its hit test took (a drag or a resize) as this event only.
void HeaderPressTaken(Uint64 timestampNs) {
  if (!g_lastHitDrags) {
    g_headerClicks.Reset();
    return;
  }
  float x = 0;
  float y = 0;
  const bool held = (SDL_GetGlobalMouseState(&x, &y) & SDL_BUTTON_LMASK) != 0;
  const bool doubleClick = CompletesDoubleClick(timestampNs, x, y);
  // The move this press started is no drag when the press was read after its release or
  // completes a double-click (platform/window_move.h); it ends before the window's size changes.
  if (doubleClick || !held) platform::EndWindowMove(LauncherWindow());
  if (doubleClick) ToggleMaximiseWindow();
}

// A press that reaches the window as a click. SDL asks the hit test only when the pointer moves,
// so a press on the header's free stretch reaches the window as a click when the pointer came
// there while the last (slow) frame still saw an item under its old place; it is half of the
// header's double-click all the same.
void WindowPressSeen(const SDL_MouseButtonEvent& press) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(g_window, &width, &height);
  const WindowZone zone = ZoneAt(static_cast<int>(press.x), static_cast<int>(press.y), width,
                                 height, IsWindowMaximised());
  if (press.button != SDL_BUTTON_LEFT || zone != WindowZone::Caption) {
    g_headerClicks.Reset();
    return;
  }
  float x = 0;
  float y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  if (CompletesDoubleClick(press.timestamp, x, y)) ToggleMaximiseWindow();
}

// The window's icon in the task bar and the window switcher, from the program's icon.
void SetWindowIcon() {
  Image icon = LoadIconImage(64);
  if (icon.width == 0) return;
  SDL_Surface* surface = SDL_CreateSurfaceFrom(icon.width, icon.height, SDL_PIXELFORMAT_RGBA32,
                                               icon.rgba.data(), icon.width * 4);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(g_window, surface);
  SDL_DestroySurface(surface);
}

// The window moved to another display, or the desktop changed the display's scale.
void FollowDisplay(SDL_DisplayID display) {
  if (display == 0) return;
  g_refreshHz = DisplayRefreshHz(display);
  SDL_GetDisplayUsableBounds(display, &g_workArea);
  const float scale = DisplayScale(display);
  if (scale != State.ui_scale) {
    State.ui_scale = scale;
    State.fonts_dirty = true;
    ApplyMinimumSize();
  }
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != SDL_GetWindowID(g_window)) return;
  switch (event.type) {
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED: State.quit_requested = true; break;
    case SDL_EVENT_WINDOW_HIT_TEST: HeaderPressTaken(event.timestamp); break;
    case SDL_EVENT_WINDOW_DISPLAY_CHANGED:
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED: FollowDisplay(SDL_GetDisplayForWindow(g_window)); break;
    default: break;
  }
}

// The system's repeat of a held key reaches ImGui as a new press: a release first, then the
// key-down (ImGui's own repeat is off, see shell/key_repeat.h). False for a repeat to drop.
bool PassKeyRepeat(const SDL_KeyboardEvent& key) {
  if (!g_keyRepeats.TakeFirst(static_cast<int>(key.scancode))) return false;
  SDL_Event release{};
  release.key = key;
  release.key.type = SDL_EVENT_KEY_UP;
  release.key.down = false;
  release.key.repeat = false;
  ImGui_ImplSDL3_ProcessEvent(&release);
  return true;
}

void PumpSdlEvents() {
  const Uint64 now = SDL_GetTicks();
  g_readGapMs = now - g_lastReadMs;
  g_lastReadMs = now;
  g_keyRepeats.NewPump();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_EVENT_KEY_DOWN && event.key.repeat && !PassKeyRepeat(event.key)) continue;
    ImGui_ImplSDL3_ProcessEvent(&event);
    if (event.type == SDL_EVENT_QUIT) State.quit_requested = true;
    if (event.type >= SDL_EVENT_WINDOW_FIRST && event.type <= SDL_EVENT_WINDOW_LAST) {
      HandleWindowEvent(event.window);
    }
    if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN) WindowPressSeen(event.button);
  }
}

bool HasFocus() { return (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// The window, its OpenGL context and SDL's events for the shared frame loop.
class SdlGlHost : public FrameHost {
 public:
  void PumpEvents() override { PumpSdlEvents(); }
  bool Minimised() const override { return (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0; }
  bool Focused() const override { return HasFocus(); }

  void NewFrame() override {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    // The backend also queues the pointer from the display's global state, which SDL refreshes
    // late on X servers that send no raw motion; the window's own motion events are always
    // current, so their position is queued last and wins.
    if (SDL_GetMouseFocus() == g_window) {
      float x = 0;
      float y = 0;
      SDL_GetMouseState(&x, &y);
      ImGui::GetIO().AddMousePosEvent(x, y);
    }
  }

  void Render(ImDrawData* drawData) override {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(g_window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(drawData);
  }

  bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) override {
    return ReadBackBuffer(width, height, rgba);
  }
  void Present() override { SDL_GL_SwapWindow(g_window); }
  bool WaitsForRefresh() const override { return g_vsync; }
  double RefreshHz() const override { return g_refreshHz; }
  void WaitForEvents(double seconds) override {
    const int ms = static_cast<int>(seconds * 1000);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  }
};

void HideLauncherWindow() { SDL_HideWindow(g_window); }

}  // namespace

platform::NativeWindow LauncherWindow() {
  if (g_window == nullptr) return {};
  const SDL_PropertiesID properties = SDL_GetWindowProperties(g_window);
  const Sint64 x11Window = SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
  return {static_cast<uint64_t>(x11Window)};
}

void MinimiseWindow() { SDL_MinimizeWindow(g_window); }

// SDL queues the quit for the main thread.
void PostQuit() {
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  SDL_PushEvent(&quit);
}

void ToggleMaximiseWindow() {
  if (IsWindowMaximised()) {
    SDL_RestoreWindow(g_window);
  } else {
    SDL_MaximizeWindow(g_window);
  }
}

void ReleaseGamepad() { g_gamepad.Release(); }

void ReclaimGamepad() { g_gamepad.Reclaim(); }

bool IsWindowMaximised() {
  return g_window != nullptr && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MAXIMIZED) != 0;
}

// The window, centred on the display's work area, hidden until its size and position are set.
SDL_Window* CreateLauncherWindow(const SDL_Rect& work, int width, int height) {
  const SDL_PropertiesID properties = SDL_CreateProperties();
  SDL_SetStringProperty(properties, SDL_PROP_WINDOW_CREATE_TITLE_STRING, kWindowTitle);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_X_NUMBER, work.x + (work.w - width) / 2);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_Y_NUMBER, work.y + (work.h - height) / 2);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, width);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, height);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER,
                        static_cast<Sint64>(SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS |
                                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY |
                                            SDL_WINDOW_HIDDEN));
  SDL_Window* window = SDL_CreateWindowWithProperties(properties);
  SDL_DestroyProperties(properties);
  return window;
}

int RunLauncherWindow(const std::wstring& updateDir, bool play, const LauncherScreens& screens) {
  PrepareLauncher();
  const StartOptions options = ReadStartOptions(screens.panels);
  const bool shotMode = !options.shotPath.empty();

  if (!SDL_Init(SDL_INIT_VIDEO)) return NoDevice(false);
  if (!OnRealDisplay()) return NoDevice(false);
  const SDL_DisplayID display = DisplayUnderPointer();
  State.ui_scale = DisplayScale(display);
  SDL_GetDisplayUsableBounds(display, &g_workArea);
  const SDL_Rect work = g_workArea;
  const int width = std::min(static_cast<int>(kWindowWidth * State.ui_scale), work.w);
  const int height = std::min(static_cast<int>(kWindowHeight * State.ui_scale), work.h);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  g_window = CreateLauncherWindow(work, width, height);
  if (g_window == nullptr) return NoDevice(!shotMode);
  SDL_GLContext context = SDL_GL_CreateContext(g_window);
  if (context == nullptr) return NoDevice(!shotMode);
  SDL_GL_MakeCurrent(g_window, context);
  // Some servers (Xvfb among them) cannot wait for a refresh; the loop then paces itself.
  g_vsync = !shotMode && SDL_GL_SetSwapInterval(1);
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
  if (!shotMode) {
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  screens.enableNavigation();
  // SDL's own event pump (the window's) takes in the pads' events. Without the subsystem, only the
  // gamepad is missing.
  g_gamepad.Start(Gamepad::SdlEvents::ReadByWindow);
  ImGui_ImplSDL3_InitForOpenGL(g_window, context);
  // The launcher reads the pad itself (its mapping and its focus rule): the backend opens none.
  ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_Manual, nullptr, 0);
  if (!ImGui_ImplOpenGL3_Init("#version 130")) {
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DestroyContext(context);
    return NoDevice(!shotMode);
  }
  BuildFonts();
  ApplyTheme();
  State.emblem_texture = CreateEmblemTexture(34 * State.ui_scale);

  StartLauncherWork(updateDir, play);
  SdlGlHost host;
  RunFrameLoop(host, g_gamepad, options, screens.drawFrame);

  StopBackgroundWork(HideLauncherWindow);
  DestroyEmblemTexture(State.emblem_texture);
  State.emblem_texture = nullptr;
  g_gamepad.Shutdown();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DestroyContext(context);
  SDL_DestroyWindow(g_window);
  g_window = nullptr;
  SDL_Quit();
  return 0;
}

}  // namespace ui
