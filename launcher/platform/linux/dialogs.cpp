// The pickers as separate programs (zenity, else kdialog): started with their answer piped back,
// and read without waiting so that the launcher's frames go on while the user browses.
#include "platform/dialogs.h"

#include <string_view>

#include "platform/linux/picker_programs.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {
namespace pickers {
namespace {

// A path is longer than any picker's answer could sensibly be; more is read and dropped.
constexpr size_t kAnswerLimit = 64 * 1024;

// Windows' "*.*" names every file; on Linux a name need not have a dot.
std::string AllFilesAsStar(const std::string& pattern) { return pattern == "*.*" ? "*" : pattern; }

// GTK matches patterns case-sensitively, Windows does not: "*.iso" must also find "DISC1.ISO".
std::string CaseBlindPattern(const std::string& pattern) {
  std::string blind;
  for (const char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      blind += c;
      continue;
    }
    const char other = static_cast<char>(lower ? c - 'a' + 'A' : c - 'A' + 'a');
    blind += '[';
    blind += c;
    blind += other;
    blind += ']';
  }
  return blind;
}

// zenity splits a filter at its "|"; a description must not hold one of its own.
std::string WithoutBars(std::string text) {
  for (char& c : text) {
    if (c == '|') c = '/';
  }
  return text;
}

std::vector<std::string> ZenityArguments(const PathDialogRequest& request, std::uint64_t ownerId) {
  std::vector<std::string> args = {"--file-selection"};
  if (request.folder) args.push_back("--directory");
  args.push_back("--title=" + request.title);
  if (ownerId != 0) args.push_back("--attach=" + std::to_string(ownerId));
  if (!request.initialPath.empty()) args.push_back("--filename=" + PathToUtf8(request.initialPath));
  if (request.folder) return args;
  for (const FileFilter& filter : request.filters) {
    args.push_back("--file-filter=" + WithoutBars(filter.description) + " | " +
                   CaseBlindPattern(AllFilesAsStar(filter.pattern)));
  }
  return args;
}

std::vector<std::string> KDialogArguments(const PathDialogRequest& request, std::uint64_t ownerId) {
  std::vector<std::string> args = {"--title", request.title};
  if (ownerId != 0) args.insert(args.end(), {"--attach", std::to_string(ownerId)});
  const std::string start = PathToUtf8(request.initialPath);
  if (request.folder) {
    args.push_back("--getexistingdirectory");
    if (!start.empty()) args.push_back(start);
    return args;
  }
  args.push_back("--getopenfilename");
  // The filter comes after the start place, so the start place cannot be left out.
  args.push_back(start.empty() ? "." : start);
  std::string filters;
  for (const FileFilter& filter : request.filters) {
    if (!filters.empty()) filters += '\n';
    filters += AllFilesAsStar(filter.pattern) + "|" + filter.description;
  }
  if (!filters.empty()) args.push_back(filters);
  return args;
}

}  // namespace

Program FindPickerProgram(std::string& path) {
  // Looked up on PATH only: a picker in the working folder is never run.
  path = PathToUtf8(FindProgram(L"zenity"));
  if (!path.empty()) return Program::Zenity;
  path = PathToUtf8(FindProgram(L"kdialog"));
  if (!path.empty()) return Program::KDialog;
  return Program::NotFound;
}

std::vector<std::string> PickerArguments(Program program, const PathDialogRequest& request,
                                         std::uint64_t ownerId) {
  switch (program) {
    case Program::Zenity: return ZenityArguments(request, ownerId);
    case Program::KDialog: return KDialogArguments(request, ownerId);
    case Program::NotFound: break;
  }
  return {};
}

std::string ChosenPath(const std::string& output, int exitCode) {
  if (exitCode != 0) return std::string();
  std::string path = output;
  // The answer is one line; only its own line end goes, a name may end in anything else.
  if (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

}  // namespace pickers

struct PathDialog::Open {
  Process process;
  std::string answer;

  // Takes what the picker has written so far; what it writes past the limit is read and dropped.
  void ReadAvailable() {
    std::string more;
    std::string errors;  // none: the picker's error stream goes nowhere
    ReadOutput(process, more, errors, 0);
    if (answer.size() < pickers::kAnswerLimit) answer += more;
  }
};

PathDialog::PathDialog() = default;

PathDialog::~PathDialog() {
  if (open_ == nullptr) return;
  // Nobody is left to take the answer: the picker goes with its owner.
  EndProcess(open_->process);
  int code = 0;
  WaitProcess(open_->process, 2000, code);
}

bool PathDialog::Start(const PathDialogRequest& request) {
  if (open_ != nullptr) return false;
  std::string program;
  const pickers::Program kind = pickers::FindPickerProgram(program);
  if (kind == pickers::Program::NotFound) return false;

  std::vector<std::wstring> argv = {Utf8ToWide(program)};
  for (const std::string& arg : pickers::PickerArguments(kind, request, request.owner.token))
    argv.push_back(Utf8ToWide(arg));
  SpawnOptions options;
  options.captureOutput = true;
  // The toolkits' own warnings would only clutter the launcher's terminal.
  options.quiet = true;
  auto open = std::make_unique<Open>();
  std::string error;
  if (!Spawn(argv, options, open->process, error)) return false;
  open_ = std::move(open);
  return true;
}

PathDialog::Poll PathDialog::Check(std::wstring& path) {
  if (open_ == nullptr) return Poll::Idle;
  open_->ReadAvailable();
  int code = -1;
  const WaitResult state = WaitProcess(open_->process, 0, code);
  if (state == WaitResult::TimedOut) return Poll::Open;
  // Whatever it wrote just before its end is in the pipe still.
  open_->ReadAvailable();
  const std::string chosen =
      state == WaitResult::Exited ? pickers::ChosenPath(open_->answer, code) : std::string();
  open_.reset();
  if (chosen.empty()) return Poll::Dismissed;
  path = Utf8ToWide(chosen);
  return Poll::Chosen;
}

}  // namespace platform
