// "--verify", "--update" with "--data" and "--prepare" on an existing install, run through the
// built program as a parent process would run them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "ops/hand_install.h"
#include "platform/process.h"
#include "support/launcher_in_progress.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test damages or ages its own copy of the install, runs the launcher on it, and compares the
// exit code and printed lines. Tests of updates that must fail also compare the folder's tree
// before and after.
class MaintenanceTest : public ::testing::Test {
 protected:
  // One complete install for the whole program; each test works on a copy of it.
  static void SetUpTestSuite() {
    // GoogleTest builds a new fixture object for each test, so the install is made here, once
    // before the first test, and held through a static pointer until TearDownTestSuite deletes it.
    shared_ = new test::TempFolder();
    test::MakeHandInstall(shared_->path() / "golden");
  }
  static void TearDownTestSuite() { delete shared_; }

  // A fresh folder for each test, so copies made by one test are not seen by another.
  test::TempFolder root_;

  // Each call within one test needs its own name: fs::copy is given no overwrite option and throws
  // when a file is already there. The default name holds a space, so the tests also cover paths
  // that need care when passed on.
  fs::path CopyOfInstall(const std::string& name = "Vantrel Install") {
    const fs::path dir = root_.path() / name;
    fs::copy(shared_->path() / "golden", dir, fs::copy_options::recursive);
    return dir;
  }

  test::ProgramResult Run(std::vector<std::string> args,
                          std::map<std::string, std::optional<std::string>> env = {}) {
    return test::RunLauncherAsNewUser(root_.path(), std::move(args), std::move(env));
  }

  static test::TempFolder* shared_;
};

test::TempFolder* MaintenanceTest::shared_ = nullptr;

// Replaces file with one that opens but cannot be read: a link to the memory of the process that
// reads it, whose first page is never mapped, so the first read fails with an I/O error as a
// failing disk's would.
void MakeUnreadable(const fs::path& file) {
  // create_symlink fails when the name is taken, so the real file has to go first.
  fs::remove(file);
  fs::create_symlink("/proc/self/mem", file);
}

// Compares the whole output of each case line by line, so an extra, missing or reordered line
// fails as much as a wrong one.
TEST_F(MaintenanceTest, VerifyReportsEachKindOfDamage) {
  struct Case {
    // Also the name of the case's install folder, so it must be unique among the cases.
    const char* name;
    std::function<void(const fs::path&)> damage;
    // Two markers are expanded by the loop below: a line that is just "*" must match hashLine, and
    // the first "@" in a line stands for the install folder.
    std::vector<std::string> lines;
    // A missing HD pack is only reported and still gives 0; the other cases give 1.
    int exitCode;
  };
  // An install made before installs listed their files is checked as before, and told so.
  const char* const kNoList =
      "This install has no list of its files yet: the game image and the file table were "
      "checked, and a repair or installing again makes the list for a full check.";
  // Only the shape of the digest is checked: 16 lowercase hex digits and three literal dots.
  // MatchesRegex has to match the whole line, not a part of it.
  const std::string hashLine = "default\\.img matches the recompiled code \\(sha256 [0-9a-f]{16}\\.\\.\\.\\)";
  const Case cases[] = {
      {"no HD pack",
       [](const fs::path& d) { fs::remove_all(d / "game/content_packages/00000002"); },
       {"== Verifying the install", "*",
        "HD Texture Pack missing: install again from the discs for the sharper textures.",
        kNoList, "== Install verified", "DONE The install is complete."},
       0},
      {"no file table", [](const fs::path& d) { fs::remove(d / "game/_dvd.layout"); },
       {"== Verifying the install", "*", "HD Texture Pack present.", kNoList, "== Install damaged",
        "DONE The install is damaged: install again from the discs."},
       1},
      {"image of another build",
       [](const fs::path& d) { test::WriteText(d / "game/default.img", ""); },
       {"== Verifying the install",
        "default.img DOES NOT match the recompiled code (sha256 e3b0c44298fc1c14...)",
        "HD Texture Pack present.", kNoList, "== Install damaged",
        "DONE The install is damaged: install again from the discs."},
       1},
      {"unreadable image",
       [](const fs::path& d) {
         // With a folder under the image's name there is something at the path but no digest to
         // print, hence the bare "(sha256 ...)". This counts as a mismatch, while the next case, a
         // failing read, ends as "Verify failed" because nothing could be decided.
         fs::remove(d / "game/default.img");
         fs::create_directory(d / "game/default.img");
       },
       {"== Verifying the install", "default.img DOES NOT match the recompiled code (sha256 ...)",
        "HD Texture Pack present.", kNoList, "== Install damaged",
        "DONE The install is damaged: install again from the discs."},
       1},
      {"image that cannot be read",
       [](const fs::path& d) { MakeUnreadable(d / "game/default.img"); },
       {"== Verifying the install",
        "default.img could not be read to its end: the disk or the file system reported an error.",
        "== Verify failed",
        "DONE The install could not be checked: default.img could not be read (disk error)."},
       1},
      {"no game executable", [](const fs::path& d) { fs::remove(d / "vantrel.exe"); },
       {"== Verifying the install", "DONE No installed game in @."}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = CopyOfInstall(c.name);
    c.damage(dir);
    const auto result = Run({"--verify", "--dir", dir.string()});
    EXPECT_EQ(result.exitCode, c.exitCode);
    const auto lines = test::Lines(result.out);
    // Has to stop the test here: the loop below indexes c.lines by the position in lines, which
    // would run past its end if the program printed more.
    ASSERT_EQ(lines.size(), c.lines.size()) << result.out;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string expected = c.lines[i];
      if (expected == "*") {
        EXPECT_THAT(lines[i], ::testing::MatchesRegex(hashLine));
        continue;
      }
      // For example, "DONE No installed game in @." becomes the same sentence with the full path
      // of this case's copy before the final full stop.
      const size_t at = expected.find('@');
      if (at != std::string::npos) expected.replace(at, 1, dir.string());
      EXPECT_EQ(lines[i], expected);
    }
  }
}

// Without "--dir" the message has an empty folder name, so "in " is followed directly by the
// sentence's full stop.
TEST_F(MaintenanceTest, VerifyWithoutAnyInstall) {
  const auto result = Run({"--verify"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "== Verifying the install\nDONE No installed game in .\n");
}

// The stand-in game started from the install, told to stay up for a while.
platform::Process StartGame(const fs::path& dir, int seconds) {
  setenv("VNR_GAME_STAY_SECONDS", std::to_string(seconds).c_str(), 1);
  platform::Process game;
  std::string error;
  platform::SpawnOptions options;
  options.workDir = dir.wstring();
  options.quiet = true;
  EXPECT_TRUE(platform::Spawn({(dir / "vantrel.exe").wstring()}, options, game, error)) << error;
  unsetenv("VNR_GAME_STAY_SECONDS");
  // The game writes its log once it runs; only then does it hold its executable busy.
  for (int i = 0; i < 500 && !fs::exists(dir / "vantrel.log"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The caller has to end or outwait the process and collect it with WaitProcess.
  return game;
}

TEST_F(MaintenanceTest, UpdateWaitsForTheGameThenGivesUp) {
  const fs::path dir = CopyOfInstall();
  test::WriteText(dir / "version.txt", "0.1.0\n");
  // 40 seconds is well past the 20 allowed below, so the game cannot close by itself and let the
  // update through.
  platform::Process game = StartGame(dir, 40);
  // Taken after the version file is written and the game is up, so that only the launcher's own
  // changes can show as a difference.
  auto before = test::TreeOf(dir);
  before.erase("vantrel.log");  // the game's own file
  const auto started = std::chrono::steady_clock::now();
  const auto result = Run({"--update", "--data=" + dir.string()});
  const auto waited = std::chrono::steady_clock::now() - started;
  kill(static_cast<pid_t>(game.Id()), SIGKILL);
  int code = 0;
  platform::WaitProcess(game, -1, code);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(test::Lines(result.out),
              ElementsAre("== Updating to 0.1.1", "== Update failed",
                          "The game is still running. Close it and try again.",
                          "DONE The game is still running. Close it and try again."));
  // The lower bound shows that the launcher really waited instead of refusing at once, the upper
  // one that it gave up while the game was still running.
  EXPECT_GT(waited, std::chrono::seconds(14));
  EXPECT_LT(waited, std::chrono::seconds(20));
  auto after = test::TreeOf(dir);
  after.erase("vantrel.log");
  EXPECT_EQ(after, before);
  EXPECT_EQ(test::ReadText(dir / "version.txt"), "0.1.0\n");
}

TEST_F(MaintenanceTest, AnInterruptIsACancelThatLeavesTheInstallAsItWas) {
  const fs::path dir = CopyOfInstall();
  test::WriteText(dir / "version.txt", "0.1.0\n");
  // The update waits for the game to close: the interrupt comes while it waits.
  platform::Process game = StartGame(dir, 40);
  auto before = test::TreeOf(dir);
  before.erase("vantrel.log");
  std::vector<std::string> rest;
  // Starts at a value the check below rejects, so only a code handed back by Finish can pass.
  int exitCode = -1;
  {
    test::LauncherInProgress run(root_.path(), {"--update", "--data=" + dir.string()});
    ASSERT_TRUE(run.started());
    // Reading up to the heading makes sure the update has begun before the signal is sent. It also
    // uses up that line, which is why rest starts at "== Update failed".
    EXPECT_TRUE(run.ReadUntil([](const std::string& line) { return line == "== Updating to 0.1.1"; }));
    run.Signal(SIGTERM);
    exitCode = run.Finish(rest);
  }
  kill(static_cast<pid_t>(game.Id()), SIGKILL);
  int code = 0;
  platform::WaitProcess(game, -1, code);
  EXPECT_EQ(exitCode, 1);
  // The closing lines show that the launcher answered SIGTERM itself: a process simply killed by
  // the signal could not have printed them.
  EXPECT_THAT(rest, ElementsAre("== Update failed", "Update cancelled.", "DONE Update cancelled."));
  auto after = test::TreeOf(dir);
  after.erase("vantrel.log");
  EXPECT_EQ(after, before);
  EXPECT_EQ(test::ReadText(dir / "version.txt"), "0.1.0\n");
}

TEST_F(MaintenanceTest, UpdateGoesOnOnceTheGameCloses) {
  const fs::path dir = CopyOfInstall();
  test::WriteText(dir / "version.txt", "0.1.0\n");
  // The word struct is needed because the function stat hides the type of the same name. The inode
  // is noted before the update so that it can be compared afterwards.
  struct stat old {};
  stat((dir / "vantrel.exe").c_str(), &old);
  platform::Process game = StartGame(dir, 3);
  const auto started = std::chrono::steady_clock::now();
  const auto result = Run({"--prepare", "--data", dir.string()});
  const auto waited = std::chrono::steady_clock::now() - started;
  int code = 0;
  platform::WaitProcess(game, -1, code);
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // Half of the game's 3 seconds: part of them is already gone when the clock starts, since
  // StartGame returns only after waiting for the log.
  EXPECT_GT(waited, std::chrono::milliseconds(1500));
  const auto lines = test::Lines(result.out);
  ASSERT_FALSE(lines.empty());
  // "--prepare" ends with the plain sentence; "--update" prints the same one after "DONE ", as
  // UpdateThenPlay expects.
  EXPECT_EQ(lines.back(), "Updated to version 0.1.1. Game data, settings and saves were kept.");
  EXPECT_EQ(test::ReadText(dir / "version.txt"), "0.1.1\n");
  struct stat now {};
  stat((dir / "vantrel.exe").c_str(), &now);
  // Writing into the old file would have kept its inode, and Linux refuses to write to an
  // executable that is running.
  EXPECT_NE(now.st_ino, old.st_ino);  // swapped in by a rename
  EXPECT_FALSE(fs::exists(dir / "vantrel.exe.new"));
  EXPECT_FALSE(fs::exists(dir / "launcher.exe"));
}

TEST_F(MaintenanceTest, UpdateRefusesAnImageOfAnotherBuild) {
  const fs::path dir = CopyOfInstall();
  test::WriteText(dir / "game/default.img", "another build");
  const auto before = test::TreeOf(dir);
  // "--play" is given as well, to show that a refused update still ends in failure with nothing
  // printed after the error.
  const auto result = Run({"--update", "--data", dir.string(), "--play"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string message =
      "The installed game image does not match this version: install again from the discs.";
  EXPECT_THAT(test::Lines(result.out),
              ElementsAre("== Updating to 0.1.1", "== Update failed", message, "DONE " + message));
  EXPECT_EQ(test::TreeOf(dir), before);
}

TEST_F(MaintenanceTest, UpdateReportsAnImageThatCannotBeRead) {
  const fs::path dir = CopyOfInstall();
  test::WriteText(dir / "version.txt", "0.1.0\n");
  MakeUnreadable(dir / "game/default.img");
  // Taken after the image is replaced by the link, so the damage itself is not counted as a
  // change.
  const auto before = test::TreeOf(dir);
  const auto result = Run({"--update", "--data", dir.string()});
  EXPECT_EQ(result.exitCode, 1);
  // A failed read has its own message and must not be reported as an image of another build, which
  // would send the user back to the discs.
  const std::string message =
      "The installed game image could not be read (disk error): nothing was changed.";
  EXPECT_THAT(test::Lines(result.out),
              ElementsAre("== Updating to 0.1.1", "== Update failed", message, "DONE " + message));
  EXPECT_EQ(test::TreeOf(dir), before);
}

TEST_F(MaintenanceTest, UpdateOfAFolderWithoutTheGame) {
  const fs::path dir = CopyOfInstall();
  fs::remove(dir / "vantrel.exe");
  const auto result = Run({"--update", "--data", dir.string()});
  EXPECT_EQ(result.exitCode, 1);
  // No "== Updating to" heading here: the folder is turned down before the update is announced.
  EXPECT_THAT(test::Lines(result.out),
              ElementsAre("== Update failed", "No installed game in " + dir.string() + ".",
                          "DONE No installed game in " + dir.string() + "."));
}

TEST_F(MaintenanceTest, UpdateThenPlay) {
  const fs::path dir = CopyOfInstall();
  const auto result = Run({"--update", "--data", dir.string(), "--play"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(test::Lines(result.out).back(),
            "DONE Updated to version 0.1.1. Game data, settings and saves were kept.");
  // The stand-in writes its log in its working folder when it starts.
  for (int i = 0; i < 500 && !fs::exists(dir / "vantrel.log"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The launcher can exit before the game has written anything, hence the wait above. A log in dir
  // shows both that the game started and that its working folder was the install.
  EXPECT_TRUE(fs::exists(dir / "vantrel.log"));
}

}  // namespace
