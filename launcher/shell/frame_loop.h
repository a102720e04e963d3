// The launcher's frame loop, the same for both window backends: events, event intake, the
// gamepad, the frame, the screenshot, presenting and the frame policy. A backend supplies only
// what truly differs through FrameHost: its window, device, swap chain and message pump.
//
// The frame policy: wait for the display's refresh where the swap chain can (and is seen to), else
// pace to the refresh rate; out of focus with no job running, a few frames a second keep the globe turning;
// minimised, nothing is drawn but the console lines and job progress stay current.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/startup.h"

struct ImDrawData;

namespace ui {

class Gamepad;

class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Takes in the window's waiting events; closing the window sets State.quit_requested.
  virtual void PumpEvents() = 0;
  virtual bool Minimised() const = 0;
  // Whether the launcher's window has the keyboard focus.
  virtual bool Focused() const = 0;
  // The renderer's and the platform's frame starts for ImGui.
  virtual void NewFrame() = 0;
  // Clears the back buffer to the clear colour and draws ImGui's draw data into it.
  virtual void Render(ImDrawData* drawData) = 0;
  // The rendered back buffer, RGBA rows top row first; false when it cannot be read.
  virtual bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
  // Shows the frame: waits for the display's refresh when WaitsForRefresh says it does.
  virtual void Present() = 0;
  virtual bool WaitsForRefresh() const = 0;
  // The refresh rate of the window's display in frames per second.
  virtual double RefreshHz() const = 0;
  // Sleeps for up to seconds; an event (a key, the pointer, a message) ends the wait early.
  virtual void WaitForEvents(double seconds) = 0;
};

// Out of focus with no job running, frames a second.
inline constexpr double kIdleUnfocusedHz = 10;

// The frames a second the loop may draw: 0 for no limit of its own (the swap waits for the
// display), the idle rate out of focus with no job, else the display's rate.
double FrameRateLimit(bool focused, bool jobBusy, bool waitsForRefresh, double refreshHz);

// Runs frames until State.quit_requested; in screenshot mode (options.shotPath) frame kShotFrame
// is written as a BMP and ends the loop. VNR_LAUNCHER_FRAME_STATS names a file that gets the
// number of frames drawn and the seconds they took, for measuring the pacing from outside.
// drawFrame draws the whole screen inside each ImGui frame.
void RunFrameLoop(FrameHost& host, Gamepad& gamepad, const StartOptions& options,
                  void (*drawFrame)());

}  // namespace ui
