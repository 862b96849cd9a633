#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Timer.h"

namespace platform {

// The run loop of the thread that starts the application. Jobs posted from any thread run in
// the order they were posted; timers and delayed jobs run on the queue's clock, in time order.
class MainQueue {
 public:
  static MainQueue& shared();

  // A later turn of the loop. Safe from any thread.
  void async(std::function<void()> job);
  // Runs `job` once after `seconds`; the handle cancels it. Safe from any thread.
  TimerPtr after(double seconds, std::function<void()> job);
  // Runs `job` every `interval` seconds, the first time at once or after one interval.
  TimerPtr every(double interval, std::function<void()> job, bool fireAtOnce = false);

  double now() const;
  bool isManualClock() const;
  // Tests: drop every job, switch to a manual clock at 0 and make the caller the main thread.
  void resetForTesting();
  // The program: a real clock, the caller as main thread.
  void useRealClock();

  // Manual clock: moves time forward by `seconds`, running every job that falls due on the
  // way in time order, including jobs that those jobs schedule.
  void advance(double seconds);
  // Real seconds that one runUntilIdle() may take at most.
  static constexpr double kIdleLimit = 3;
  // Runs what is queued now and timers already due, until nothing more is ready or
  // `realLimit` seconds of real time have passed; returns whether it ended idle. Given
  // `givenUp`, it also ends once that holds (looked at after each turn of posted jobs and each
  // timer), leaving what is still ready queued: a wait that the program's end cuts short.
  bool runUntilIdle(double realLimit = kIdleLimit, const std::function<bool()>& givenUp = {});
  // Runs posts (from other threads too) until `condition` holds or `realTimeout` seconds of
  // real time have passed; the manual clock does not move. Returns the condition. `givenUp` as
  // for runUntilIdle: once it holds, the run ends.
  bool runUntil(const std::function<bool()>& condition, double realTimeout = 10,
                const std::function<bool()>& givenUp = {});

  // Runs on the main thread each time the queue turns idle after running anything (a job or a
  // timer): what watches the screen looks once a burst of work is over, and never while the
  // program sleeps. Empty: none.
  void setIdleHook(std::function<void()> hook);
  // Work done outside the queue's jobs and timers (an event the screen driver delivered, even
  // from inside a job) counts as work: the hook runs at the next idle turn, nested loops too.
  void noteWork();

  // The program's loop: runs until stop().
  void run();
  void stop();
  // Whether stop() was asked since the loop began: a long wait inside one of its jobs ends
  // early then. Safe from any thread.
  bool stopRequested() const;

  bool isMainThread() const;
  std::size_t pendingTimerCount() const;
  // When the earliest timer still to fire is due, if any (a search steps the manual clock to it).
  std::optional<double> nextDue() const;

  void schedule(const TimerPtr& timer, double firstFireTime);

 private:
  MainQueue();
  struct Entry {
    double due;
    unsigned long long seq;
    unsigned long long generation;
    TimerPtr timer;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const;
  };

  bool drainPosted();
  // Fires the earliest timer due at or before `limit`; false when none is.
  bool fireOneDue(double limit, bool moveManualClock);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> posted_;
  std::vector<Entry> heap_;
  unsigned long long seq_ = 0;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<ManualClock> manual_;
  std::thread::id mainThread_;
  bool stopRequested_ = false;
  // Main thread only.
  std::function<void()> idleHook_;
  bool workedSinceIdle_ = false;
  bool inIdleHook_ = false;
};

bool isMainThread();

}  // namespace platform
