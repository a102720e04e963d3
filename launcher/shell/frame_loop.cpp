#include "shell/frame_loop.h"

#include <imgui.h>

#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/text.h"
#include "shell/double_click.h"
#include "shell/fonts_theme.h"
#include "shell/frame_pacer.h"
#include "shell/gamepad.h"
#include "shell/launcher_state.h"
#include "shell/screenshot.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void RenderFrame(FrameHost& host, Gamepad& gamepad, DoubleClickTime& doubleClick,
                 void (*drawFrame)(), bool shotMode) {
  if (State.fonts_dirty) {
    State.fonts_dirty = false;
    BuildFonts();
    ApplyTheme();
  }
  DrainEvents();
  host.NewFrame();
  // A screenshot shows the screen as it stands, not what a pointer that happens to lie over the
  // window hovers: the systems place it differently (Wine puts it over the hidden window).
  if (shotMode) ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
  gamepad.Update(host.Focused());
  doubleClick.BeforeNewFrame(ImGui::GetIO());
  ImGui::NewFrame();
  drawFrame();
  ImGui::Render();
  host.Render(ImGui::GetDrawData());
}

void SaveScreenshot(FrameHost& host, const std::string& path) {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  if (!host.ReadFrame(width, height, rgba) || width <= 0 || height <= 0) return;
  platform::WriteFileAtomic(platform::Utf8ToWide(path), EncodeBmp(width, height, rgba.data()));
}

// The loop's own pacing after a frame: waits out the rest of the frame's period, or less when an
// event comes. A swap that should wait for the display but is seen not to is paced instead.
struct Pacing {
  FramePacer pacer;
  RefreshWaitCheck refreshWait;

  void AfterFrame(FrameHost& host, double now) {
    const bool swapWaits = host.WaitsForRefresh() && refreshWait.SwapWaits();
    const double refreshHz = host.RefreshHz();
    const double limit =
        FrameRateLimit(host.Focused(), State.job_busy.load(), swapWaits, refreshHz);
    if (limit <= 0) {
      refreshWait.AfterUnpacedFrame(now, refreshHz);
      return;
    }
    refreshWait.Interrupt();
    const double wait = pacer.WaitAfterFrame(now, 1.0 / limit);
    if (wait > 0) host.WaitForEvents(wait);
  }
};

void WriteFrameStats(int frames, Clock::time_point start) {
  const char* path = std::getenv("VNR_LAUNCHER_FRAME_STATS");
  if (path == nullptr) return;
  platform::WriteFileAtomic(platform::Utf8ToWide(path), std::to_string(frames) + " " +
                                                             std::to_string(SecondsSince(start)) +
                                                             "\n");
}

}  // namespace

double FrameRateLimit(bool focused, bool jobBusy, bool waitsForRefresh, double refreshHz) {
  if (!focused && !jobBusy) return kIdleUnfocusedHz;
  return waitsForRefresh ? 0 : refreshHz;
}

void RunFrameLoop(FrameHost& host, Gamepad& gamepad, const StartOptions& options,
                  void (*drawFrame)()) {
  const bool shotMode = !options.shotPath.empty();
  Pacing pacing;
  DoubleClickTime doubleClick;
  const Clock::time_point start = Clock::now();
  int drawn = 0;
  int frames = 0;
  while (true) {
    host.PumpEvents();
    if (State.quit_requested) break;
    if (!shotMode && host.Minimised()) {
      // Nothing to draw, but console lines and job progress stay current.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      DrainEvents();
      pacing.refreshWait.Interrupt();
      continue;
    }
    const Clock::time_point frameStart = Clock::now();
    RenderFrame(host, gamepad, doubleClick, drawFrame, shotMode);
    if (shotMode && ++frames == kShotFrame) {
      SaveScreenshot(host, options.shotPath);
      State.quit_requested = true;
    }
    host.Present();
    // The input waits meanwhile, as it does behind a frame that is slow to draw.
    if (options.slowFrameSeconds > 0) {
      const std::chrono::duration<double> floor(options.slowFrameSeconds);
      std::this_thread::sleep_until(frameStart + floor);
    }
    ++drawn;
    if (State.quit_requested) break;
    if (!shotMode) pacing.AfterFrame(host, SecondsSince(start));
  }
  WriteFrameStats(drawn, start);
}

}  // namespace ui
