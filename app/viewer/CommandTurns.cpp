/*
 * Each finished command pulls the next one from the queue; `running_` marks that chain as alive.
 */
#include "app/viewer/CommandTurns.h"

void CommandTurns::enqueue(Start start) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(start));
    if (running_) return;
    running_ = true;
  }
  next();
}

void CommandTurns::next() {
  Start start;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      running_ = false;
      return;
    }
    start = std::move(waiting_.front());
    waiting_.pop_front();
  }
  // Called without the lock: a command that finishes at once re-enters next().
  start([self = shared_from_this()] { self->next(); });
}
