// "--install" and "--prepare" through the built program, as a parent process runs them: the lines
// they print, their exit codes, and what they leave on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "ops/game_fixture.h"
#include "ops/hand_install.h"
#include "support/launcher_in_progress.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;

class InstallCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new test::TempFolder();
    data_ = new test::GameData(test::MakeGameData(shared_->path() / "data"));
  }
  static void TearDownTestSuite() {
    delete data_;
    delete shared_;
  }

  test::TempFolder root_;

  test::ProgramResult Run(std::vector<std::string> args,
                          std::map<std::string, std::optional<std::string>> env = {}) {
    return test::RunLauncherAsNewUser(root_.path(), std::move(args), std::move(env));
  }

  std::vector<std::string> InstallOptions() const {
    return {"--disc1", data_->disc1.string(), "--disc2=" + data_->disc2.string(), "--tu",
            data_->titleUpdate.string()};
  }

  static test::TempFolder* shared_;
  static test::GameData* data_;
};

test::TempFolder* InstallCommandTest::shared_ = nullptr;
test::GameData* InstallCommandTest::data_ = nullptr;

TEST_F(InstallCommandTest, InstallThenVerifyThenPrepareFindsItSetUp) {
  const fs::path dir = root_.path() / "Games/Vantrel Recomp";
  auto args = InstallOptions();
  args.insert(args.begin(), "--install");
  args.insert(args.end(), {"--dir", dir.string(), "--no-shortcuts"});
  const auto install = Run(args);
  EXPECT_EQ(install.exitCode, 0) << install.out;
  const auto lines = test::Lines(install.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "== Reading the discs");
  EXPECT_EQ(lines[1], "Reading disc 1: " + data_->disc1.string());
  EXPECT_EQ(lines.back(), "DONE Installed to " + dir.string() + ".");
  EXPECT_TRUE(fs::is_regular_file(dir / "launcher.exe"));
  EXPECT_FALSE(fs::exists(root_.path() / "home/.local/share/applications"));  // --no-shortcuts

  const auto verify = Run({"--verify", "--dir", dir.string()});
  EXPECT_EQ(verify.exitCode, 0);
  EXPECT_THAT(test::Lines(verify.out),
              ElementsAre("== Verifying the install",
                          ::testing::MatchesRegex("default\\.img matches the recompiled code "
                                                  "\\(sha256 [0-9a-f]{16}\\.\\.\\.\\)"),
                          "HD Texture Pack present.",
                          ::testing::MatchesRegex("All [0-9]+ files of the install are whole\\."),
                          "== Install verified",
                          "DONE The install is complete."));

  const auto prepare = Run({"--prepare", "--dir", dir.string()});
  EXPECT_EQ(prepare.exitCode, 0);
  EXPECT_EQ(prepare.out, "progress 1 Already set up\n");
}

TEST_F(InstallCommandTest, AFailedInstallExitsWithOneAndLeavesNothing) {
  const fs::path dir = root_.path() / "install";
  auto args = InstallOptions();
  args.insert(args.begin(), "--install");
  args.insert(args.end(), {"--dir=" + dir.string()});
  const auto result = Run(args, {{"VNR_FREE_SPACE_LIMIT", "1"}});
  EXPECT_EQ(result.exitCode, 1);
  const std::string message =
      "Not enough free space: the game needs 0 GB in " + dir.string() + ", there are 0 GB.";
  EXPECT_THAT(test::Lines(result.out),
              ElementsAre("== Reading the discs", "Reading disc 1: " + data_->disc1.string(),
                          "Reading disc 2: " + data_->disc2.string(), "== Install failed",
                          message, "DONE " + message));
  EXPECT_FALSE(fs::exists(dir));
}

// The key store holds one value a line: a folder whose name has a line break could not be
// remembered, and is refused before anything is written, not installed and then lost.
TEST_F(InstallCommandTest, AFolderTheKeyStoreCannotHoldIsRefusedAtOnce) {
  const fs::path dir = root_.path() / "two\nlines";
  auto args = InstallOptions();
  args.insert(args.begin(), "--install");
  args.insert(args.end(), {"--dir", dir.string()});
  const auto result = Run(args);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(test::Lines(result.out),
              Contains(::testing::HasSubstr(
                  "the launcher could not remember a folder of this name; choose another.")));
  EXPECT_FALSE(fs::exists(dir));
}

// A Linux name is bytes: a disc folder and an install folder whose names are not UTF-8 work like
// any other. The copies keep their names byte for byte, and the install folder is the one found
// afterwards (through the key store), while the lines for people show U+FFFD in their place.
TEST_F(InstallCommandTest, NamesThatAreNotUtf8SurviveTheInstallByteForByte) {
  test::GameDataOptions options;
  options.folders = true;
  options.namesNotUtf8 = true;
  const test::GameData data = test::MakeGameData(root_.path() / "d\xEDscs", options);
  const fs::path dir = root_.path() / "Games \xC0\xFF";
  const auto install = Run({"--install", "--disc1", data.disc1.string(), "--disc2",
                            data.disc2.string(), "--tu", data.titleUpdate.string(), "--dir",
                            dir.string(), "--no-shortcuts"});
  ASSERT_EQ(install.exitCode, 0) << install.out;
  const std::string shownDir = (root_.path() / "Games \xEF\xBF\xBD\xEF\xBF\xBD").string();
  EXPECT_EQ(test::Lines(install.out).back(), "DONE Installed to " + shownDir + ".");

  // Exactly the discs' game files, under their own names (none under a look-alike).
  std::set<std::string> expected, copied;
  for (const auto* files : {&data.files1, &data.files2})
    for (const auto& file : *files)
      if (file.path.rfind("data/", 0) == 0) {
        expected.insert(file.path);
        EXPECT_EQ(test::ReadText(dir / "game" / file.path), file.content) << file.path;
      }
  for (const auto& item : fs::recursive_directory_iterator(dir / "game/data"))
    if (item.is_regular_file()) copied.insert(item.path().lexically_relative(dir / "game").string());
  EXPECT_EQ(copied, expected);

  // Without --dir both find the install through the key store: the folder itself, not a
  // look-alike with replacement characters (which does not exist).
  const auto verify = Run({"--verify"});
  EXPECT_EQ(verify.exitCode, 0) << verify.out;
  EXPECT_EQ(test::Lines(verify.out).back(), "DONE The install is complete.");
  const auto prepare = Run({"--prepare", "--dir", dir.string()});
  EXPECT_EQ(prepare.out, "progress 1 Already set up\n");
}

TEST_F(InstallCommandTest, PrepareInstallsADataFolderWithRisingProgress) {
  const fs::path dir = root_.path() / "data folder";
  auto args = InstallOptions();
  args.insert(args.begin(), {"--prepare", "--data=" + dir.string()});
  const auto result = Run(args);
  EXPECT_EQ(result.exitCode, 0);
  const auto lines = test::Lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "Installed to " + dir.string() + ".");
  double last = 0;
  bool reachedEnd = false;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].rfind("progress ", 0), 0u) << lines[i];
    const double fraction = std::stod(lines[i].substr(9, 5));
    EXPECT_GE(fraction, last) << lines[i];
    if (fraction > 0.95 && last <= 0.95) {  // the jump from the copy's end to the finish
      EXPECT_EQ(fraction, 1.0) << lines[i];
      EXPECT_EQ(last, 0.95);
      reachedEnd = true;
    }
    last = fraction;
  }
  EXPECT_TRUE(reachedEnd);
  EXPECT_FALSE(fs::exists(dir / "launcher.exe"));
  EXPECT_EQ(test::ReadText(dir / "version.txt"), "0.1.1\n");
}

TEST_F(InstallCommandTest, RelativePathsAreTakenFromTheWorkingFolderAndRecordedWhole) {
  // Everything given relative to the folder the command runs in, as a user typing in a shell would.
  const fs::path work = root_.path() / "work";
  fs::create_directories(work);
  fs::copy(data_->disc1, work / "disc1.iso");
  fs::copy(data_->disc2, work / "disc2.iso");
  fs::copy(data_->titleUpdate, work / "tu00000005_00000000");
  const fs::path dir = work / "rel/Vantrel";
  const auto install =
      test::RunLauncherAsNewUser(root_.path(),
                                 {"--install", "--disc1", "disc1.iso", "--disc2=./disc2.iso", "--tu",
                                  "tu00000005_00000000", "--dir", "rel/Vantrel", "--no-shortcuts"},
                                 {}, work.string());
  EXPECT_EQ(install.exitCode, 0) << install.out;
  const auto lines = test::Lines(install.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Reading disc 1: " + (work / "disc1.iso").string());
  EXPECT_EQ(lines.back(), "DONE Installed to " + dir.string() + ".");
  EXPECT_THAT(test::ReadText(root_.path() / "home/.config/VantrelRecomp/registry.ini").value_or(""),
              ::testing::HasSubstr("InstallLocation=\"" + dir.string() + "\"\n"));
  // From anywhere else the recorded install is found and complete.
  const auto verify = Run({"--verify"});
  EXPECT_EQ(verify.exitCode, 0) << verify.out;
  EXPECT_EQ(test::Lines(verify.out).back(), "DONE The install is complete.");
}

TEST_F(InstallCommandTest, ANameCannotForgeAnOutputLine) {
  // A title update whose file name carries a line of its own: a parent reading the output would
  // take it for the install's closing line.
  const fs::path forged = root_.path() / "x\nInstalled to fake.";
  fs::copy(data_->titleUpdate, forged);
  const fs::path dir = root_.path() / "data folder";
  const auto result = Run({"--prepare", "--data=" + dir.string(), "--disc1", data_->disc1.string(),
                           "--disc2", data_->disc2.string(), "--tu", forged.string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  const auto lines = test::Lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind("progress ", 0), 0u) << lines[i];
  EXPECT_EQ(lines.back(), "Installed to " + dir.string() + ".");
  EXPECT_THAT(lines, ::testing::Contains(::testing::EndsWith(
                         " Reading the title update: " + root_.path().string() +
                         "/x\\nInstalled to fake.")));
}

TEST_F(InstallCommandTest, AnInterruptIsACancelThatUndoesTheInstall) {
  // Enough files that the copy alone prints far more progress lines than the pipe's page holds:
  // wherever the run is when the interrupt arrives, it has not got past the copy.
  test::GameDataOptions options;
  options.filesPerDisc = 150;
  const auto data = test::MakeGameData(root_.path() / "many files", options);
  const fs::path temp = root_.path() / ("vantrelrecomp-" + std::to_string(getuid()));
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    const fs::path dir = root_.path() / ("data " + std::to_string(signal));
    test::WriteText(dir / "notes.txt", "mine");
    const auto before = test::TreeWithDigests(dir);
    test::LauncherInProgress run(
        root_.path(), {"--prepare", "--data=" + dir.string(), "--disc1", data.disc1.string(),
                       "--disc2", data.disc2.string(), "--tu", data.titleUpdate.string()});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ReadUntil([](const std::string& line) {
      return line.find(" Building the game image") != std::string::npos;
    }));
    run.Signal(signal);
    std::vector<std::string> rest;
    EXPECT_EQ(run.Finish(rest), 1);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), "Installation cancelled.");
    EXPECT_EQ(test::TreeWithDigests(dir), before);
    // Neither the unpacked patch nor the image tool is left in the temporary folder.
    for (const auto& [name, size] : test::TreeOf(temp)) EXPECT_LT(size, 0) << name;
  }
}

}  // namespace
