#pragma once

namespace platform::testing {

// Waits for the service calls in flight to be answered and their answers handled.
class ServiceAnswers {
 public:
  ServiceAnswers() = delete;

  // Runs the main queue until no transfer is out and nothing is queued. A queued job may start
  // another call, so both are checked again after each other. False when a call is still out
  // after `realTimeout` seconds of real time.
  static bool wait(double realTimeout = 10);
};

}  // namespace platform::testing
