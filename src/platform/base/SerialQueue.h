#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// A named queue that runs its jobs one at a time, in order, on a thread of its own.
class SerialQueue {
 public:
  explicit SerialQueue(std::string name);
  // Finishes the jobs already queued, then stops.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& name() const { return name_; }
  void async(std::function<void()> job);
  // Waits for `job`; runs it in place when called from this queue's own thread.
  void sync(const std::function<void()>& job);
  // A suspended queue finishes its current job and takes no new one until resumed.
  void suspend();
  void resume();
  bool isCurrent() const;

 private:
  void work();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  int suspendCount_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
