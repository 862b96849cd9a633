#pragma once

#include <chrono>
#include <mutex>

namespace platform {

// Monotonic time in seconds for the main queue's timers. The program runs on the real clock;
// tests use the manual one and move it forward with MainQueue::advance().
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual bool isManual() const = 0;
};

class RealClock : public Clock {
 public:
  RealClock();
  double now() const override;
  bool isManual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

class ManualClock : public Clock {
 public:
  double now() const override;
  bool isManual() const override { return true; }
  void set(double seconds);

 private:
  mutable std::mutex mutex_;
  double now_ = 0;
};

}  // namespace platform
