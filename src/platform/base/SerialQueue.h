#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

namespace testing {
class QueueHold;
}

// A named queue that runs its jobs one at a time, in order, on a thread of its own.
class SerialQueue {
 public:
  explicit SerialQueue(std::string name);
  // Finishes the jobs already queued, then stops. A queue let go inside one of its own jobs
  // cannot wait for itself: its thread finishes those jobs on its own and then ends.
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
  friend class testing::QueueHold;
  // Queues made while a hold on their name lasts start suspended until the last such hold ends.
  static void hold(const std::string& name);
  static void release(const std::string& name);
  struct Holds;
  static Holds& holds();

  // Shared with the thread, which may outlive the queue (see the destructor).
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int suspendCount = 0;
    bool stopping = false;
  };
  static void work(State& state);

  std::string name_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace platform
