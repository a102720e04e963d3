#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/text.h"

extern char** environ;

namespace platform {

int64_t CurrentProcessId() { return getpid(); }

std::vector<std::wstring> ProgramArguments(int argc, char** argv) {
  std::vector<std::wstring> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(Utf8ToWide(argv[i]));
  return args;
}

std::wstring FindProgram(const std::wstring& name) {
  const std::string file = PathToUtf8(name);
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

namespace {

void CloseStream(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A pipe whose read end (here) does not block, so that ReadOutput can take what is there and go
// on; the write end (the child's) blocks as a program expects of its output.
bool OpenCapturePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

struct Process::Child {
  enum class State { Running, Collected, LetGo };
  pid_t pid = -1;
  State state = State::Running;
  // Set by the thread that collects a child let go: from then on its number is free for reuse.
  std::shared_ptr<std::atomic<bool>> collectedLater;
  int out = -1;  // the read ends of captured streams, -1 when not captured or ended
  int err = -1;

  ~Child() {
    CloseStream(out);
    CloseStream(err);
    LetGo();
  }

  // A thread of its own waits for the child's end, so that it never lingers as a zombie.
  void LetGo() {
    if (state != State::Running) return;
    state = State::LetGo;
    collectedLater = std::make_shared<std::atomic<bool>>(false);
    std::thread([id = pid, collected = collectedLater] {
      int status = 0;
      while (waitpid(id, &status, 0) < 0 && errno == EINTR) {
      }
      collected->store(true);
    }).detach();
  }

  // The number still names this child: it has not been collected yet.
  bool Uncollected() const {
    return state == State::Running || (state == State::LetGo && !collectedLater->load());
  }
};

namespace {

// Reads what fd holds now without waiting; closes it (fd becomes -1) at its end or on an error.
void TakeAvailable(int& fd, std::string& sink) {
  char buffer[4096];
  while (fd >= 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      sink.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    CloseStream(fd);
  }
}

}  // namespace

void Process::ChildDeleter::operator()(Child* child) const { delete child; }

int64_t Process::Id() const { return child_ != nullptr ? child_->pid : -1; }

bool Process::Start(const std::vector<std::wstring>& argv, const SpawnOptions& options,
                    Process& process, std::string& error) {
  std::vector<std::string> args;
  args.reserve(argv.size());
  // Arguments are mostly paths: their bytes go as they are, UTF-8 or not.
  for (const auto& arg : argv) args.push_back(PathToUtf8(arg));
  std::vector<char*> pointers;
  for (auto& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if ((options.captureOutput && !OpenCapturePipe(outPipe)) ||
      (options.captureErrors && !OpenCapturePipe(errPipe))) {
    error = std::strerror(errno);
    for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) CloseStream(*fd);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (!options.workDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, PathToUtf8(options.workDir).c_str());
  if (options.captureOutput || options.captureErrors)
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.captureOutput) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  } else if (options.quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (options.captureErrors) {
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  } else if (options.quiet) {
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
  CloseStream(outPipe[1]);
  CloseStream(errPipe[1]);
  if (rc != 0) {
    CloseStream(outPipe[0]);
    CloseStream(errPipe[0]);
    error = std::strerror(rc);
    return false;
  }
  process.child_.reset(new Process::Child());
  process.child_->pid = pid;
  process.child_->out = outPipe[0];
  process.child_->err = errPipe[0];
  return true;
}

void Disown(const Process& process) {
  if (process.child_ != nullptr) process.child_->LetGo();
}

bool EndProcess(const Process& process) {
  const Process::Child* child = process.child_.get();
  return child != nullptr && child->Uncollected() && kill(child->pid, SIGKILL) == 0;
}

WaitResult WaitProcess(const Process& process, int timeoutMs, int& exitCode) {
  Process::Child* child = process.child_.get();
  if (child == nullptr || child->state != Process::Child::State::Running) return WaitResult::Failed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child->pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return WaitResult::Failed;
    if (done > 0) {
      child->state = Process::Child::State::Collected;
      if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
      else exitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      return WaitResult::Exited;
    }
    if (std::chrono::steady_clock::now() >= deadline) return WaitResult::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool ReadOutput(const Process& process, std::string& out, std::string& err, int timeoutMs) {
  Process::Child* child = process.child_.get();
  if (child == nullptr) return false;
  pollfd streams[2] = {{child->out, POLLIN, 0}, {child->err, POLLIN, 0}};
  if (child->out < 0 && child->err < 0) return false;
  // poll skips the negative descriptors; POLLHUP at an end counts as something to take.
  while (poll(streams, 2, timeoutMs) < 0 && errno == EINTR) {
  }
  TakeAvailable(child->out, out);
  TakeAvailable(child->err, err);
  return child->out >= 0 || child->err >= 0;
}

}  // namespace platform
