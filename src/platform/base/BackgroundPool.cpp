#include "platform/base/BackgroundPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/base/MainQueue.h"

namespace platform {

namespace {

// Lowers the calling thread's priority by `niceness` (Linux gives each thread its own nice
// value); a thread that cannot be lowered runs as it is.
void lowerThisThread(int niceness) {
  if (niceness <= 0) return;
  const auto thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, thread);
  if (errno != 0) return;
  ::setpriority(PRIO_PROCESS, thread, std::min(now + niceness, 19));
}

// The cores this process may run on (a machine's share, not all it has).
unsigned usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// How often a waiter looks whether it gave up, when no job ends meanwhile.
constexpr auto kWaiterLook = std::chrono::milliseconds(20);

}  // namespace

BackgroundPool& BackgroundPool::shared() {
  // Lives for the whole process; its threads wait for work until the process ends. As many as
  // the cores the process may run on (at least two, so that one long job holds up no other):
  // more would only take turns with the main thread and the thread that takes the stop signals.
  static auto* pool = new BackgroundPool(std::max(2u, usableCores()), 0, 0);
  return *pool;
}

BackgroundPool& BackgroundPool::pictures() {
  // Lives for the whole process: a read still running at the end is abandoned, never waited for.
  static auto* pool =
      new BackgroundPool(std::clamp(usableCores() / 2, 1u, 4u), 1, kPictureNiceness);
  return *pool;
}

BackgroundPool::BackgroundPool(unsigned workers, unsigned spares, int niceness)
    : workers_(workers), spares_(spares) {
  for (unsigned i = 0; i < workers + spares; ++i) {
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
  lowerThisThread(niceness);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] {
        return !jobs_.empty() && busy_ < workers_ + std::min(waiters_, spares_);
      });
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
    }
    job();
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    // A job ended: another may start in its place, and a waiter looks again.
    wake_.notify_one();
    jobEnded_.notify_all();
  }
}

bool BackgroundPool::waitUntil(const std::function<bool()>& done,
                               const std::function<bool()>& givenUp) {
  {
    std::lock_guard lock(mutex_);
    ++waiters_;
  }
  wake_.notify_all();
  bool finished = false;
  for (;;) {
    // Looked at without the pool's lock: `done` may take locks of its own.
    finished = done();
    if (finished || givenUp()) break;
    std::unique_lock lock(mutex_);
    jobEnded_.wait_for(lock, kWaiterLook);
  }
  {
    std::lock_guard lock(mutex_);
    --waiters_;
  }
  return finished;
}

}  // namespace platform
