// The job runner: one job at a time, busy while its body runs. Built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/workers.h"
#include "shell/launcher_state.h"

namespace ui {
namespace {

void WaitUntilIdle() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (State.job_busy.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(State.job_busy.load());
}

TEST(StartJob, DropsASecondJobWhileOneRuns) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> firstRuns{0};
  std::atomic<int> secondRuns{0};

  ASSERT_TRUE(StartJob("install", [&, released](core::OperationContext&) {
    released.wait();
    ++firstRuns;
  }));
  EXPECT_TRUE(State.job_busy.load());
  EXPECT_EQ(State.job_name, "install");
  EXPECT_FLOAT_EQ(State.job_progress, 0.0f);

  State.job_progress = 55;
  EXPECT_FALSE(StartJob("verify", [&](core::OperationContext&) { ++secondRuns; }));
  // The dropped request changes nothing.
  EXPECT_EQ(State.job_name, "install");
  EXPECT_FLOAT_EQ(State.job_progress, 55.0f);

  release.set_value();
  WaitUntilIdle();
  EXPECT_EQ(firstRuns.load(), 1);
  EXPECT_EQ(secondRuns.load(), 0);

  // Once the body has returned, the same request starts.
  ASSERT_TRUE(StartJob("verify", [&](core::OperationContext&) { ++secondRuns; }));
  WaitUntilIdle();
  EXPECT_EQ(secondRuns.load(), 1);
  EXPECT_EQ(State.job_name, "verify");
}

// A job starts uncancelled whatever the last one left, and a cancel asked the moment it has
// started reaches its body even when the body has not begun yet.
TEST(StartJob, StartsUncancelledAndKeepsACancelAskedBeforeTheBodyRuns) {
  State.operation.CancelRequested = true;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> seenAtStart{true};
  std::atomic<bool> seenAfterCancel{false};
  ASSERT_TRUE(StartJob("install", [&, released](core::OperationContext& context) {
    released.wait();
    seenAfterCancel = context.CancelRequested.load();
  }));
  seenAtStart = State.operation.CancelRequested.load();
  State.operation.CancelRequested = true;  // what ABORT INSTALL does
  release.set_value();
  WaitUntilIdle();
  State.operation.CancelRequested = false;
  EXPECT_FALSE(seenAtStart.load()) << "the last job's cancel carried over";
  EXPECT_TRUE(seenAfterCancel.load()) << "the cancel never reached the job";
}

TEST(StartJob, JobEventsArriveThroughTheQueue) {
  ASSERT_TRUE(StartJob("verify", [](core::OperationContext& context) {
    for (int i = 0; i < 100; ++i) context.EventSink("{\"ev\":\"progress\",\"pct\":1}");
  }));
  WaitUntilIdle();
  std::lock_guard<std::mutex> lock(State.event_mutex);
  EXPECT_EQ(State.event_queue.size(), 100u);
  State.event_queue.clear();
}

TEST(StartJob, AThrowingBodyStillEndsTheJob) {
  ASSERT_TRUE(StartJob("install", [](core::OperationContext&) { throw std::runtime_error("boom"); }));
  WaitUntilIdle();
  std::lock_guard<std::mutex> lock(State.event_mutex);
  ASSERT_EQ(State.event_queue.size(), 1u);
  EXPECT_NE(State.event_queue.front().find("\"tone\":\"warn\""), std::string::npos);
  State.event_queue.clear();
}

// At exit the launcher joins its workers: a job still running then has ended, busy flag and all,
// before the state it writes into is destroyed.
TEST(StartJob, JoiningTheWorkersWaitsForARunningJob) {
  std::atomic<bool> ended{false};
  ASSERT_TRUE(StartJob("verify", [&ended](core::OperationContext&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ended = true;
  }));
  core::JoinWorkers();
  EXPECT_TRUE(ended.load());
  EXPECT_FALSE(State.job_busy.load());
  EXPECT_EQ(core::RunningWorkers(), 0);
}

}  // namespace
}  // namespace ui
