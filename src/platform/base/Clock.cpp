/*
 * Gives the seconds since the real clock was constructed or, for the manual clock, the value last
 * set, starting from 0.
 */
#include "platform/base/Clock.h"

namespace platform {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::set(double seconds) {
  std::lock_guard lock(mutex_);
  now_ = seconds;
}

}  // namespace platform
