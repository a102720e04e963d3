#include "core/workers.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace core {
namespace {

struct Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
};

// A program that ends without JoinWorkers (a test, an early return) still waits for its workers
// here rather than being ended by a thread that is still joinable.
struct WorkerList : std::list<Worker> {
  WorkerList() = default;
  WorkerList(const WorkerList&) = delete;
  WorkerList& operator=(const WorkerList&) = delete;
  ~WorkerList() {
    for (Worker& worker : *this)
      if (worker.thread.joinable()) worker.thread.join();
  }
};

// Process-wide on purpose: a worker outlives the call that started it, and whoever ends the
// program must find every one, whichever part of it started them.
std::mutex g_mutex;
WorkerList g_workers;  // under g_mutex

// Joins the workers whose body has returned, so that the list does not grow with every job.
void ReapEnded() {
  for (auto it = g_workers.begin(); it != g_workers.end();) {
    if (!it->ended->load()) {
      ++it;
      continue;
    }
    it->thread.join();
    it = g_workers.erase(it);
  }
}

}  // namespace

bool StartWorker(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ReapEnded();
  Worker worker;
  try {
    worker.thread = std::thread([body = std::move(body), ended = worker.ended] {
      try {
        body();
      } catch (...) {
        // The body reports its own failures; this only keeps the program alive.
      }
      ended->store(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  g_workers.push_back(std::move(worker));
  return true;
}

void JoinWorkers() {
  for (;;) {
    std::list<Worker> batch;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      batch.splice(batch.end(), g_workers);
    }
    if (batch.empty()) return;
    // Joined outside the lock: a worker may start another one before it ends.
    for (Worker& worker : batch) worker.thread.join();
  }
}

int RunningWorkers() {
  std::lock_guard<std::mutex> lock(g_mutex);
  int running = 0;
  for (const Worker& worker : g_workers) running += worker.ended->load() ? 0 : 1;
  return running;
}

}  // namespace core
