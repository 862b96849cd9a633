#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The page's commands one at a time, in the order they came: the next one starts only once the
// one before it has finished, so no command runs inside another's waits. Thread-safe; held by a
// shared pointer (a command that finishes after its server is gone still finds its line).
class CommandTurns : public std::enable_shared_from_this<CommandTurns> {
 public:
  // Starts a command; it calls `finished` (from any thread) once it is done.
  using Start = std::function<void(std::function<void()> finished)>;

  // Starts `start` now if nothing runs, else after those queued before it.
  void enqueue(Start start);

 private:
  void next();

  std::mutex mutex_;
  std::deque<Start> waiting_;
  bool running_ = false;
};
