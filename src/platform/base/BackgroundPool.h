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
  // The readers of pictures: half the cores the process may use (one to four), at a lowered
  // priority, so that a screen's commands and gestures run as they would without pictures being
  // read.
  static BackgroundPool& pictures();
  // What a reader of pictures runs at: a nice value the scheduler gives little of a busy core.
  static constexpr int kPictureNiceness = 10;

  void async(std::function<void()> job);
  // Runs `work` on a worker, then `completion` on the main queue.
  void run(std::function<void()> work, std::function<void()> completion);
  // Runs whose completion is not yet on the main queue (a waiter who sees none finds every
  // result there).
  std::size_t runningCount() const { return running_; }
  // How many jobs run side by side at most (while nobody waits in waitUntil).
  unsigned workers() const { return workers_; }

  // Waits until `done` holds or `givenUp` does (each looked at every few milliseconds and
  // whenever a job ends); meanwhile the pool runs one more job at a time than it otherwise
  // does, on the waiting thread's behalf (which does nothing else): a thread that waits for the
  // pool's work lends it its core. Returns whether `done` held.
  bool waitUntil(const std::function<bool()>& done, const std::function<bool()>& givenUp);

 private:
  // `workers` jobs side by side, a spare thread for each waiter's turn; each thread at
  // `niceness`.
  BackgroundPool(unsigned workers, unsigned spares, int niceness);
  void work(int niceness);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable jobEnded_;
  std::deque<std::function<void()>> jobs_;
  unsigned workers_;
  unsigned spares_;
  unsigned busy_ = 0;     // jobs running now
  unsigned waiters_ = 0;  // threads in waitUntil
  std::atomic<std::size_t> running_ = 0;
};

}  // namespace platform
