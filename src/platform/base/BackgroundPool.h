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

// The shared pool of worker threads for work that must stay off the main thread.
class BackgroundPool {
 public:
  static BackgroundPool& shared();

  void async(std::function<void()> job);
  // Runs `work` on a worker, then `completion` on the main queue.
  void run(std::function<void()> work, std::function<void()> completion);
  // Runs whose completion is not yet on the main queue (a waiter who sees none finds every
  // result there).
  std::size_t runningCount() const { return running_; }

 private:
  explicit BackgroundPool(unsigned threads);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> running_ = 0;
};

}  // namespace platform
