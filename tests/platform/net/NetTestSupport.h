/*
 * Turns the callbacks of an HTTP session into values a test can check afterwards. load() starts
 * one request with the completion from recordInto(), which posts its copies to the main queue;
 * waitFor() runs that same queue, so the shared Outcome fills while the test waits.
 * RecordingDelegate serves tests of delegate callbacks: it stores an Event for each under a mutex,
 * and tests read snapshots in arrival order.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/net/HttpSession.h"

namespace nettest {

// What a completion delivered, copied on the main queue as the application does.
struct Outcome {
  bool done = false;
  // Counted apart from done, so that a completion delivered twice shows up as 2.
  int calls = 0;
  platform::HttpResponse response;
  std::string body;
  std::optional<platform::Error> error;
};
using OutcomePtr = std::shared_ptr<Outcome>;

// The completion and the block it posts both hold the Outcome, so one that arrives after load()
// has given up still writes to live memory. The arguments are captured by value because the block
// may run after the references have ended.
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
  // The result is not looked at: after ten seconds without a completion the caller gets an Outcome
  // with done false and no error, so done has to be checked before the rest.
  waitFor([&] { return outcome->done; });
  return *outcome;
}

// Gives 0 for no error, which is also what an unfinished Outcome gives.
inline long errorCode(const Outcome& outcome) { return outcome.error ? outcome.error->code() : 0; }

}  // namespace nettest

namespace nettest {

// A session delegate that writes down what it is told, from whatever thread it is told on.
class RecordingDelegate : public platform::SessionDelegate {
 public:
  struct Event {
    explicit Event(std::string kind = {}, unsigned long task = 0)
        : kind(std::move(kind)), task(task) {}
    std::string kind;  // response, data, sent, written, finished, complete, events-finished
    unsigned long task = 0;
    platform::HttpResponse response;
    std::string data;
    // Set through progress() for sent and written; other kinds leave them at 0.
    std::int64_t bytes = 0, total = 0, expected = 0;
    std::optional<platform::Error> error;
    std::thread::id thread;
  };

  void didReceiveResponse(platform::HttpSession&, const platform::HttpTaskPtr& task,
                          const platform::HttpResponse& response) override {
    Event event("response", task->taskIdentifier());
    event.response = response;
    add(event);
  }
  void didReceiveData(platform::HttpSession&, const platform::HttpTaskPtr& task,
                      const std::string& data) override {
    Event event("data", task->taskIdentifier());
    event.data = data;
    add(event);
  }
  void didSendBodyData(platform::HttpSession&, const platform::HttpTaskPtr& task,
                       std::int64_t bytes, std::int64_t total, std::int64_t expected) override {
    add(progress("sent", task->taskIdentifier(), bytes, total, expected));
  }
  void didWriteData(platform::HttpSession&, const platform::DownloadTaskPtr& task,
                    std::int64_t bytes, std::int64_t total, std::int64_t expected) override {
    add(progress("written", task->taskIdentifier(), bytes, total, expected));
  }
  void didFinishDownloadingTo(platform::HttpSession&, const platform::DownloadTaskPtr& task,
                              const std::filesystem::path& location) override {
    Event event("finished", task->taskIdentifier());
    // Read inside the callback, so the event does not depend on the file staying at location
    // afterwards. A file that cannot be opened gives empty data.
    std::ifstream file(location, std::ios::binary);
    event.data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    add(event);
  }
  void didCompleteWithError(platform::HttpSession&, const platform::HttpTaskPtr& task,
                            const std::optional<platform::Error>& error) override {
    Event event("complete", task->taskIdentifier());
    event.error = error;
    add(event);
  }
  void didFinishEventsForBackgroundSession(platform::HttpSession&) override {
    add(Event("events-finished"));
  }

  // Copies under the lock, so a test can walk the result while callbacks go on adding.
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Event> eventsOf(const std::string& kind) const {
    std::vector<Event> matching;
    for (auto& event : events()) {
      if (event.kind == kind) matching.push_back(event);
    }
    return matching;
  }
  std::size_t count(const std::string& kind) const { return eventsOf(kind).size(); }
  // Joins the task's pieces in arrival order, so a body compares equal however it was split.
  std::string dataOf(unsigned long task) const {
    std::string all;
    for (auto& event : eventsOf("data")) {
      if (event.task == task) all += event.data;
    }
    return all;
  }

 private:
  static Event progress(const std::string& kind, unsigned long task, std::int64_t bytes,
                        std::int64_t total, std::int64_t expected) {
    Event event(kind, task);
    event.bytes = bytes;
    event.total = total;
    event.expected = expected;
    return event;
  }
  // Stamps the calling thread, so it has to run on the callback's own thread.
  void add(Event event) {
    event.thread = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// Some bytes that are not text, so that nothing passes by accident of encoding.
inline std::string binaryContent(std::size_t size) {
  std::string content(size, '\0');
  // i * 131 alone would repeat every 256 bytes; i / 7 breaks that, so a block shifted by 256
  // shows. Byte 1 is 131, byte 7 is (917 + 1) % 256 = 150.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 7) % 256);
  return content;
}

}  // namespace nettest
