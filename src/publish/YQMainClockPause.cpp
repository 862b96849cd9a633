/*
 * Blocks the calling thread on a condition variable until a main-queue job wakes it, or until that
 * job is destroyed without having run; whichever happens first decides the result.
 */
#include "publish/YQMainClockPause.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/base/MainQueue.h"

namespace {
struct Wake {
  std::mutex mutex;
  std::condition_variable condition;
  bool woken = false;
  bool fired = false;

  void wake(bool byTimer) {
    {
      std::lock_guard lock(mutex);
      // The first wake decides: once the timer has fired, the guard's destructor still calls with
      // false and must not overwrite `fired`.
      if (woken) return;
      woken = true;
      fired = byTimer;
    }
    condition.notify_all();
  }
};

// Held by the timer's job: wakes the worker also when the main queue drops the job unfired.
struct WakeOnDrop {
  std::shared_ptr<Wake> wake;
  explicit WakeOnDrop(std::shared_ptr<Wake> w) : wake(std::move(w)) {}
  ~WakeOnDrop() { wake->wake(false); }
};
}  // namespace

bool yq_pauseOnMainClock(double seconds, std::atomic<bool>* waiting) {
  auto wake = std::make_shared<Wake>();
  auto guard = std::make_shared<WakeOnDrop>(wake);
  platform::MainQueue::shared().after(seconds, [guard, waiting] {
    if (waiting) *waiting = false;
    guard->wake->wake(true);
  });
  // Leaves the job as the guard's owner; a reference kept here would stop a dropped job from
  // ending the wait.
  guard.reset();
  if (waiting) *waiting = true;
  std::unique_lock lock(wake->mutex);
  wake->condition.wait(lock, [&] { return wake->woken; });
  if (waiting) *waiting = false;
  return wake->fired;
}
