// What the two window backends share around their window and frame loop: the start-up options,
// the steps before the window and after the GUI, the window's sizes, and the stop at the end.
#pragma once

#include <span>
#include <string>

#include "shell/launcher_screens.h"

namespace ui {

inline constexpr const char* kWindowTitle = "Vantrel Recomp // 3V-ORVX";
// The screenshot is taken of this frame, once the globe and the panels have settled.
inline constexpr int kShotFrame = 90;
// The clear colour (2, 5, 9): the ground under the frame's gradient.
inline constexpr float kClearColour[3] = {2 / 255.0f, 5 / 255.0f, 9 / 255.0f};
// The window's size and its minimum at scale 1, in logical pixels.
inline constexpr int kWindowWidth = 1040;
inline constexpr int kWindowHeight = 660;
inline constexpr int kMinimumWidth = 760;
inline constexpr int kMinimumHeight = 500;
// The resize border at scale 1.
inline constexpr int kResizeBorder = 6;

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The smallest the window may be made: the minimum at scale, but never past the work area (760 x
// 500 at scale 1.5 is taller than a 1366 x 728 one, and would push the window past its edges), nor
// past an exact size asked for (VNR_LAUNCHER_SIZE; 0 x 0 when none was).
WindowSize MinimumWindowSize(float scale, WindowSize workArea, WindowSize exact);

struct StartOptions {
  std::string shotPath;  // screenshot mode when not empty
  int width = 0;         // VNR_LAUNCHER_SIZE, 0 when unset or unreadable
  int height = 0;
  // VNR_LAUNCHER_SLOW_FRAMES: every frame lasts at least this long (seconds; 0 for no floor), as
  // on a busy machine with software rendering, for the tests of what slow frames do to the input.
  double slowFrameSeconds = 0;
};

// VNR_LAUNCHER_SHOT, VNR_LAUNCHER_SIZE, VNR_LAUNCHER_SLOW_FRAMES, and VNR_LAUNCHER_PANEL (into the
// current screen: the panel of that name, else the home screen).
StartOptions ReadStartOptions(std::span<const Panel> panels);

// Before the window: the event sink, the install and its folder field, the preferences and the
// sound cues.
void PrepareLauncher();

// Once the GUI is up: the console's first lines, then the update of updateDir as the job
// "update" (and the game after it when play is set), or else the release check.
void StartLauncherWork(const std::wstring& updateDir, bool play);

// Every worker ends before the state it reports into goes away. An install in progress is asked to
// stop and given up to 10 s to remove what it wrote; hideWindow then takes the window off the
// screen, since the user is done with it; transfers in flight and a verify are stopped, and
// whatever is left is waited for.
void StopBackgroundWork(void (*hideWindow)());

}  // namespace ui
