#include "platform/base/BackgroundPool.h"

#include <sched.h>

#include <algorithm>

#include "platform/base/MainQueue.h"
#include "platform/base/ThreadPriority.h"

namespace platform {

namespace {

// The cores this process may run on (a machine's share, not all it has).
unsigned usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

BackgroundPool& BackgroundPool::shared() {
  // Lives for the whole process; its threads wait for work until the process ends. As many as
  // the cores the process may run on (at least two, so that one long job holds up no other):
  // more would only take turns with the main thread and the thread that takes the stop signals.
  static auto* pool = new BackgroundPool(std::max(2u, usableCores()), 0);
  return *pool;
}

BackgroundPool& BackgroundPool::pictures() {
  // Lives for the whole process: a read still running at the end is abandoned, never waited for.
  static auto* pool = new BackgroundPool(std::clamp(usableCores() / 2, 1u, 4u), kPictureNiceness);
  return *pool;
}

BackgroundPool::BackgroundPool(unsigned workers, int niceness) : workers_(workers) {
  for (unsigned i = 0; i < workers; ++i) {
    std::thread([this, niceness] { work(niceness); }).detach();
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

void BackgroundPool::work(int niceness) {
  ThreadPriority::lowerThisThread(niceness);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    // Raised while its job was waited for, the thread is background work again.
    ThreadPriority::restoreThisThread();
  }
}

}  // namespace platform
