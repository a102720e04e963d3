// The launcher started as a new user (as RunLauncherAsNewUser starts it) and watched while it runs:
// its output arrives line by line through a pipe that holds a single page, so that the program
// can never run more than a page of output ahead of the test that reads it. A test can therefore
// act at a point of the run (send a signal, for one) and know how far the run can have got.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

class LauncherInProgress {
 public:
  LauncherInProgress(const std::filesystem::path& root, std::vector<std::string> args);
  // A program still running then is ended, so that no test leaves one behind.
  ~LauncherInProgress();
  LauncherInProgress(const LauncherInProgress&) = delete;
  LauncherInProgress& operator=(const LauncherInProgress&) = delete;

  bool started() const { return pid_ > 0; }
  // The next complete line without its line feed; nullopt once the output has ended.
  std::optional<std::string> NextLine();
  // Reads lines until one satisfies accept; false when the output ended first.
  template <typename Accept>
  bool ReadUntil(Accept accept) {
    while (auto line = NextLine())
      if (accept(*line)) return true;
    return false;
  }
  void Signal(int signal);
  // Reads the rest of the output into rest and waits for the program's end: its exit code.
  int Finish(std::vector<std::string>& rest);

 private:
  int pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

}  // namespace test
