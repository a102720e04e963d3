#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(Process, SpawnsWithAnArgumentVectorInTheWorkFolder) {
  test::TempFolder root;
  Process child;
  std::string error;
  // Arguments reach the child as they are: no shell splits or expands them.
  ASSERT_TRUE(Spawn({L"/bin/sh", L"-c", L"printf '%s' \"$1\" > out.txt; exit 7", L"sh",
                     L"a b; $(rm -rf x) *"},
                    {root.wide(), false, false}, child, error))
      << error;
  int code = -1;
  ASSERT_EQ(WaitProcess(child, 10000, code), WaitResult::Exited);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(test::ReadText(root.path() / "out.txt"), "a b; $(rm -rf x) *");
}

TEST(Process, ReportsAProgramThatCannotStart) {
  Process child;
  std::string error;
  EXPECT_FALSE(Spawn({L"/nonexistent/program"}, {}, child, error));
  EXPECT_FALSE(error.empty());
}

TEST(Process, WaitTimesOutOnARunningChild) {
  Process child;
  std::string error;
  ASSERT_TRUE(Spawn({L"/bin/sleep", L"5"}, {}, child, error));
  int code = -1;
  EXPECT_EQ(WaitProcess(child, 50, code), WaitResult::TimedOut);
  EXPECT_FALSE(FindProcessesByName(L"sleep").empty());
  kill(static_cast<pid_t>(child.id), SIGKILL);
  EXPECT_EQ(WaitProcess(child, -1, code), WaitResult::Exited);
}

TEST(Process, ProgramPathIsThisTestProgram) {
  const std::wstring path = ProgramPath();
  EXPECT_NE(path.find(L"platform_tests"), std::wstring::npos);
}

}  // namespace
}  // namespace platform
