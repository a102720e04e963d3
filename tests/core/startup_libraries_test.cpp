// What a command-line mode maps: the network's and the desktop's libraries only when the mode
// uses them. The dynamic loader itself tells (LD_DEBUG=files): every library it maps over the
// whole run, each with the one that needed it or the program that opened it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Library file name -> the file name of what brought it in.
using LoadReasons = std::map<std::string, std::string>;

LoadReasons ParseLoaderAccount(const std::string& account) {
  static const std::regex kLoaded(R"(file=(\S+) \[\d+\];  (?:needed|dynamically loaded) by (\S+) \[)");
  LoadReasons reasons;
  for (std::sregex_iterator it(account.begin(), account.end(), kLoaded), end; it != end; ++it)
    reasons.emplace(fs::path((*it)[1].str()).filename(), fs::path((*it)[2].str()).filename());
  return reasons;
}

// The libraries among `stems` that the mode itself mapped, whatever the reason.
std::set<std::string> MappedByTheMode(const std::string& account,
                                      const std::vector<std::string>& stems) {
  std::set<std::string> mapped;
  for (const auto& [library, bringer] : ParseLoaderAccount(account)) {
    for (const std::string& stem : stems)
      if (library.rfind(stem, 0) == 0) mapped.insert(stem);
  }
  return mapped;
}

const std::vector<std::string> kOnDemand = {"libcurl.so", "libssl.so", "libdbus-1.so",
                                            "libfontconfig.so", "libX11.so"};

class StartupLibraries : public ::testing::Test {
 protected:
  test::TempFolder root_;

  test::ProgramResult RunWithLoaderAccount(std::vector<std::string> args) {
    args.insert(args.begin(), test::LauncherPath());
    return test::RunProgram(args, {{"LD_DEBUG", "files"},
                                   {"HOME", (root_.path() / "home").string()},
                                   {"XDG_DATA_HOME", std::nullopt},
                                   {"XDG_CONFIG_HOME", std::nullopt},
                                   {"DISPLAY", std::nullopt},
                                   {"VNR_UPDATE_API", "https://127.0.0.1:9/no-release-server"}});
  }
  std::string MakeInstall() {
    const fs::path dir = root_.path() / "data";
    test::WriteText(dir / "vantrel.exe", "x");
    test::WriteText(dir / "game" / "default.img", "x");
    test::WriteText(dir / "version.txt", "0.1.1\n");
    return dir.string();
  }
};

TEST_F(StartupLibraries, AModeMapsTheNetworkAndTheDesktopOnlyWhenItUsesThem) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    std::set<std::string> mapped;
  } cases[] = {
      {{"--prepare", "--data=" + MakeInstall()}, "progress 1 Already set up", {}},
      {{"--verify", "--dir=" + (root_.path() / "missing").string()}, "== Verifying the install",
       {}},
      // The release check is the one that speaks to the network (and finds nothing listening).
      {{"--check-update"}, "check failed: no connection to the forge",
       {"libcurl.so", "libssl.so"}},
  };
  for (const auto& c : cases) {
    const auto result = RunWithLoaderAccount(c.args);
    const auto lines = test::Lines(result.out);
    ASSERT_FALSE(lines.empty()) << c.args[0];
    EXPECT_EQ(lines.front(), c.firstLine);
    // The account is there at all: otherwise an empty set would prove nothing.
    EXPECT_NE(result.err.find("file=libc.so.6"), std::string::npos) << c.args[0];
    EXPECT_EQ(MappedByTheMode(result.err, kOnDemand), c.mapped) << c.args[0];
  }
}

}  // namespace
