#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class MainQueue;

// A job on the main queue's clock: once after a delay, or repeating every `interval` seconds.
// The main queue keeps a scheduled timer alive until it is invalidated or, when it does not
// repeat, until it has fired; owners usually keep a handle only to invalidate it.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Action = std::function<void()>;

  // Schedules on the shared main queue. A repeating timer first fires after one interval.
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);

  // Runs the action now; a timer that does not repeat is invalidated by it.
  void fire();
  void invalidate();
  bool isValid() const { return valid_; }
  bool repeats() const { return repeats_; }
  double interval() const { return interval_; }
  // A quiet timer only looks (a poll of the network's state): its firing is not work for the
  // queue's idle hook; what it finds worth showing it posts as a job of its own.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  // Main-queue time at which it fires next (meaningless once invalid).
  double fireTime() const { return fireTime_; }

  Timer(double interval, bool repeats, Action action);

 private:
  friend class MainQueue;
  double interval_;
  bool repeats_;
  Action action_;
  std::atomic<bool> valid_{true};
  std::atomic<bool> quiet_{false};
  double fireTime_ = 0;
  unsigned long long generation_ = 0;  // bumped on every reschedule; stale heap entries skip
};

using TimerPtr = std::shared_ptr<Timer>;

}  // namespace platform
