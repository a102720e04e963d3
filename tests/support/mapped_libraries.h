// Which shared libraries this process has mapped, read from /proc/self/maps (Linux).
#pragma once

#include <fstream>
#include <string>

namespace test {

// True when a file whose name starts with `stem` is mapped into this process.
inline bool IsMapped(const std::string& stem) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.rfind('/');
    if (slash != std::string::npos && line.compare(slash + 1, stem.size(), stem) == 0) return true;
  }
  return false;
}

}  // namespace test
