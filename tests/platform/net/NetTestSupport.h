#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/MainQueue.h"
#include "platform/net/HttpSession.h"

namespace nettest {

// What a completion delivered, copied on the main queue as the application does.
struct Outcome {
  bool done = false;
  int calls = 0;
  platform::HttpResponse response;
  std::string body;
  std::optional<platform::Error> error;
};
using OutcomePtr = std::shared_ptr<Outcome>;

inline platform::HttpTask::DataCompletion recordInto(const OutcomePtr& outcome) {
  return [outcome](const platform::HttpResponse& response, const std::string& body,
                   const std::optional<platform::Error>& error) {
    platform::MainQueue::shared().async([outcome, response, body, error] {
      outcome->response = response;
      outcome->body = body;
      outcome->error = error;
      outcome->done = true;
      ++outcome->calls;
    });
  };
}

inline bool waitFor(const std::function<bool()>& condition, double seconds = 10) {
  return platform::MainQueue::shared().runUntil(condition, seconds);
}

// Sends the request on a session and waits for its completion.
inline Outcome load(const platform::HttpRequest& request,
                    const platform::HttpSessionPtr& session = platform::HttpSession::shared()) {
  auto outcome = std::make_shared<Outcome>();
  auto task = session->dataTask(request, recordInto(outcome));
  task->resume();
  waitFor([&] { return outcome->done; });
  return *outcome;
}

inline long errorCode(const Outcome& outcome) { return outcome.error ? outcome.error->code() : 0; }

}  // namespace nettest
