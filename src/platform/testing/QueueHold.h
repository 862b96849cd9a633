#pragma once

#include <string>

namespace platform::testing {

// Keeps every serial queue of one name that is made while it lives from starting a job, so a
// test can stop a component's own queue (its reports, its deliveries) at a point of its
// choosing. The held jobs run, in order, once it goes. Application code never uses it.
class QueueHold {
 public:
  explicit QueueHold(std::string name);
  ~QueueHold();
  QueueHold(const QueueHold&) = delete;
  QueueHold& operator=(const QueueHold&) = delete;

 private:
  std::string name_;
};

}  // namespace platform::testing
