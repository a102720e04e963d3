// The graphics cards and monitors of the machine, offered as choices for the game's "GPU" and
// "Monitor" settings. Every failure shortens a list silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct GraphicsCardInfo {
  std::string name;  // UTF-8, at most 255 bytes
};

struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct MonitorInfo {
  std::string device;  // the name the game is told, such as "DISPLAY1"
  ScreenRect monitor_rect;
  ScreenRect work_rect;  // the monitor without task bars and docks
  bool primary = false;
  // The current mode; 0 when it cannot be read.
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refresh = 0;
};

// Hardware renderers only (software renderers are skipped), the fastest kind first. Empty when
// the system has no graphics API loader or no device.
std::vector<GraphicsCardInfo> EnumerateGraphicsCards();

// Every monitor whose geometry can be read, the primary one first.
std::vector<MonitorInfo> EnumerateMonitors();

}  // namespace platform
