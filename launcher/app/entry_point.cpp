#include "app/entry_point.h"

#include "core/command_line.h"
#include "core/events.h"
#include "core/locations.h"
#include "ops/folder_writer.h"
#include "ops/install.h"
#include "ops/launch.h"
#include "ops/update_in_place.h"
#include "ops/verify.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "screens/launcher_main.h"
#include "update/release_check.h"
#include "update/self_update.h"

namespace core {
namespace {

int ExitFor(bool ok) { return ok ? kExitOk : kExitFailed; }

int Usage(const char* message) {
  platform::WriteStdout(message);
  return kExitUsage;
}

// A parent process ending the run, or the user pressing Ctrl+C, must not leave half an install or
// half an update behind: the interrupt becomes a cancel, which the operation undoes and reports.
void CancelOnInterrupt(OperationContext& context) {
  platform::CancelOnInterrupt(context.CancelRequested);
}

// The folder a mode works on; a run that was killed there is rolled back first, when no other
// run is at work in it.
std::wstring GivenOrFoundDir(OperationContext& context, const CommandLine& line) {
  if (!line.args.installDir.empty()) return line.args.installDir;
  for (const std::wstring& candidate : InstallDirCandidates()) RecoverIfIdle(context, candidate);
  return FindInstallDir();
}

// Both discs and the title update were named.
bool DiscsGiven(const InstallArgs& args) {
  return !args.disc1.empty() && !args.disc2.empty() && !args.titleUpdate.empty();
}

int RunPrepare(OperationContext& context, const CommandLine& line) {
  context.EventSink = PrepareSink();
  CancelOnInterrupt(context);
  const std::wstring& dir = line.args.installDir;
  if (dir.empty()) return Usage("--prepare needs --data=<folder>\n");
  const InstallArgs& args = line.args;
  const bool discsGiven = DiscsGiven(args);
  RecoverIfIdle(context, dir);
  if (!discsGiven && !IsInstalled(dir)) return Usage("--prepare needs --disc1, --disc2 and --tu\n");
  // The folder is this run's from the first look on: "Already set up" must not be said of a
  // folder that another run is changing, nor an update chosen from what it half wrote.
  FolderWriter writer;
  std::string refusal;
  if (!writer.Acquire(context, dir, "prepare", refusal)) {
    EmitStatus(context, "Install failed", "warn");
    EmitLog(context, refusal, "warn");
    EmitDone(context, "install", false, refusal);
    return kExitFailed;
  }
  if (IsInstalled(dir)) {
    if (ReadInstalledVersion(dir) == kBuildVersionWide) {
      platform::WriteStdout("progress 1 Already set up\n");
      return kExitOk;
    }
    return ExitFor(UpdateInPlace(context, dir, &writer));
  }
  if (!discsGiven) return Usage("--prepare needs --disc1, --disc2 and --tu\n");
  return ExitFor(Install(context, args, &writer));
}

int RunInstall(OperationContext& context, const CommandLine& line) {
  context.EventSink = ConsoleSink;
  CancelOnInterrupt(context);
  const InstallArgs& args = line.args;
  if (!DiscsGiven(args) || args.installDir.empty())
    return Usage("--install needs --disc1, --disc2, --tu and --dir\n");
  return ExitFor(Install(context, args));
}

int RunRepair(OperationContext& context, const CommandLine& line) {
  context.EventSink = ConsoleSink;
  CancelOnInterrupt(context);
  const InstallArgs& args = line.args;
  if (!DiscsGiven(args) || args.installDir.empty())
    return Usage("--repair needs --disc1, --disc2, --tu and --dir\n");
  return ExitFor(Repair(context, args));
}

int RunVerify(OperationContext& context, const CommandLine& line) {
  context.EventSink = ConsoleSink;
  return ExitFor(VerifyInstall(context, GivenOrFoundDir(context, line)));
}

int RunCheckUpdate(OperationContext& context, const CommandLine&) {
  const Release release = FetchLatestRelease(context.AbandonTransfers);
  if (release.ok && release.no_release) {
    platform::WriteStdout("no release published\n");
    return kExitOk;
  }
  if (!release.ok) {
    platform::WriteStdout("check failed: " + EscapeControls(release.error) + "\n");
    return kExitFailed;
  }
  // A parent process reads this line: the server's texts must not be able to forge another.
  platform::WriteStdout("latest " + EscapeControls(release.version) +
                        (release.newer ? " (newer)" : " (not newer)") + " asset " +
                        EscapeControls(release.setup_url) + "\n");
  return kExitOk;
}

int RunUpdate(OperationContext& context, const CommandLine& line) {
  const std::wstring dir = GivenOrFoundDir(context, line);
  if (!context.DataFolderMode) return ui::Main(dir, line.play);
  context.EventSink = ConsoleSink;
  CancelOnInterrupt(context);
  if (!UpdateInPlace(context, dir)) return kExitFailed;
  if (line.play) return LaunchGame(dir) ? kExitOk : kExitNotStarted;
  return kExitOk;
}

int RunPlay(OperationContext& context, const CommandLine& line) {
  context.EventSink = ConsoleSink;
  const std::wstring dir = GivenOrFoundDir(context, line);
  RecoverIfIdle(context, dir);
  if (!IsInstalled(dir)) return kExitUsage;
  return LaunchGame(dir) ? kExitOk : kExitNotStarted;
}

// No arguments: start the game directly when the user chose to skip the launcher, unless Shift
// is held or the game cannot be started.
int RunStartUp(OperationContext&, const CommandLine&) {
  if (platform::IsShiftHeld()) return ui::Main(std::wstring(), false);
  if (platform::IniFileGetInt(UserSettingsPath(), "Launcher", "SkipLauncher", 0) == 0)
    return ui::Main(std::wstring(), false);
  const std::wstring dir = FindInstallDir();
  if (IsInstalled(dir) && LaunchGame(dir)) return kExitOk;
  return ui::Main(std::wstring(), false);
}

int RunLauncher(OperationContext&, const CommandLine&) { return ui::Main(std::wstring(), false); }

}  // namespace

// Each mode's runner, one row a mode in the order of Mode.
constexpr ModeRun kModeRunners[] = {
    {Mode::Prepare, RunPrepare},         {Mode::Install, RunInstall}, {Mode::Repair, RunRepair},
    {Mode::Verify, RunVerify},           {Mode::CheckUpdate, RunCheckUpdate},
    {Mode::Update, RunUpdate},           {Mode::Play, RunPlay},
    {Mode::Launcher, RunLauncher},       {Mode::StartUp, RunStartUp},
};

std::span<const ModeRun> ModeRunners() { return kModeRunners; }

namespace {

// The paths end up where they are read from other folders later (the key store, the shortcuts,
// the done line a parent acts on): a relative one would then point nowhere.
void MakePathsAbsolute(CommandLine& line) {
  for (std::wstring* path : {&line.args.disc1, &line.args.disc2, &line.args.titleUpdate,
                             &line.args.installDir, &line.data})
    *path = platform::AbsolutePath(*path);
}

}  // namespace

int RunEntryPoint(const std::vector<std::wstring>& argv) {
  // The setup an update ran from the temporary folder could not remove itself there.
  RemoveLeftSetups(platform::TempDir(), platform::ProgramPath());
  CommandLine line = ParseCommandLine(argv);
  MakePathsAbsolute(line);
  // The run's context lives as long as the process: an interrupt may set its cancel flag until the
  // very end (CancelOnInterrupt), after this function has returned.
  static OperationContext context;
  context.DataFolderMode = line.dataFolderMode;
  const ModeRunner run = RunnerOf(SelectMode(line, argv.size()));
  return run != nullptr ? run(context, line) : kExitFailed;
}

ModeRunner RunnerOf(Mode mode) {
  for (const ModeRun& row : kModeRunners) {
    if (row.mode == mode) return row.run;
  }
  return nullptr;
}

}  // namespace core
