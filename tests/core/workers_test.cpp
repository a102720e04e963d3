// Background workers are all joined before the program's state goes away.
#include "core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace core {
namespace {

TEST(Workers, JoinWaitsForEveryWorkerAndThoseTheyStart) {
  std::atomic<int> finished{0};
  const auto slow = [&finished] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ++finished;
  };
  ASSERT_TRUE(StartWorker(slow));
  ASSERT_TRUE(StartWorker([&finished, slow] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StartWorker(slow);  // started while the join may already be waiting
    ++finished;
  }));
  EXPECT_GE(RunningWorkers(), 1);
  JoinWorkers();
  EXPECT_EQ(finished.load(), 3);
  EXPECT_EQ(RunningWorkers(), 0);
}

TEST(Workers, AnEscapingExceptionEndsOnlyItsWorker) {
  std::atomic<bool> after{false};
  ASSERT_TRUE(StartWorker([] { throw std::runtime_error("boom"); }));
  JoinWorkers();
  ASSERT_TRUE(StartWorker([&after] { after = true; }));
  JoinWorkers();
  EXPECT_TRUE(after.load());
}

}  // namespace
}  // namespace core
