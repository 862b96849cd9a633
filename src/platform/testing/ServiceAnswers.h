#pragma once

namespace platform::testing {

class FakeService;

// Waits for the service calls in flight to be answered and their answers handled (an arrived
// picture: read and shown).
class ServiceAnswers {
 public:
  ServiceAnswers() = delete;

  // Runs the main queue until no transfer is out and nothing is queued. A queued job may start
  // another call, so both are checked again after each other. False when a call is still out
  // after `realTimeout` seconds of real time. Calls that `holding` keeps unanswered on purpose
  // (NoAnswer, e.g. a stream that keeps loading) are not waited for.
  static bool wait(double realTimeout = 10, const FakeService* holding = nullptr);
};

}  // namespace platform::testing
