// What a hard stop leaves, and what a second run meets beside a first, through the built program
// as players and scripts run it: a reinstall killed at each step it can be stopped at, then the
// next install, prepare or verify; two runs in one folder; two runs in two folders at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ops/game_fixture.h"
#include "ops/hand_install.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr auto kParkWait = std::chrono::seconds(120);

// A launcher run that stops at a named step and waits there, to be killed or let go on.
class ParkedRun {
 public:
  ParkedRun(const fs::path& root, const std::vector<std::string>& args, const std::string& step)
      : parkFile_(root / ("parked-" + std::to_string(++count_))) {
    // As RunLauncherAsNewUser starts it: a new user's home and a temporary folder of the test's.
    test::ScopedEnv env{{"HOME", (root / "home").string()},
                        {"XDG_DATA_HOME", std::nullopt},
                        {"XDG_CONFIG_HOME", std::nullopt},
                        {"DISPLAY", std::nullopt},
                        {"TMPDIR", root.string()},
                        {"VNR_TEST_PARK_AT", step},
                        {"VNR_TEST_PARK_FILE", parkFile_.string()}};
    std::vector<std::wstring> argv{platform::Utf8ToWide(test::LauncherPath())};
    for (const std::string& arg : args) argv.push_back(platform::Utf8ToWide(arg));
    platform::SpawnOptions options;
    options.quiet = true;
    std::string error;
    started_ = platform::Spawn(argv, options, process_, error);
  }
  ~ParkedRun() {
    if (!ended_) Kill();
  }
  ParkedRun(const ParkedRun&) = delete;
  ParkedRun& operator=(const ParkedRun&) = delete;

  // Waits until the run has parked; false when it ended before it reached the step.
  bool Parked() {
    const auto until = std::chrono::steady_clock::now() + kParkWait;
    while (started_ && std::chrono::steady_clock::now() < until) {
      if (fs::exists(parkFile_)) return true;
      int code = 0;
      if (platform::WaitProcess(process_, 0, code) == platform::WaitResult::Exited) {
        ended_ = true;
        exitCode_ = code;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // A hard stop: the run is ended at once, as a crash or a power cut would end it.
  void Kill() {
    platform::EndProcess(process_);
    Wait();
  }
  // Lets the parked run go on to its end; its exit code.
  int Resume() {
    fs::remove(parkFile_);
    return Wait();
  }

 private:
  int Wait() {
    if (!ended_) platform::WaitProcess(process_, -1, exitCode_);
    ended_ = true;
    return exitCode_;
  }

  static inline int count_ = 0;
  fs::path parkFile_;
  platform::Process process_;
  bool started_ = false;
  bool ended_ = false;
  int exitCode_ = -1;
};

class HardStopTest : public ::testing::Test {
 protected:
  // An earlier install, and newer discs with files the earlier did not have: a mixture of the two
  // shows in the tree, and in the list of files each install keeps.
  static void SetUpTestSuite() {
    shared_ = new test::TempFolder();
    test::GameDataOptions earlier;
    earlier.filesPerDisc = 30;
    earlierData_ = new test::GameData(test::MakeGameData(shared_->path() / "earlier", earlier));
    test::GameDataOptions newer;
    newer.filesPerDisc = 60;
    newerData_ = new test::GameData(test::MakeGameData(shared_->path() / "newer", newer));
    const fs::path template_ = shared_->path() / "template";
    ASSERT_EQ(Run(shared_->path(), InstallArgs(*earlierData_, template_)).exitCode, 0);
    earlierTree_ = new std::map<std::string, std::string>(test::TreeWithDigests(template_));
    const fs::path newerDir = shared_->path() / "newer-install";
    fs::copy(template_, newerDir, fs::copy_options::recursive);
    ASSERT_EQ(Run(shared_->path(), InstallArgs(*newerData_, newerDir)).exitCode, 0);
    newerTree_ = new std::map<std::string, std::string>(test::TreeWithDigests(newerDir));
    ASSERT_NE(*earlierTree_, *newerTree_);
  }
  static void TearDownTestSuite() {
    delete earlierTree_;
    delete newerTree_;
    delete earlierData_;
    delete newerData_;
    delete shared_;
  }

  static std::vector<std::string> InstallArgs(const test::GameData& data, const fs::path& dir) {
    return {"--install",         "--disc1", data.disc1.string(),       "--disc2",
            data.disc2.string(), "--tu",    data.titleUpdate.string(), "--data",
            dir.string()};
  }
  static test::ProgramResult Run(const fs::path& root, const std::vector<std::string>& args) {
    return test::RunLauncherAsNewUser(root, args);
  }
  void PlaceEarlierInstall() {
    fs::copy(shared_->path() / "template", dir_, fs::copy_options::recursive);
  }
  // Nothing of a run's own outlives it: no journal in the folder, no run folder in the
  // temporary folder.
  void ExpectNoPrivateFileLeft() {
    EXPECT_FALSE(fs::exists(dir_ / ".vnr-journal"));
    for (const auto& entry : fs::directory_iterator(root_.path()))
      EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("vnr-run-")));
    const fs::path temp = root_.path() / ("vantrelrecomp-" + std::to_string(getuid()));
    if (fs::exists(temp)) {
      EXPECT_TRUE(fs::is_empty(temp));
    }
  }

  test::TempFolder root_;
  fs::path dir_ = root_.path() / "Vantrel Recomp";

  static test::TempFolder* shared_;
  static test::GameData* earlierData_;
  static test::GameData* newerData_;
  static std::map<std::string, std::string>* earlierTree_;
  static std::map<std::string, std::string>* newerTree_;
};

test::TempFolder* HardStopTest::shared_ = nullptr;
test::GameData* HardStopTest::earlierData_ = nullptr;
test::GameData* HardStopTest::newerData_ = nullptr;
std::map<std::string, std::string>* HardStopTest::earlierTree_ = nullptr;
std::map<std::string, std::string>* HardStopTest::newerTree_ = nullptr;

struct KillPoint {
  const char* step;
  bool committed;    // the killed run had kept its work: the next run finishes it
  bool undoneAloud;  // the next run says that it rolled a run back
};

TEST_F(HardStopTest, AReinstallKilledAtAnyStepLeavesTheEarlierInstallOrTheNewOneWhole) {
  const KillPoint points[] = {
      {"locked", false, false},
      {"journal-started", false, false},
      {"image-built", false, true},
      {"moved-aside#1", false, true},
      {"copied#10", false, true},
      {"moved-aside#40", false, true},
      {"hd-package-unpacked#1", false, true},
      {"program-written", false, true},
      {"committed", true, false},
      {"original-dropped#20", true, false},
  };
  struct NextRun {
    const char* mode;
    std::vector<std::string> args;
  };
  const std::vector<NextRun> nextRuns = {
      {"--install", InstallArgs(*newerData_, dir_)},
      {"--prepare", {"--prepare", "--data", dir_.string()}},
      {"--verify", {"--verify", "--dir", dir_.string()}},
  };
  for (const KillPoint& point : points) {
    for (const NextRun& next : nextRuns) {
      SCOPED_TRACE(std::string(point.step) + ", then " + next.mode);
      fs::remove_all(dir_);
      PlaceEarlierInstall();
      {
        ParkedRun run(root_.path(), InstallArgs(*newerData_, dir_), point.step);
        ASSERT_TRUE(run.Parked());
        run.Kill();
      }
      const auto result = Run(root_.path(), next.args);
      EXPECT_EQ(result.exitCode, 0) << result.out;
      const bool reinstalled = next.mode == std::string("--install");
      EXPECT_EQ(test::TreeWithDigests(dir_),
                reinstalled || point.committed ? *newerTree_ : *earlierTree_);
      const std::string undone = "An interrupted install was rolled back.";
      EXPECT_EQ(result.out.find(undone) != std::string::npos, point.undoneAloud) << result.out;
      ExpectNoPrivateFileLeft();
    }
  }
}

TEST_F(HardStopTest, AnUpdateKilledAtAnyStepLeavesTheEarlierProgramOrTheNewOne) {
  // The program and the version record of an earlier release, over this build's game data.
  PlaceEarlierInstall();
  test::WriteText(dir_ / "vantrel.exe", "the earlier game");
  test::WriteText(dir_ / "version.txt", "0.0.9\n");
  const fs::path earlier = root_.path() / "earlier";
  fs::copy(dir_, earlier, fs::copy_options::recursive);
  const auto earlierTree = test::TreeWithDigests(earlier);
  ASSERT_EQ(Run(root_.path(), {"--update", "--data", earlier.string()}).exitCode, 0);
  const auto updatedTree = test::TreeWithDigests(earlier);
  const KillPoint points[] = {
      {"locked", false, false},       {"moved-aside#1", false, true},
      {"game-replaced", false, true}, {"moved-aside#2", false, true},
      {"committed", true, false},     {"original-dropped#1", true, false},
  };
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.step);
    fs::remove_all(dir_);
    fs::copy(shared_->path() / "template", dir_, fs::copy_options::recursive);
    test::WriteText(dir_ / "vantrel.exe", "the earlier game");
    test::WriteText(dir_ / "version.txt", "0.0.9\n");
    {
      ParkedRun run(root_.path(), {"--update", "--data", dir_.string()}, point.step);
      ASSERT_TRUE(run.Parked());
      run.Kill();
    }
    const auto verify = Run(root_.path(), {"--verify", "--dir", dir_.string()});
    EXPECT_EQ(test::TreeWithDigests(dir_), point.committed ? updatedTree : earlierTree);
    EXPECT_EQ(verify.out.find("An interrupted update was rolled back.") != std::string::npos,
              point.undoneAloud)
        << verify.out;
    ExpectNoPrivateFileLeft();
  }
}

TEST_F(HardStopTest, ARepairKilledHalfWayLeavesTheInstallAsItWas) {
  PlaceEarlierInstall();
  fs::remove(dir_ / "game/data/one/level3.pak");
  const auto damaged = test::TreeWithDigests(dir_);
  const auto& discs = *earlierData_;
  for (const char* step : {"moved-aside#1", "copied#1"}) {
    SCOPED_TRACE(step);
    {
      ParkedRun run(root_.path(),
                    {"--repair", "--disc1", discs.disc1.string(), "--disc2", discs.disc2.string(),
                     "--tu", discs.titleUpdate.string(), "--data", dir_.string()},
                    step);
      ASSERT_TRUE(run.Parked());
      run.Kill();
    }
    const auto verify = Run(root_.path(), {"--verify", "--dir", dir_.string()});
    EXPECT_THAT(test::Lines(verify.out), Contains("An interrupted repair was rolled back."));
    EXPECT_THAT(test::Lines(verify.out), Contains("Damaged: game/data/one/level3.pak (missing)"));
    EXPECT_EQ(test::TreeWithDigests(dir_), damaged);
    ExpectNoPrivateFileLeft();
  }
}

TEST_F(HardStopTest, AFreshInstallKilledHalfWayLeavesNoFolder) {
  {
    ParkedRun run(root_.path(), InstallArgs(*newerData_, dir_), "copied#10");
    ASSERT_TRUE(run.Parked());
    run.Kill();
  }
  const auto verify = Run(root_.path(), {"--verify", "--dir", dir_.string()});
  EXPECT_EQ(verify.exitCode, 1);
  EXPECT_THAT(test::Lines(verify.out), Contains("An interrupted install was rolled back."));
  EXPECT_FALSE(fs::exists(dir_));
  ExpectNoPrivateFileLeft();
}

TEST_F(HardStopTest, ASecondWriterIsRefusedAndTheFirstEndsWhole) {
  PlaceEarlierInstall();
  ParkedRun first(root_.path(), InstallArgs(*newerData_, dir_), "copied#10");
  ASSERT_TRUE(first.Parked());
  const std::string refusal = "Another install or update is running in " + dir_.string() +
                              ": wait for it to end, then try again.";
  for (const auto& args : {InstallArgs(*earlierData_, dir_),
                           std::vector<std::string>{"--prepare", "--data", dir_.string()}}) {
    SCOPED_TRACE(args.front());
    const auto second = Run(root_.path(), args);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_THAT(second.out, HasSubstr(refusal));
  }
  // A reader may look beside the writer, and says what it looks at.
  const auto verify = Run(root_.path(), {"--verify", "--dir", dir_.string()});
  EXPECT_THAT(test::Lines(verify.out),
              Contains("An install or update is running in " + dir_.string() +
                       ": what this finds may change when it ends."));
  EXPECT_EQ(first.Resume(), 0);
  EXPECT_EQ(test::TreeWithDigests(dir_), *newerTree_);
  ExpectNoPrivateFileLeft();
}

TEST_F(HardStopTest, TwoInstallsIntoTwoFoldersAtOnceKeepToTheirOwnTemporaryFiles) {
  // The first holds its unpacked title update and has written its image tool meanwhile; the
  // second makes, uses and removes its own, and sweeps nothing of the first's.
  const fs::path other = root_.path() / "Other Install";
  ParkedRun first(root_.path(), InstallArgs(*newerData_, dir_), "image-built");
  ASSERT_TRUE(first.Parked());
  const auto second = Run(root_.path(), InstallArgs(*earlierData_, other));
  EXPECT_EQ(second.exitCode, 0) << second.out;
  EXPECT_EQ(first.Resume(), 0);
  for (const fs::path& dir : {dir_, other}) {
    const auto verify = Run(root_.path(), {"--verify", "--dir", dir.string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
  }
  ExpectNoPrivateFileLeft();
}

}  // namespace
