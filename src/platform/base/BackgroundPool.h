#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// A pool of worker threads for work that must stay off the main thread.
class BackgroundPool {
 public:
  // The shared pool: a thread for each core the process may run on (its affinity, at least
  // two), at the program's own priority.
  static BackgroundPool& shared();
  // The readers of pictures in the background: half the cores the process may use (one to four),
  // at a lowered priority, so that a screen's commands and gestures run as they would without
  // pictures being read. A reader raised meanwhile (its work waited for) goes back down after
  // each job.
  static BackgroundPool& pictures();
  // What a reader of pictures runs at: a nice value the scheduler gives little of a busy core.
  static constexpr int kPictureNiceness = 10;

  void async(std::function<void()> job);
  // Runs `work` on a worker, then `completion` on the main queue.
  void run(std::function<void()> work, std::function<void()> completion);
  // Runs whose completion is not yet on the main queue (a waiter who sees none finds every
  // result there).
  std::size_t runningCount() const { return running_; }
  // How many jobs run side by side at most.
  unsigned workers() const { return workers_; }

 private:
  // `workers` threads, each lowered by `niceness`.
  BackgroundPool(unsigned workers, int niceness);
  void work(int niceness);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  unsigned workers_;
  std::atomic<std::size_t> running_ = 0;
};

}  // namespace platform
