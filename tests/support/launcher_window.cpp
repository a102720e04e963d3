/*
 * Runs a launcher on a private Xvfb display and drives it from outside, with xdotool for input and
 * window searches and short-lived Xlib connections for pixels, geometry and window manager state.
 * Starting goes display first, then the optional window manager, then the program, then a wait
 * until a window shows and has drawn; the destructor ends things in the reverse order. The display
 * name and the decimal id of the driven window are the state shared by the input and reading
 * methods, so those need a successful start. The running flags record which processes the
 * destructor still has to end. BMP reading and the polling helper stand apart as free functions.
 */
#include "support/launcher_window.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "support/temp_folder.h"

namespace test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr const char* kOpenbox = "/usr/bin/openbox";

// The value of a colour channel given its mask in a pixel value.
int Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest set bit, so the shift loop below would never find one.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  // Scales a channel of any width to 0..255. With mask 0xF800 the shift is 11 and top is 31, so a
  // stored 31 gives 31 * 255 / 31 = 255 and a stored 16 gives 131, rounded down.
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = mask >> shift;
  return static_cast<int>(value * 255 / top);
}

// A window that goes away between the lookup and the read is not worth ending the test program
// for, which Xlib's default handler would do.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A connection of its own to the test's display, for one look, closed at the end of its scope.
class XConnection {
 public:
  explicit XConnection(const std::string& name) {
    // Xlib keeps one error handler for the whole process, so this also covers other connections
    // and stays in force after this one closes. Failed requests then show up as zero or null
    // results, which the callers check.
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(name.c_str());
  }
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* get() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }

 private:
  Display* display_ = nullptr;
};

// The first `most` values of a window's 32-bit property (atoms, windows), none when it has no
// such property.
std::vector<unsigned long> PropertyValues(Display* display, Window window, const char* name,
                                          Atom type, long most) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  std::vector<unsigned long> values;
  // The length is counted in 32-bit units, which is why `most` can be passed as it is. A property
  // that is not there still returns Success, but with format 0, so the format check is what leaves
  // the result empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, most, False, type,
                         &actualType, &format, &count, &after, &value) == Success &&
      value != nullptr && format == 32) {
    // Xlib hands 32-bit values over as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(value);
    values.assign(longs, longs + count);
  }
  // Freed outside the branch above, because Xlib may hand over a buffer even when its format is
  // not the one wanted.
  if (value != nullptr) XFree(value);
  return values;
}

}  // namespace

int WindowImage::Count(int x0, int y0, int x1, int y1,
                       const std::function<bool(Rgb)>& accept) const {
  int count = 0;
  // The rectangle is clipped to the image, since At does no bounds check. On an image 8 wide, x0 =
  // -5 and x1 = 10 visit columns 0 to 7; a rectangle wholly outside counts 0.
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
      if (accept(At(x, y))) ++count;
  return count;
}

std::optional<WindowImage> ReadBmp(const fs::path& path) {
  const std::optional<std::string> bytes = ReadText(path);
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed reads below, up
  // to byte 29, stay inside the data.
  if (!bytes || bytes->size() < 54 || bytes->compare(0, 2, "BM") != 0) return std::nullopt;
  const auto byte = [&](size_t at) { return static_cast<unsigned char>((*bytes)[at]); };
  const auto u32 = [&](size_t at) {
    return static_cast<std::uint32_t>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 |
                                      static_cast<std::uint32_t>(byte(at + 3)) << 24);
  };
  const size_t offset = u32(10);
  const auto width = static_cast<std::int32_t>(u32(18));
  const auto height = static_cast<std::int32_t>(u32(22));  // negative: top row first
  const int bitsPerPixel = byte(28) | byte(29) << 8;
  if (bitsPerPixel != 32 || width <= 0 || height == 0) return std::nullopt;
  WindowImage image;
  image.width = width;
  image.height = height < 0 ? -height : height;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // Rows of 32-bit pixels are already multiples of four bytes, so there is no row padding to add:
  // a 10 x 5 image needs 200 bytes after the offset.
  if (bytes->size() < offset + count * 4) return std::nullopt;
  image.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t y = i / static_cast<size_t>(image.width);
    // A positive height means the bottom row is stored first, while WindowImage wants the top row
    // first. For an image 3 high, output row 0 is read from stored row 2; with a negative height
    // the rows are taken as they come.
    const size_t row = height < 0 ? y : static_cast<size_t>(image.height) - 1 - y;
    const size_t at = offset + (row * static_cast<size_t>(image.width) +
                                i % static_cast<size_t>(image.width)) * 4;
    image.pixels[i] = {byte(at + 2), byte(at + 1), byte(at)};  // stored blue, green, red
  }
  return image;
}

LauncherShot TakeLauncherShot(LauncherWindow::Env env, const fs::path& shot) {
  // Set on the by-value copy after the caller's entries, so the path given here wins over one
  // already in env.
  env["VNR_LAUNCHER_SHOT"] = shot.string();
  LauncherShot result;
  result.run = RunProgram({LauncherPath(), "--window"}, env);
  result.image = ReadBmp(shot);
  return result;
}

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    // Asks once more after the deadline, so that a condition met during the last sleep still
    // counts. The limit bounds the polling and not a single call: a slow ready() can make the wait
    // longer.
    if (std::chrono::steady_clock::now() >= end) return ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool LauncherWindow::Available() {
  return access(kXvfb, X_OK) == 0 && access(kXdotool, X_OK) == 0;
}

bool LauncherWindow::WindowManagerAvailable() { return access(kOpenbox, X_OK) == 0; }

// Clients go before the server they draw on. The followed program is not a child of this process,
// so its end is polled with signal 0 instead of being waited for. The check for a positive pid
// matters because kill with pid 0 would signal the test's own process group. Each wait is bounded
// at ten seconds.
LauncherWindow::~LauncherWindow() {
  int code = 0;
  if (followedPid_ > 0 && kill(followedPid_, SIGTERM) == 0)
    WaitUntil([&] { return kill(followedPid_, 0) != 0; }, std::chrono::seconds(10));
  if (launcherRunning_) {
    platform::EndProcess(launcher_);
    platform::WaitProcess(launcher_, 10000, code);
  }
  if (managerRunning_) {
    platform::EndProcess(manager_);
    platform::WaitProcess(manager_, 10000, code);
  }
  if (serverRunning_) {
    platform::EndProcess(server_);
    platform::WaitProcess(server_, 10000, code);
  }
}

// Finds a free display number by trying: a number whose server fails to come up is taken (the
// server itself tells a live owner of the number from a stale lock).
bool LauncherWindow::StartDisplay(std::string& error) {
  // Starting from the process id spreads tests that run side by side over 100 to 499. Process 1234
  // starts at 134 and tries up to 173.
  const int first = 100 + static_cast<int>(getpid() % 400);
  for (int n = first; n < first + 40; ++n) {
    const std::string name = ":" + std::to_string(n);
    platform::SpawnOptions options;
    options.quiet = true;
    // A failed spawn ends the search, unlike a server that starts and then exits. -noreset matters
    // because the probe below connects and disconnects, and a server without it resets when its
    // last client leaves.
    if (!platform::Spawn({platform::Utf8ToWide(kXvfb), platform::Utf8ToWide(name), L"-screen",
                          L"0", L"1600x1000x24", L"-nolisten", L"tcp", L"-noreset"},
                         options, server_, error))
      return false;
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
    bool exited = false;
    const bool up = WaitUntil(
        [&] {
          int code = 0;
          // A zero timeout only asks. Returning true on an exit stops the polling early, and the
          // flag tells this case from a display that answered.
          if (platform::WaitProcess(server_, 0, code) == platform::WaitResult::Exited) {
            exited = true;
            return true;
          }
          // A server ended at once leaves its lock and socket behind, which the next one on the
          // number clears; only a display that answers is up.
          if (!fs::exists(socket)) return false;
          return static_cast<bool>(XConnection(name));
        },
        std::chrono::seconds(15));
    if (up && !exited) {
      // Set only for the server that is kept, so the destructor does not end one from a failed
      // attempt.
      serverRunning_ = true;
      display_ = name;
      return true;
    }
    // Still running but silent for 15 seconds: it must be ended here, since the next round reuses
    // server_ for another process.
    if (!exited) {
      int code = 0;
      platform::EndProcess(server_);
      platform::WaitProcess(server_, 5000, code);
    }
  }
  error = "no free display for Xvfb";
  return false;
}

bool LauncherWindow::Start(const std::vector<std::string>& args, const Env& env,
                           std::string& error) {
  return StartProgram(LauncherPath(), args, env, error);
}

// Call it once per object: another call would overwrite the process handles that the destructor
// uses to end the first set. A failure part way needs no clean-up here, because whatever did start
// has its flag set.
bool LauncherWindow::StartProgram(const std::string& program, const std::vector<std::string>& args,
                                  const Env& env, std::string& error) {
  if (!StartDisplay(error)) return false;
  if (withManager_ && !StartWindowManager(error)) return false;
  std::vector<std::wstring> argv{platform::Utf8ToWide(program)};
  for (const auto& arg : args) argv.push_back(platform::Utf8ToWide(arg));
  {
    // DISPLAY is written last so that env cannot point the program at another display. Spawn gets
    // no environment of its own here, so the changes are made in this process, and the block
    // limits them to the spawn.
    Env all = env;
    all["DISPLAY"] = display_;
    ScopedEnv scoped(all);
    if (!platform::Spawn(argv, {}, launcher_, error)) return false;
  }
  // Must come before the wait: AwaitWindow asks Running(), which would otherwise report an ended
  // launcher at once, and the destructor has to end a launcher whose window never shows.
  launcherRunning_ = true;
  return AwaitWindow(std::string(), error);
}

// Up once it names its check window on the root, as the extended window manager hints ask.
bool LauncherWindow::StartWindowManager(std::string& error) {
  platform::SpawnOptions options;
  options.quiet = true;
  {
    ScopedEnv scoped({{"DISPLAY", display_}});
    if (!platform::Spawn({platform::Utf8ToWide(kOpenbox), L"--sm-disable"}, options, manager_,
                         error))
      return false;
  }
  // Set before the wait, so that a manager that never becomes ready is still ended by the
  // destructor.
  managerRunning_ = true;
  const bool up = WaitUntil(
      [&] {
        const XConnection connection(display_);
        return connection && PropertyValues(connection.get(), DefaultRootWindow(connection.get()),
                                            "_NET_SUPPORTING_WM_CHECK", AnyPropertyType, 1)
                                     .size() == 1;
      },
      std::chrono::seconds(20));
  if (!up) error = "the window manager did not start";
  return up;
}

// The old id is passed on as the one to skip, and window_ is cleared so that AwaitWindow can tell
// that nothing new was found. The old id is not restored on failure.
bool LauncherWindow::FollowNewWindow(std::string& error) {
  const std::string previous = window_;
  window_.clear();
  if (!AwaitWindow(previous, error)) return false;
  const auto pid = Xdotool({"getwindowpid", window_});
  // 0 stands for an unknown pid; WindowGone then judges by the window alone, and the destructor
  // signals nothing.
  followedPid_ = pid.exitCode == 0 ? std::atoi(pid.out.c_str()) : 0;
  return true;
}

// Requires both that the window is no longer listed as visible and, where the pid is known, that
// the process has ended. A program that has closed its window but is still shutting down therefore
// does not count as gone.
bool LauncherWindow::WindowGone() const {
  const auto found = Xdotool({"search", "--onlyvisible", "--name", "^Vantrel Recomp"});
  return found.out.find(window_ + "\n") == std::string::npos &&
         (followedPid_ <= 0 || kill(followedPid_, 0) != 0);
}

bool LauncherWindow::AwaitWindow(const std::string& skip, std::string& error) {
  // The window shows once SDL and OpenGL are up, which takes a while on a software renderer.
  const bool shown = WaitUntil(
      [&] {
        // The search prints one id per line, and the first that is not the skipped one is stored
        // in window_ from inside the predicate.
        const auto found = Xdotool({"search", "--onlyvisible", "--name", "^Vantrel Recomp"});
        std::istringstream ids(found.out);
        for (std::string id; std::getline(ids, id);) {
          if (id.empty() || id == skip) continue;
          window_ = id;
          return true;
        }
        // A launcher of the test's own that ends has nothing more to show.
        return skip.empty() && !Running();
      },
      std::chrono::seconds(60));
  // The wait also succeeds when the launcher has ended, so an empty window_ has to be checked
  // separately. When following a window, the launcher's end does not stop the wait, as the
  // launcher may quit after handing over.
  if (!shown || window_.empty()) {
    error = "the launcher's window did not show";
    return false;
  }
  // Without a window manager nobody hands the new window the focus, which a desktop would do.
  Xdotool({"windowfocus", "--sync", window_});
  // The first frame is drawn when the window holds more than its clear colour.
  const bool drawn = WaitUntil(
      [&] {
        const auto image = Grab();
        if (!image) return false;
        std::set<int> colours;
        // Samples every 97th pixel and stops at eight distinct colours, which keeps each poll
        // cheap: a 1280 x 720 window has about 9500 samples. A window with fewer sampled colours
        // counts as not drawn yet.
        for (size_t i = 0; i < image->pixels.size() && colours.size() < 8; i += 97) {
          const auto p = image->pixels[i];
          colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
        return colours.size() >= 8;
      },
      std::chrono::seconds(60));
  if (!drawn) {
    error = "the launcher drew no frame";
    return false;
  }
  Pause(0.5);
  return true;
}

// Blocks until xdotool has ended, so "sleep" words inside a command chain also hold up the test.
// Chaining steps in one call keeps process start-up out of the time between them.
ProgramResult LauncherWindow::Xdotool(std::vector<std::string> args) const {
  args.insert(args.begin(), kXdotool);
  return RunProgram(args, {{"DISPLAY", display_}});
}

// The stop 4 pixels to the left guarantees real motion even when the pointer is already at the
// target: MoveTo(100, 50) goes to 96, 50 and then 100, 50. With its two rests the call takes at
// least a second.
void LauncherWindow::MoveTo(int x, int y) {
  Xdotool({"mousemove", "--window", window_, std::to_string(x - 4), std::to_string(y), "sleep",
           "0.2", "mousemove", "--window", window_, std::to_string(x), std::to_string(y), "sleep",
           "0.8"});
}

void LauncherWindow::Click(int x, int y) {
  MoveTo(x, y);
  Xdotool({"click", "1", "sleep", "0.6"});
}

void LauncherWindow::ClickInPlace() { Xdotool({"click", "1", "sleep", "0.6"}); }

void LauncherWindow::ClickNow() { Xdotool({"click", "1"}); }

void LauncherWindow::ClickTwice(int x, int y, double gapSeconds) {
  MoveTo(x, y);
  // Both clicks go in one call, so the gap is not stretched by starting a second xdotool.
  Xdotool({"click", "1", "sleep", std::to_string(gapSeconds), "click", "1", "sleep", "0.6"});
}

// Two quick clicks as a hand makes them: each press held 40 ms, the second press 120 ms after the
// first.
void LauncherWindow::DoubleClick(int x, int y) {
  MoveTo(x, y);
  Xdotool({"mousedown", "1", "sleep", "0.04", "mouseup", "1", "sleep", "0.08", "mousedown", "1",
           "sleep", "0.04", "mouseup", "1", "sleep", "0.6"});
}

void LauncherWindow::Drag(int fromX, int fromY, int toX, int toY) {
  MoveTo(fromX, fromY);
  std::vector<std::string> args{"mousedown", "1", "sleep", "0.3"};
  constexpr int kSteps = 8;
  // Intermediate positions let the launcher see a moving pointer with the button held. Multiplying
  // before dividing makes the last step land exactly: from 10 to 30, step 1 gives 10 + 20 / 8 = 12
  // and step 8 gives 30.
  for (int step = 1; step <= kSteps; ++step) {
    args.insert(args.end(),
                {"mousemove", "--window", window_,
                 std::to_string(fromX + (toX - fromX) * step / kSteps),
                 std::to_string(fromY + (toY - fromY) * step / kSteps), "sleep", "0.1"});
  }
  args.insert(args.end(), {"sleep", "0.3", "mouseup", "1", "sleep", "0.5"});
  Xdotool(args);
}

// One character every 60 ms, each key held for half of that.
void LauncherWindow::Type(const std::string& text) { Xdotool({"type", "--delay", "60", text}); }

// A tap: ImGui queues key events, so a press and release that fall into one frame both count.
void LauncherWindow::Key(const std::string& keys) {
  Xdotool({"keydown", keys, "sleep", "0.03", "keyup", keys});
}

void LauncherWindow::HoldKey(const std::string& keys, double seconds) {
  Xdotool({"keydown", keys, "sleep", std::to_string(seconds), "keyup", keys});
}

void LauncherWindow::Pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::optional<LauncherWindow::Geometry> LauncherWindow::WindowGeometry() const {
  if (window_.empty()) return std::nullopt;
  const XConnection connection(display_);
  if (!connection) return std::nullopt;
  Display* display = connection.get();
  std::optional<Geometry> result;
  const Window window = std::stoul(window_);
  XWindowAttributes attributes{};
  Window child = 0;
  Geometry at;
  // The window's own corner is translated to root coordinates, because the x and y in its
  // attributes are relative to its parent, which can be a window manager's frame. If either call
  // fails, the result stays empty.
  if (XGetWindowAttributes(display, window, &attributes) &&
      XTranslateCoordinates(display, window, attributes.root, 0, 0, &at.x, &at.y, &child)) {
    at.width = attributes.width;
    at.height = attributes.height;
    result = at;
  }
  return result;
}

bool LauncherWindow::Maximised() const {
  if (window_.empty()) return false;
  const XConnection connection(display_);
  if (!connection) return false;
  Display* display = connection.get();
  const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  int found = 0;
  for (const unsigned long atom :
       PropertyValues(display, std::stoul(window_), "_NET_WM_STATE", XA_ATOM, 16))
    if (atom == horizontal || atom == vertical) ++found;
  // Both atoms must be there; a window maximised in one direction only gives 1. Other states in
  // the list are passed over.
  return found == 2;
}

std::optional<WindowImage> LauncherWindow::Grab() const {
  if (window_.empty()) return std::nullopt;
  const XConnection connection(display_);
  if (!connection) return std::nullopt;
  Display* display = connection.get();
  std::optional<WindowImage> result;
  const Window window = std::stoul(window_);
  XWindowAttributes attributes{};
  // XGetImage fails on a window that is not viewable, so such a window is reported as unreadable,
  // and AwaitWindow simply polls again.
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
      WindowImage out;
      out.width = attributes.width;
      out.height = attributes.height;
      out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
      // Row by row from the top, the order in which WindowImage::At indexes pixels.
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          out.pixels.push_back({Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                                Channel(pixel, image->blue_mask)});
        }
      XDestroyImage(image);
      result = std::move(out);
    }
  }
  return result;
}

// False means either that the time ran out or that the end was already noted. Running() drops the
// exit code when it notices the end, so a test that needs the code should not poll Running()
// first; exitCode is not set in that case.
bool LauncherWindow::WaitForExit(int timeoutMs, int& exitCode) {
  if (!launcherRunning_) return false;
  if (platform::WaitProcess(launcher_, timeoutMs, exitCode) != platform::WaitResult::Exited)
    return false;
  launcherRunning_ = false;
  return true;
}

// Polls without waiting and clears the flag once the process has ended, so that the destructor
// does not try to end it again.
bool LauncherWindow::Running() {
  if (!launcherRunning_) return false;
  int code = 0;
  if (platform::WaitProcess(launcher_, 0, code) == platform::WaitResult::Exited)
    launcherRunning_ = false;
  return launcherRunning_;
}

}  // namespace test
