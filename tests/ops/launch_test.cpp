// Starting the game: "--play", the skip-launcher start-up, and the folder it starts in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the real launcher as a separate program against an install whose game is a small shell
// script. The script leaves a report in report_, through which the tests learn how the game was
// started.
class LaunchTest : public ::testing::Test {
 protected:
  test::TempFolder root_;
  fs::path report_ = root_.path() / "started.txt";

  // Starts in the root folder by default, so a game that merely inherited the launcher's folder
  // would not report its own.
  test::ProgramResult Run(std::vector<std::string> args, const std::string& workDir = "/") {
    args.insert(args.begin(), test::LauncherPath());
    return test::RunProgram(args,
                            {{"HOME", (root_.path() / "home").string()},
                             {"XDG_DATA_HOME", std::nullopt},
                             {"XDG_CONFIG_HOME", std::nullopt},
                             {"DISPLAY", std::nullopt}},
                            workDir);
  }

  // An install whose game records where it was started, with which arguments, and then lingers a
  // moment so that a launcher waiting for it would show.
  fs::path MakeInstall(const std::string& name) {
    const fs::path dir = root_.path() / name;
    test::WriteText(dir / "game" / "default.img", "image");
    // Writes the folder and the argument count to a .part file and then renames it, so a reader
    // finds either no report or a whole one.
    test::WriteText(dir / "vantrel.exe", "#!/bin/sh\nprintf '%s|%s' \"$PWD\" \"$#\" > '" +
                                             report_.string() + ".part'\nmv '" +
                                             report_.string() + ".part' '" + report_.string() +
                                             "'\nsleep 2\n");
    fs::permissions(dir / "vantrel.exe", fs::perms::owner_all);
    return dir;
  }

  // The launcher may be gone before the script has written anything, so this polls: 500 tries 10
  // ms apart, about five seconds, then an empty result that matches no expected text.
  std::optional<std::string> WaitForReport() {
    for (int i = 0; i < 500; ++i) {
      if (auto text = test::ReadText(report_)) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
};

TEST_F(LaunchTest, PlayStartsTheGameInItsFolderWithoutWaiting) {
  const fs::path dir = MakeInstall("My Games/Vantrel Recomp");
  const auto started = std::chrono::steady_clock::now();
  const auto result = Run({"--play", "--dir", dir.string()});
  // The script sleeps for two seconds, so a launcher that waited for it could not be back within
  // 1.5.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // The 0 shows that the launcher keeps --play and --dir to itself.
  EXPECT_EQ(WaitForReport(), dir.string() + "|0");
}

TEST_F(LaunchTest, PlayReportsAGameThatCannotStart) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    // 3 means the executable is there but cannot be started, 2 that the game image is missing.
    int exitCode;
  } cases[] = {
      {"not executable", [](const fs::path& d) { fs::permissions(d / "vantrel.exe", fs::perms::owner_read | fs::perms::owner_write); }, 3},
      {"a folder in its place", [](const fs::path& d) { fs::remove(d / "vantrel.exe"); fs::create_directory(d / "vantrel.exe"); }, 3},
      {"no image", [](const fs::path& d) { fs::remove(d / "game" / "default.img"); }, 2},
  };
  for (const auto& c : cases) {
    const fs::path dir = MakeInstall(c.what);
    c.damage(dir);
    const auto result = Run({"--play", "--dir=" + dir.string()});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
  }
  // The installs share one report path, so a single check covers the three cases.
  EXPECT_FALSE(fs::exists(report_));
}

TEST_F(LaunchTest, StartUpSkipsTheLauncherWhenAsked) {
  const fs::path dir = MakeInstall("install");
  test::WriteText(root_.path() / "home/.config/VantrelRecomp/registry.ini",
                  "[Software\\VantrelRecomp]\nInstallLocation=" + dir.string() + "\n");
  test::WriteText(root_.path() / "home/.local/share/VantrelRecomp/settings.ini",
                  "[Launcher]\nSkipLauncher=1\n");
  // With no arguments, the folder has to come from registry.ini and the decision to skip the
  // window from settings.ini.
  const auto result = Run({});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(WaitForReport(), dir.string() + "|0");
}

}  // namespace
