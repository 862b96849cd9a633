#include "platform/base/BackgroundPool.h"

#include <algorithm>

#include "platform/base/MainQueue.h"

namespace platform {

BackgroundPool& BackgroundPool::shared() {
  // Lives for the whole process; its threads wait for work until the process ends.
  static auto* pool = new BackgroundPool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

BackgroundPool::BackgroundPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { work(); });
    threads_.back().detach();
  }
}

void BackgroundPool::async(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BackgroundPool::run(std::function<void()> work, std::function<void()> completion) {
  ++running_;
  async([this, work = std::move(work), completion = std::move(completion)]() mutable {
    work();
    MainQueue::shared().async(std::move(completion));
    --running_;
  });
}

void BackgroundPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace platform
