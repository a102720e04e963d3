// The program's command-line modes, run as a parent process would run them.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

// Starts the real launcher program for each check and looks at its exit code and output. The
// fixture gives every test its own scratch folder, which also serves as the program's home, so the
// tests do not depend on an install that the user already has.
class EntryPointTest : public ::testing::Test {
 protected:
  test::TempFolder root_;

  // The program's path goes in front as argument 0, so tests list just the switches. HOME points
  // into the scratch folder, and the XDG folders and DISPLAY are given no value.
  test::ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), test::LauncherPath());
    return test::RunProgram(args, {{"HOME", (root_.path() / "home").string()},
                                   {"XDG_DATA_HOME", std::nullopt},
                                   {"XDG_CONFIG_HOME", std::nullopt},
                                   {"DISPLAY", std::nullopt}});
  }
  // Builds the smallest folder that passes for an install: the two files that mark one, plus the
  // version file. Their content "x" is enough because these tests never start the game.
  std::string MakeInstall(const std::string& name, const std::string& version) {
    test::WriteText(root_.path() / name / "vantrel.exe", "x");
    test::WriteText(root_.path() / name / "game" / "default.img", "x");
    test::WriteText(root_.path() / name / "version.txt", version);
    return (root_.path() / name).string();
  }
};

// Usage errors go to standard output with exit code 2, and standard error stays empty. An empty
// "--data=" counts as a missing one, and "--install" with "--verify" gives the install message,
// since install takes precedence.
TEST_F(EntryPointTest, UsageMessagesExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--prepare"}, "--prepare needs --data=<folder>\n"},
      {{"--prepare", "--data="}, "--prepare needs --data=<folder>\n"},
      {{"--prepare", "--data=/nonexistent/x", "--disc1=a"},
       "--prepare needs --disc1, --disc2 and --tu\n"},
      {{"--install", "--disc1=a", "--disc2=b", "--tu=c"},
       "--install needs --disc1, --disc2, --tu and --dir\n"},
      {{"--install", "--verify", "--dir=/x"}, "--install needs --disc1, --disc2, --tu and --dir\n"},
  };
  for (const auto& c : cases) {
    const auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.args[0];
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(EntryPointTest, PrepareOnAnUpToDateInstallTouchesNothing) {
  const std::string dir = MakeInstall("data", "0.1.1\n");
  // The time is taken before the run, so a rewrite of version.txt with the same text would still
  // be noticed. The test rests on "0.1.1" counting as up to date.
  const auto before = std::filesystem::last_write_time(dir + "/version.txt");
  const auto result = Run({"--prepare", "--data=" + dir});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "progress 1 Already set up\n");
  EXPECT_EQ(std::filesystem::last_write_time(dir + "/version.txt"), before);
  // The iterator does not go into subfolders, so the three entries are vantrel.exe, game and
  // version.txt. A leftover temporary file or log would make it four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);
}

// Covers both ways to have no install: nothing named at all, and a --dir that does not exist. The
// exit code alone tells the parent process.
TEST_F(EntryPointTest, PlayWithoutAnInstallExitsWithTwoSilently) {
  for (const auto& args : {std::vector<std::string>{"--play"},
                           std::vector<std::string>{"--play", "--dir", (root_.path() / "none").string()}}) {
    const auto result = Run(args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
