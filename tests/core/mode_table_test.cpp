// The command-line modes as two tables kept whole: the switches (core, one row a mode that has a
// switch, in the order of precedence) and the runners (app, one row a mode, in the order of Mode).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/entry_point.h"
#include "core/command_line.h"

namespace core {
namespace {

TEST(ModeTables, EveryModeHasOneRunnerInTheOrderOfTheModes) {
  const std::span<const ModeRun> runners = ModeRunners();
  ASSERT_EQ(runners.size(), static_cast<size_t>(kModeCount));
  for (int i = 0; i < kModeCount; ++i) {
    EXPECT_EQ(runners[i].mode, static_cast<Mode>(i)) << "row " << i;
    EXPECT_NE(runners[i].run, nullptr) << "row " << i;
    EXPECT_EQ(RunnerOf(static_cast<Mode>(i)), runners[i].run) << "row " << i;
  }
  EXPECT_EQ(RunnerOf(static_cast<Mode>(kModeCount)), nullptr);
}

TEST(ModeTables, EachSwitchAloneAsksForItsModeAndTheFirstRowWins) {
  std::set<Mode> modes;
  std::set<std::wstring> names;
  for (const ModeSwitch& row : kModeSwitches) {
    EXPECT_TRUE(modes.insert(row.mode).second) << "a mode with two switches";
    EXPECT_TRUE(names.insert(std::wstring(row.name)).second) << "a switch for two modes";
    EXPECT_NE(row.mode, Mode::Launcher);
    EXPECT_NE(row.mode, Mode::StartUp);
    const std::vector<std::wstring> argv = {L"launcher.exe", std::wstring(row.name)};
    EXPECT_EQ(SelectMode(ParseCommandLine(argv), argv.size()), row.mode);
  }
  // Every mode but the two without a switch has one.
  EXPECT_EQ(modes.size(), static_cast<size_t>(kModeCount - 2));
  // Given together, the switch of the earlier row wins, whatever their order on the line.
  for (size_t first = 0; first < std::size(kModeSwitches); ++first) {
    for (size_t later = first + 1; later < std::size(kModeSwitches); ++later) {
      const std::vector<std::wstring> argv = {L"launcher.exe",
                                              std::wstring(kModeSwitches[later].name),
                                              std::wstring(kModeSwitches[first].name)};
      EXPECT_EQ(SelectMode(ParseCommandLine(argv), argv.size()), kModeSwitches[first].mode);
    }
  }
}

}  // namespace
}  // namespace core
