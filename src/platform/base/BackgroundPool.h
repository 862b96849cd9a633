#pragma once

#include <condition_variable>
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

 private:
  explicit BackgroundPool(unsigned threads);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
};

}  // namespace platform
