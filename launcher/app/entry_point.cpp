#include "app/entry_point.h"

#include "core/command_line.h"
#include "core/events.h"
#include "core/locations.h"
#include "ops/folder_writer.h"
#include "ops/install.h"
#include "ops/launch.h"
#include "ops/update_in_place.h"
#include "ops/verify.h"
#include "sources/copy_engine.h"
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
void CancelOnInterrupt() { platform::CancelOnInterrupt(CancelRequested); }

// The folder a mode works on; a run that was killed there is rolled back first, when no other
// run is at work in it.
std::wstring GivenOrFoundDir(const CommandLine& line) {
  if (!line.args.installDir.empty()) return line.args.installDir;
  for (const std::wstring& candidate : InstallDirCandidates()) RecoverIfIdle(candidate);
  return FindInstallDir();
}

int RunPrepare(const CommandLine& line) {
  EventSink = PrepareSink;
  CancelOnInterrupt();
  const std::wstring& dir = line.args.installDir;
  if (dir.empty()) return Usage("--prepare needs --data=<folder>\n");
  const InstallArgs& args = line.args;
  const bool discsGiven = !args.disc1.empty() && !args.disc2.empty() && !args.titleUpdate.empty();
  RecoverIfIdle(dir);
  if (!discsGiven && !IsInstalled(dir)) return Usage("--prepare needs --disc1, --disc2 and --tu\n");
  // The folder is this run's from the first look on: "Already set up" must not be said of a
  // folder that another run is changing, nor an update chosen from what it half wrote.
  FolderWriter writer;
  std::string refusal;
  if (!writer.Acquire(dir, "prepare", refusal)) {
    EmitStatus("Install failed", "warn");
    EmitLog(refusal, "warn");
    EmitDone("install", false, refusal);
    return kExitFailed;
  }
  if (IsInstalled(dir)) {
    if (ReadInstalledVersion(dir) == kBuildVersionWide) {
      platform::WriteStdout("progress 1 Already set up\n");
      return kExitOk;
    }
    return ExitFor(UpdateInPlace(dir, &writer));
  }
  if (!discsGiven) return Usage("--prepare needs --disc1, --disc2 and --tu\n");
  return ExitFor(Install(args, &writer));
}

int RunInstall(const CommandLine& line) {
  EventSink = ConsoleSink;
  CancelOnInterrupt();
  const InstallArgs& args = line.args;
  if (args.disc1.empty() || args.disc2.empty() || args.titleUpdate.empty() ||
      args.installDir.empty())
    return Usage("--install needs --disc1, --disc2, --tu and --dir\n");
  return ExitFor(Install(args));
}

int RunRepair(const CommandLine& line) {
  EventSink = ConsoleSink;
  CancelOnInterrupt();
  const InstallArgs& args = line.args;
  if (args.disc1.empty() || args.disc2.empty() || args.titleUpdate.empty() ||
      args.installDir.empty())
    return Usage("--repair needs --disc1, --disc2, --tu and --dir\n");
  return ExitFor(Repair(args));
}

int RunVerify(const CommandLine& line) {
  EventSink = ConsoleSink;
  return ExitFor(VerifyInstall(GivenOrFoundDir(line)));
}

int RunCheckUpdate() {
  const Release release = FetchLatestRelease();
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

int RunUpdate(const CommandLine& line) {
  const std::wstring dir = GivenOrFoundDir(line);
  if (!DataFolderMode) return ui::Main(dir, line.play);
  EventSink = ConsoleSink;
  CancelOnInterrupt();
  if (!UpdateInPlace(dir)) return kExitFailed;
  if (line.play) return LaunchGame(dir) ? kExitOk : kExitNotStarted;
  return kExitOk;
}

int RunPlay(const CommandLine& line) {
  EventSink = ConsoleSink;
  const std::wstring dir = GivenOrFoundDir(line);
  RecoverIfIdle(dir);
  if (!IsInstalled(dir)) return kExitUsage;
  return LaunchGame(dir) ? kExitOk : kExitNotStarted;
}

// No arguments: start the game directly when the user chose to skip the launcher, unless Shift
// is held or the game cannot be started.
int RunStartUp() {
  if (platform::IsShiftHeld()) return ui::Main(std::wstring(), false);
  if (platform::IniFileGetInt(UserSettingsPath(), "Launcher", "SkipLauncher", 0) == 0)
    return ui::Main(std::wstring(), false);
  const std::wstring dir = FindInstallDir();
  if (IsInstalled(dir) && LaunchGame(dir)) return kExitOk;
  return ui::Main(std::wstring(), false);
}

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
  DataFolderMode = line.dataFolderMode;
  switch (SelectMode(line, argv.size())) {
    case Mode::Prepare: return RunPrepare(line);
    case Mode::Install: return RunInstall(line);
    case Mode::Repair: return RunRepair(line);
    case Mode::Verify: return RunVerify(line);
    case Mode::CheckUpdate: return RunCheckUpdate();
    case Mode::Update: return RunUpdate(line);
    case Mode::Play: return RunPlay(line);
    case Mode::Launcher: return ui::Main(std::wstring(), false);
    case Mode::StartUp: return RunStartUp();
  }
  return kExitFailed;
}

}  // namespace core
