// Drives the running launcher the way a user would: it starts the launcher on a private virtual
// display of its own (so that tests running side by side never share a pointer, a keyboard focus
// or a clipboard), moves and clicks the pointer, types, and reads back the window's pixels.
// Needs Xvfb and xdotool; Available() says whether they are there.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/run_program.h"

namespace test {

// Pixels of a window, top row first.
struct WindowImage {
  struct Rgb {
    int r = 0, g = 0, b = 0;
  };
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // How many pixels of the rectangle [x0, x1) x [y0, y1) the predicate accepts.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& accept) const;
};

class LauncherWindow {
 public:
  using Env = std::map<std::string, std::optional<std::string>>;

  LauncherWindow() = default;
  ~LauncherWindow();  // ends the launcher if it still runs, then the display
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  // Whether this machine can run these tests (Xvfb and xdotool installed).
  static bool Available();
  // Whether it has the window manager (openbox) that UseWindowManager runs.
  static bool WindowManagerAvailable();

  // Before Start: the display gets a window manager, as a desktop has, which maximises, restores
  // and moves windows when they ask (bare Xvfb has none, and no window is ever maximised there).
  void UseWindowManager() { withManager_ = true; }

  // Starts the launcher with the arguments after the program name and the environment changes
  // (applied over this process's own; DISPLAY is always the private one), waits for its window
  // to show and for the first frames to be drawn.
  bool Start(const std::vector<std::string>& args, const Env& env, std::string& error);
  // The same with another program than the launcher this build made: a copy of it in an install.
  bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                    const Env& env, std::string& error);

  // Takes the next launcher window that shows on this display, other than the one driven so far,
  // as the window driven from now on: the window of a program that the launcher started (the setup
  // it hands its install to). That program is no child of the test; WindowGone tells when its
  // window has closed, and the destructor ends the program if it still runs.
  bool FollowNewWindow(std::string& error);
  bool WindowGone() const;

  // Pointer actions at client coordinates of the launcher's window. Each comes from a step away
  // and rests a moment first, because ImGui only lets a click through to an item that the last
  // frame saw under the pointer.
  void MoveTo(int x, int y);
  void Click(int x, int y);
  // A click where the pointer already rests, at once: for a button that has taken the place of
  // the one clicked last, before the moment passes.
  void ClickInPlace();
  // The same, returning as soon as the click is made: for a test that watches what the click
  // shows while the launcher takes it in.
  void ClickNow();
  // Two clicks at one spot, the second gapSeconds after the first (a button that changes its
  // meaning when clicked, hit again before a fast job behind it can end).
  void ClickTwice(int x, int y, double gapSeconds);
  void DoubleClick(int x, int y);
  void Drag(int fromX, int fromY, int toX, int toY);

  // Keyboard input to the focused window, at a person's pace: text as typed, keys by X keysym
  // name ("Return", "Escape", "ctrl+a") as a tap of about 30 ms. Neither waits for the launcher
  // to act on the keys: a test waits for what they should change.
  void Type(const std::string& text);
  void Key(const std::string& keys);
  // A key held down for the given time, then let go.
  void HoldKey(const std::string& keys, double seconds);

  // Waits for the given time, letting the launcher draw.
  void Pause(double seconds);

  // Where the window lies on the screen and its size, as the display has it.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
  };
  std::optional<Geometry> WindowGeometry() const;
  // The window manager keeps the window maximised both ways (_NET_WM_STATE).
  bool Maximised() const;

  // The window's current pixels; nullopt when the window cannot be read.
  std::optional<WindowImage> Grab() const;

  // Waits for the launcher to end; true with its exit code when it did within the time.
  bool WaitForExit(int timeoutMs, int& exitCode);
  bool Running();

  // The private display's name (":N"), for programs a test starts on it.
  const std::string& display() const { return display_; }
  // The launcher window's X window id, decimal.
  const std::string& window() const { return window_; }

 private:
  ProgramResult Xdotool(std::vector<std::string> args) const;
  bool StartDisplay(std::string& error);
  // Waits for a shown launcher window other than skip and for its first frame.
  bool AwaitWindow(const std::string& skip, std::string& error);

  bool StartWindowManager(std::string& error);

  platform::Process server_;
  platform::Process manager_;
  platform::Process launcher_;
  bool withManager_ = false;
  bool managerRunning_ = false;
  bool serverRunning_ = false;
  bool launcherRunning_ = false;
  std::string display_;
  std::string window_;  // the X window id, decimal
  int followedPid_ = 0;  // the program of a followed window
};

// The launcher's screenshot (VNR_LAUNCHER_SHOT): a 32-bit BMP; nullopt when it is not one.
std::optional<WindowImage> ReadBmp(const std::filesystem::path& path);

// The launcher run in screenshot mode ("--window" with VNR_LAUNCHER_SHOT naming shot) and the
// picture it wrote there; image is nullopt when it wrote none.
struct LauncherShot {
  ProgramResult run;
  std::optional<WindowImage> image;
};
LauncherShot TakeLauncherShot(LauncherWindow::Env env, const std::filesystem::path& shot);

// Polls until ready returns true or the time is up; returns the last answer.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);

}  // namespace test
