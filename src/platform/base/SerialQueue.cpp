/*
 * Runs jobs one at a time, in posting order, on the queue's own thread. async() appends to a
 * shared State, and work() takes from its front while nothing suspends it; sync() posts a job and
 * waits for it. A registry of holds by name makes queues created under a held name start suspended
 * until the last release().
 */
#include "platform/base/SerialQueue.h"

#include <future>
#include <map>
#include <vector>

namespace platform {

struct SerialQueue::Holds {
  struct Held {
    int count = 0;
    std::vector<std::weak_ptr<State>> queues;
  };
  std::mutex mutex;
  std::map<std::string, Held> byName;
};

SerialQueue::Holds& SerialQueue::holds() {
  static auto* all = new Holds;
  return *all;
}

void SerialQueue::hold(const std::string& name) {
  auto& all = holds();
  std::lock_guard lock(all.mutex);
  // Affects queues constructed from now on; those already running are not suspended.
  ++all.byName[name].count;
}

void SerialQueue::release(const std::string& name) {
  std::vector<std::weak_ptr<State>> queues;
  {
    auto& all = holds();
    std::lock_guard lock(all.mutex);
    auto found = all.byName.find(name);
    // Holds nest: after two hold() calls the first release() takes the count from 2 to 1 and
    // returns, the second frees the queues. An unmatched release does nothing.
    if (found == all.byName.end() || --found->second.count > 0) return;
    queues = std::move(found->second.queues);
    all.byName.erase(found);
  }
  for (const auto& weak : queues) {
    auto state = weak.lock();
    if (!state) continue;
    {
      std::lock_guard lock(state->mutex);
      if (state->suspendCount > 0) --state->suspendCount;
    }
    state->wake.notify_all();
  }
}

SerialQueue::SerialQueue(std::string name)
    : name_(std::move(name)), state_(std::make_shared<State>()) {
  {
    auto& all = holds();
    std::lock_guard lock(all.mutex);
    if (auto found = all.byName.find(name_); found != all.byName.end()) {
      // Set before the thread starts, so no job can slip past the hold.
      state_->suspendCount = 1;
      found->second.queues.push_back(state_);
    }
  }
  thread_ = std::thread([state = state_] { work(*state); });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    // Lifts any suspension so that jobs still queued run before the thread ends.
    state_->suspendCount = 0;
  }
  state_->wake.notify_all();
  if (thread_.joinable()) {
    // The queue may be destroyed by one of its own jobs, and a thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // the thread holds the state until it ends
    } else {
      thread_.join();
    }
  }
}

void SerialQueue::async(std::function<void()> job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
  }
  state_->wake.notify_all();
}

void SerialQueue::sync(const std::function<void()>& job) {
  // Waiting here on the queue's own thread would block the very thread that must run the job.
  if (isCurrent()) {
    job();
    return;
  }
  std::promise<void> done;
  async([&] {
    try {
      job();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  // Blocks until the job has run, which keeps the captured references valid, and rethrows what it
  // threw. On a suspended queue this waits for the resume.
  done.get_future().get();
}

void SerialQueue::suspend() {
  std::lock_guard lock(state_->mutex);
  ++state_->suspendCount;
}

void SerialQueue::resume() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->suspendCount > 0) --state_->suspendCount;
  }
  state_->wake.notify_all();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::work(State& state) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(state.mutex);
      state.wake.wait(
          lock, [&] { return state.stopping || (state.suspendCount == 0 && !state.jobs.empty()); });
      if (state.jobs.empty()) return;  // stopping with nothing left
      job = std::move(state.jobs.front());
      state.jobs.pop_front();
    }
    // Runs unlocked, so a job may post to or suspend its own queue.
    job();
  }
}

}  // namespace platform
