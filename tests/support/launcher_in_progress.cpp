/*
 * Spawns the launcher with its standard output on a pipe and reads that pipe from the parent. A
 * failed pipe or spawn leaves pid_ at -1, which the other methods check before they signal or
 * wait. NextLine cuts the bytes into lines, keeping any surplus in pending_ for the next call.
 */
#include "support/launcher_in_progress.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/run_program.h"
#include "support/temp_folder.h"

extern char** environ;

namespace test {

LauncherInProgress::LauncherInProgress(const std::filesystem::path& root,
                                       std::vector<std::string> args) {
  args.insert(args.begin(), LauncherPath());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // One page: the smallest a pipe can be.
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  {
    // The child gets its copy of environ at the spawn, so these values matter only within this
    // block.
    ScopedEnv env({{"HOME", (root / "home").string()},
                   {"XDG_DATA_HOME", std::nullopt},
                   {"XDG_CONFIG_HOME", std::nullopt},
                   {"DISPLAY", std::nullopt},
                   {"TMPDIR", root.string()}});
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, read() would never report the end of the output.
  close(fds[1]);
  output_ = fds[0];
}

LauncherInProgress::~LauncherInProgress() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
}

std::optional<std::string> LauncherInProgress::NextLine() {
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    char block[512];
    const ssize_t got = output_ >= 0 ? read(output_, block, sizeof block) : 0;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    pending_.append(block, static_cast<size_t>(got));
  }
}

void LauncherInProgress::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

// Draining comes before waiting: a child blocked on the full pipe could not exit, and waitpid
// would hang.
int LauncherInProgress::Finish(std::vector<std::string>& rest) {
  while (auto line = NextLine()) rest.push_back(*line);
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  // Once reaped, the number may be reused, so the destructor must not signal it.
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
  return 128 + WTERMSIG(status);
}

}  // namespace test
