/*
 * Runs a timer's action while the timer is valid, and leaves the scheduling to the main queue.
 */
#include "platform/base/Timer.h"

#include <utility>

#include "platform/base/MainQueue.h"

namespace platform {

Timer::Timer(double interval, bool repeats, Action action)
    : interval_(interval), repeats_(repeats), action_(std::move(action)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action) {
  if (repeats) return MainQueue::shared().every(interval, std::move(action));
  return MainQueue::shared().after(interval, std::move(action));
}

void Timer::fire() {
  if (!valid_) return;
  // The action may drop the last handle to this timer.
  auto keepAlive = shared_from_this();
  // Done before the action, so that a fire() from inside it does nothing.
  if (!repeats_) valid_ = false;
  if (action_) action_();
}

void Timer::invalidate() { valid_ = false; }

}  // namespace platform
