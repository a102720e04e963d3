// CreateProcessW with a command line quoted for CommandLineToArgvW, and the process snapshot.
#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/text.h"
#include "platform/win32/handle.h"

namespace platform {

int64_t CurrentProcessId() { return GetCurrentProcessId(); }

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::wstring> ProgramArguments(int argc, char** argv) {
  (void)argc;
  (void)argv;
  // The C runtime's argv went through the ANSI code page; the shell's split of the wide command
  // line keeps every character.
  std::vector<std::wstring> args;
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (split == nullptr) return args;
  for (int i = 0; i < count; ++i) args.emplace_back(split[i]);
  LocalFree(split);
  return args;
}

std::wstring FindProgram(const std::wstring& name) {
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return std::wstring();
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring folders(size, L'\0');
  folders.resize(GetEnvironmentVariableW(L"PATH", folders.data(), size));
  const bool hasExtension = name.find(L'.') != std::wstring::npos;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(L';', start);
    if (end == std::wstring::npos) end = folders.size();
    // An empty entry would mean the working folder, which is never searched for a program.
    if (end > start) {
      std::wstring folder = folders.substr(start, end - start);
      if (folder.back() != L'\\') folder += L'\\';
      // A name without an extension is looked for as a program file.
      const std::wstring candidate = folder + name + (hasExtension ? L"" : L".exe");
      const DWORD attributes = GetFileAttributesW(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return std::wstring();
}

namespace {

// One argument quoted so that CommandLineToArgvW (and the C runtime) give it back unchanged:
// backslashes count only before a quote, where each is doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring CommandLine(const std::vector<std::wstring>& argv) {
  std::wstring line;
  for (const auto& argument : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, argument);
  }
  return line;
}

// The system's message for the last error, in English words where the system has them.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = length > 0 ? WideToUtf8(std::wstring_view(message, length))
                                 : "error " + std::to_string(code);
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
    text.pop_back();
  return text;
}

// The null device, handed to a child as a standard stream.
OwnedHandle OpenNull(bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return OwnedHandle(CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr));
}

// A pipe whose write end the child inherits and whose read end stays here.
bool OpenCapturePipe(OwnedHandle& readEnd, OwnedHandle& writeEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reading = nullptr, writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inherit, 0)) return false;
  SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
  readEnd = OwnedHandle(reading);
  writeEnd = OwnedHandle(writing);
  return true;
}

}  // namespace

struct Process::Child {
  OwnedHandle process;
  DWORD id = 0;
  bool collected = false;  // waited for to its end, or let go
  OwnedHandle out;         // the read ends of captured streams; invalid when not captured or ended
  OwnedHandle err;
};

void Process::ChildDeleter::operator()(Child* child) const { delete child; }

int64_t Process::Id() const { return child_ != nullptr ? child_->id : -1; }

bool Process::Start(const std::vector<std::wstring>& argv, const SpawnOptions& options,
                    Process& process, std::string& error) {
  std::wstring line = CommandLine(argv);
  std::unique_ptr<Process::Child, Process::ChildDeleter> child(new Process::Child());

  // Standard streams are handed over only when something is captured or silenced; otherwise no
  // handle is inherited at all.
  const bool redirect = options.captureOutput || options.captureErrors;
  OwnedHandle input, output, errors;
  if (redirect) {
    input = OpenNull(false);
    if (options.captureOutput ? !OpenCapturePipe(child->out, output)
                              : !(output = OpenNull(true)).Valid()) {
      error = LastErrorText();
      return false;
    }
    if (options.captureErrors ? !OpenCapturePipe(child->err, errors)
                              : !(errors = OpenNull(true)).Valid()) {
      error = LastErrorText();
      return false;
    }
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  DWORD flags = 0;
  // A console program started quietly gets no console window; a detached one none of ours.
  if (options.detached) flags |= DETACHED_PROCESS;
  else if (options.quiet || redirect) flags |= CREATE_NO_WINDOW;

  // Only the three stream handles are inherited, never whatever else this process has open.
  std::vector<char> attributeStorage;
  HANDLE inherited[3] = {input.Get(), output.Get(), errors.Get()};
  if (redirect) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.Get();
    startup.StartupInfo.hStdOutput = output.Get();
    startup.StartupInfo.hStdError = errors.Get();
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributeStorage.resize(size);
    startup.lpAttributeList =
        reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.data());
    if (InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) &&
        UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  inherited, sizeof inherited, nullptr, nullptr)) {
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    } else {
      error = LastErrorText();
      return false;
    }
  }

  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(
      nullptr, line.data(), nullptr, nullptr, redirect ? TRUE : FALSE, flags, nullptr,
      options.workDir.empty() ? nullptr : options.workDir.c_str(), &startup.StartupInfo, &started);
  if (redirect) DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!ok) {
    error = LastErrorText();
    return false;
  }
  CloseHandle(started.hThread);
  child->process = OwnedHandle(started.hProcess);
  child->id = started.dwProcessId;
  process.child_ = std::move(child);
  return true;
}

void Disown(const Process& process) {
  if (process.child_ == nullptr) return;
  process.child_->collected = true;
  process.child_->process.Reset();
}

bool EndProcess(const Process& process) {
  const Process::Child* child = process.child_.get();
  return child != nullptr && !child->collected && TerminateProcess(child->process.Get(), 1) != 0;
}

WaitResult WaitProcess(const Process& process, int timeoutMs, int& exitCode) {
  Process::Child* child = process.child_.get();
  if (child == nullptr || child->collected) return WaitResult::Failed;
  const DWORD waited = WaitForSingleObject(child->process.Get(),
                                           timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (waited == WAIT_TIMEOUT) return WaitResult::TimedOut;
  if (waited != WAIT_OBJECT_0) return WaitResult::Failed;
  DWORD code = 0;
  // An exit code that cannot be read counts as a failure of the program.
  exitCode = GetExitCodeProcess(child->process.Get(), &code) ? static_cast<int>(code) : 1;
  child->collected = true;
  child->process.Reset();
  return WaitResult::Exited;
}

namespace {

// Takes what the pipe holds now without waiting; closes it at its end or on an error. True when
// anything arrived or the stream ended.
bool TakeAvailable(OwnedHandle& pipe, std::string& sink) {
  if (!pipe.Valid()) return false;
  DWORD available = 0;
  if (!PeekNamedPipe(pipe.Get(), nullptr, 0, nullptr, &available, nullptr)) {
    pipe.Reset();  // the child closed its end (ERROR_BROKEN_PIPE) or the pipe failed
    return true;
  }
  if (available == 0) return false;
  const size_t before = sink.size();
  sink.resize(before + available);
  DWORD got = 0;
  if (!ReadFile(pipe.Get(), sink.data() + before, available, &got, nullptr)) {
    sink.resize(before);
    pipe.Reset();
    return true;
  }
  sink.resize(before + got);
  return true;
}

}  // namespace

bool ReadOutput(const Process& process, std::string& out, std::string& err, int timeoutMs) {
  Process::Child* child = process.child_.get();
  if (child == nullptr || (!child->out.Valid() && !child->err.Valid())) return false;
  // Anonymous pipes cannot be waited on together, so they are looked at in short turns.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const bool tookOut = TakeAvailable(child->out, out);
    const bool tookErr = TakeAvailable(child->err, err);
    if (tookOut || tookErr) break;
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return child->out.Valid() || child->err.Valid();
}

std::vector<int64_t> FindProcessesByName(const std::wstring& name) {
  std::vector<int64_t> ids;
  const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
      ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

}  // namespace platform
