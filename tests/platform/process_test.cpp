#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/files.h"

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

// A copy of sleep under a name of its own, so that no other process on the machine matches.
Process StartNamed(const test::TempFolder& root, const std::string& name) {
  std::filesystem::create_symlink("/bin/sleep", root.path() / name);
  Process child;
  std::string error;
  EXPECT_TRUE(Spawn({root / name, L"30"}, {}, child, error)) << error;
  return child;
}

bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(Process, AnEndedChildIsNotRunningEvenBeforeItIsCollected) {
  test::TempFolder root;
  const Process child = StartNamed(root, "vnr-zombie");
  EXPECT_EQ(FindProcessesByName(L"vnr-zombie"), std::vector<int64_t>{child.id});
  ASSERT_TRUE(EndProcess(child));
  // Ended but not yet waited for: still in the process list, no longer running.
  EXPECT_TRUE(Eventually([] { return FindProcessesByName(L"vnr-zombie").empty(); }));
  EXPECT_TRUE(PathExists(L"/proc/" + std::to_wstring(child.id)));
  int code = 0;
  EXPECT_EQ(WaitProcess(child, -1, code), WaitResult::Exited);
  EXPECT_FALSE(PathExists(L"/proc/" + std::to_wstring(child.id)));
}

TEST(Process, ADisownedChildIsCollectedWhenItEnds) {
  test::TempFolder root;
  const Process child = StartNamed(root, "vnr-disowned");
  Disown(child);
  ASSERT_TRUE(EndProcess(child));
  EXPECT_TRUE(Eventually([&] { return !PathExists(L"/proc/" + std::to_wstring(child.id)); }));
}

TEST(Process, ProgramPathIsThisTestProgram) {
  const std::wstring path = ProgramPath();
  EXPECT_NE(path.find(L"platform_tests"), std::wstring::npos);
}

}  // namespace
}  // namespace platform
