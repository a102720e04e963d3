#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/text.h"

extern char** environ;

namespace platform {

std::wstring ProgramPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::wstring();
  return Utf8ToWide(std::string(buffer, static_cast<size_t>(n)));
}

std::wstring FindProgram(const std::wstring& name) {
  const std::string file = WideToUtf8(name);
  if (file.empty() || file.find('/') != std::string::npos) return std::wstring();
  const char* search = std::getenv("PATH");
  const std::string folders = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry means the working folder, which is never searched for a program to start.
    if (end > start) {
      const std::string candidate = folders.substr(start, end - start) + "/" + file;
      struct stat info;
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return Utf8ToWide(candidate);
    }
    start = end + 1;
  }
  return std::wstring();
}

bool Spawn(const std::vector<std::wstring>& argv, const SpawnOptions& options, Process& process,
           std::string& error) {
  if (argv.empty()) {
    error = "no program to start";
    return false;
  }
  std::vector<std::string> args;
  args.reserve(argv.size());
  for (const auto& arg : argv) args.push_back(WideToUtf8(arg));
  std::vector<char*> pointers;
  for (auto& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (!options.workDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, WideToUtf8(options.workDir).c_str());
  if (options.quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  short flags = POSIX_SPAWN_SETSIGMASK;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  if (options.detached) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    error = std::strerror(rc);
    return false;
  }
  process.id = pid;
  return true;
}

void Disown(const Process& process) {
  if (process.id <= 0) return;
  const auto pid = static_cast<pid_t>(process.id);
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

bool EndProcess(const Process& process) {
  return process.id > 0 && kill(static_cast<pid_t>(process.id), SIGKILL) == 0;
}

WaitResult WaitProcess(const Process& process, int timeoutMs, int& exitCode) {
  if (process.id <= 0) return WaitResult::Failed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(static_cast<pid_t>(process.id), &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return WaitResult::Failed;
    if (done > 0) {
      if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
      else exitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      return WaitResult::Exited;
    }
    if (std::chrono::steady_clock::now() >= deadline) return WaitResult::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<int64_t> FindProcessesByName(const std::wstring& name) {
  std::vector<int64_t> ids;
  const std::string wanted = WideToUtf8(name);
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return ids;
  while (const dirent* item = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(item->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    // "pid (name) state ...": the name may itself hold blanks and parentheses, so it runs from
    // the first "(" to the last ")".
    std::ifstream statFile(std::string("/proc/") + item->d_name + "/stat");
    std::string line;
    if (!std::getline(statFile, line)) continue;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= line.size())
      continue;
    const char state = line[close + 2];
    if (state == 'Z' || state == 'X') continue;
    if (line.compare(open + 1, close - open - 1, wanted) == 0) ids.push_back(pid);
  }
  closedir(proc);
  return ids;
}

}  // namespace platform
