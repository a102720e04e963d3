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
  kill(static_cast<pid_t>(child.Id()), SIGKILL);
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
  EXPECT_EQ(FindProcessesByName(L"vnr-zombie"), std::vector<int64_t>{child.Id()});
  ASSERT_TRUE(EndProcess(child));
  // Ended but not yet waited for: still in the process list, no longer running.
  EXPECT_TRUE(Eventually([] { return FindProcessesByName(L"vnr-zombie").empty(); }));
  EXPECT_TRUE(PathExists(L"/proc/" + std::to_wstring(child.Id())));
  int code = 0;
  EXPECT_EQ(WaitProcess(child, -1, code), WaitResult::Exited);
  EXPECT_FALSE(PathExists(L"/proc/" + std::to_wstring(child.Id())));
}

TEST(Process, ADisownedChildIsCollectedWhenItEnds) {
  test::TempFolder root;
  const Process child = StartNamed(root, "vnr-disowned");
  Disown(child);
  ASSERT_TRUE(EndProcess(child));
  EXPECT_TRUE(Eventually([&] { return !PathExists(L"/proc/" + std::to_wstring(child.Id())); }));
}

// "pid (name) S ...": the state letter follows the last ")".
bool IsZombie(int64_t id) {
  const auto stat = test::ReadText("/proc/" + std::to_string(id) + "/stat");
  const size_t close = stat ? stat->rfind(')') : std::string::npos;
  return close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z';
}

// Dropping the handle lets the child go, and the system then collects it: whether the child had
// already ended or ends later, it never stays behind as a zombie.
TEST(Process, ADroppedChildNeverLingers) {
  test::TempFolder root;
  SpawnOptions inRoot;
  inRoot.workDir = root.wide();
  std::string error;
  int64_t endedFirst = -1;
  {
    Process child;
    ASSERT_TRUE(Spawn({L"/bin/sh", L"-c", L"exit 0"}, inRoot, child, error)) << error;
    endedFirst = child.Id();
    // Ended and not collected: a zombie, until the handle goes.
    ASSERT_TRUE(Eventually([&] { return IsZombie(endedFirst); }));
  }
  int64_t endsLater = -1;
  {
    Process child;
    ASSERT_TRUE(Spawn({L"/bin/sh", L"-c", L"while [ ! -e go ]; do sleep 0.01; done"}, inRoot, child,
                      error))
        << error;
    endsLater = child.Id();
  }
  EXPECT_TRUE(PathExists(L"/proc/" + std::to_wstring(endsLater)));  // dropped while it runs
  test::WriteText(root.path() / "go", "");
  for (const int64_t id : {endedFirst, endsLater}) {
    EXPECT_TRUE(Eventually([&] { return !PathExists(L"/proc/" + std::to_wstring(id)); })) << id;
  }
}

TEST(Process, ACollectedChildCannotBeEndedOrAwaitedAgain) {
  Process child;
  std::string error;
  ASSERT_TRUE(Spawn({L"/bin/sh", L"-c", L"exit 4"}, {}, child, error)) << error;
  int code = 0;
  ASSERT_EQ(WaitProcess(child, -1, code), WaitResult::Exited);
  EXPECT_EQ(code, 4);
  // Its number is free for another program now: nothing may be sent to it.
  EXPECT_FALSE(EndProcess(child));
  EXPECT_EQ(WaitProcess(child, 0, code), WaitResult::Failed);
  Process never;
  EXPECT_EQ(never.Id(), -1);
  EXPECT_FALSE(EndProcess(never));
  EXPECT_EQ(WaitProcess(never, 0, code), WaitResult::Failed);
}

TEST(Process, CapturesBothStreamsApartWithTheExitCode) {
  // More than a pipe holds on each stream, so that a reader taking one stream at a time would
  // leave the child blocked on the other.
  const std::wstring script =
      L"head -c 300000 /dev/zero | tr '\\0' o; head -c 200000 /dev/zero | tr '\\0' e >&2; "
      L"printf end; exit 5";
  CapturedRun run;
  std::string error;
  ASSERT_TRUE(RunCaptured({L"/bin/sh", L"-c", script}, {}, run, error)) << error;
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.out, std::string(300000, 'o') + "end");
  EXPECT_EQ(run.err, std::string(200000, 'e'));
}

TEST(Process, ReadOutputTakesWhatIsThereWithoutWaitingForTheEnd) {
  test::TempFolder root;
  SpawnOptions options;
  options.workDir = root.wide();
  options.captureOutput = true;
  Process child;
  std::string error;
  ASSERT_TRUE(Spawn({L"/bin/sh", L"-c", L"echo first; while [ ! -e go ]; do sleep 0.01; done; echo second"},
                    options, child, error))
      << error;
  std::string out, err;
  EXPECT_TRUE(Eventually([&] {
    EXPECT_TRUE(ReadOutput(child, out, err, 0));  // the stream stays open while the child runs
    return out == "first\n";
  }));
  test::WriteText(root.path() / "go", "");
  while (ReadOutput(child, out, err, -1)) {
  }
  EXPECT_EQ(out, "first\nsecond\n");
  EXPECT_EQ(err, "");  // not captured: it went to this program's own stream
  int code = -1;
  EXPECT_EQ(WaitProcess(child, -1, code), WaitResult::Exited);
  EXPECT_EQ(code, 0);
}

TEST(Process, ProgramPathIsThisTestProgram) {
  const std::wstring path = ProgramPath();
  EXPECT_NE(path.find(L"platform_tests"), std::wstring::npos);
}

}  // namespace
}  // namespace platform
