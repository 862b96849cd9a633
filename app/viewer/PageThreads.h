#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The threads that serve open pages' sockets: each runs until its page ends; the finished ones
// are joined as new ones start, and the rest by joinAll(). Thread-safe.
class PageThreads {
 public:
  ~PageThreads();
  void start(std::function<void()> serve);
  // Waits for every page's thread to end (the caller has made their sockets end).
  void joinAll();

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::list<Running> running_;
};
