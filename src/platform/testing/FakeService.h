#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpHeaders.h"

namespace httplib {
class Server;
}

namespace platform::testing {

// One part of a multipart form as the service received it.
struct RecordedPart {
  std::string name;
  std::optional<std::string> fileName;
  std::optional<std::string> contentType;
  std::string content;
};

// A request as the service received it.
struct RecordedRequest {
  std::string method;
  std::string target;  // path with the query, as sent
  std::string path;    // without the query, decoded
  HttpHeaders headers;
  std::string body;                 // empty for multipart forms: see parts
  std::vector<RecordedPart> parts;  // multipart forms, in order
  int remotePort = 0;

  std::optional<std::string> header(const std::string& name) const { return headers.get(name); }
  // The body as JSON; null when it is not JSON.
  nlohmann::json json() const;
};

// What the service answers, and how.
struct FakeAnswer {
  enum class Mode {
    Normal,
    Chunked,             // body sent in `chunks`, without a length
    DropMidBody,         // announces the whole body, sends `dropAfter` bytes, closes the connection
    StallMidBody,        // announces the whole body, sends `dropAfter` bytes, then holds on
    NoAnswer,            // never answers (until the service stops)
    ClosedBeforeStatus,  // closes the connection before the first byte of the answer
  };

  int status = 200;
  HttpHeaders headers;
  std::string body;
  Mode mode = Mode::Normal;
  std::vector<std::string> chunks;
  std::size_t dropAfter = 0;
  double delay = 0;       // seconds of real time before the answer starts
  bool held = false;      // waits for FakeService::releaseHeld() before anything else
  double chunkDelay = 0;  // between chunks of a chunked answer

  static FakeAnswer json(const nlohmann::json& value, int status = 200);
  static FakeAnswer text(std::string body, int status = 200,
                         const std::string& contentType = "text/plain");
  static FakeAnswer empty(int status);
  static FakeAnswer chunked(std::vector<std::string> chunks,
                            const std::string& contentType = "application/octet-stream");
  static FakeAnswer droppedMidBody(std::string body, std::size_t dropAfter);
  static FakeAnswer stalledMidBody(std::string body, std::size_t stallAfter);
  static FakeAnswer noAnswer();
  // The request was read (and acted on by the responder); the connection closes before the
  // status line, as a service or gateway that falls over after acting does.
  static FakeAnswer closedBeforeStatus();

  FakeAnswer& withHeader(const std::string& name, const std::string& value);
  FakeAnswer& after(double seconds);
  // Holds the answer until the test lets it go: a test that must act while a request is on its
  // way does not race a delay of real time.
  FakeAnswer& untilReleased();
};

// A real HTTP server on 127.0.0.1 at a free port, for tests and the sample service. Routes
// match a method ("*" for any) and a regular expression on the whole path; the latest route
// added wins. Every request is recorded before it is answered. Unmatched requests get 404.
class FakeService {
 public:
  using Responder = std::function<FakeAnswer(const RecordedRequest&)>;

  struct FileOptions {
    std::string contentType = "application/octet-stream";
    bool ranges = true;  // honours "Range" with 206 and "Content-Range"; else always 200
    std::optional<std::string> etag;

    FileOptions& withType(std::string type) {
      contentType = std::move(type);
      return *this;
    }
    FileOptions& withoutRanges() {
      ranges = false;
      return *this;
    }
    FileOptions& withETag(std::string tag) {
      etag = std::move(tag);
      return *this;
    }
  };

  FakeService();
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  int port() const { return port_; }
  std::string baseURL() const;
  std::string url(const std::string& path) const;

  void on(const std::string& method, const std::string& pathPattern, FakeAnswer answer);
  // Each request takes the next answer; the last one repeats.
  void on(const std::string& method, const std::string& pathPattern,
          std::vector<FakeAnswer> sequence);
  void on(const std::string& method, const std::string& pathPattern, Responder responder);
  // GET and HEAD of a file's bytes.
  void serveFile(const std::string& pathPattern, std::string content, FileOptions options);
  void serveFile(const std::string& pathPattern, std::string content) {
    serveFile(pathPattern, std::move(content), FileOptions());
  }

  // The answer serveFile gives to a request, for responders that build on it.
  static FakeAnswer fileAnswer(const RecordedRequest& request, const std::string& content,
                               const FileOptions& options);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(const std::string& method,
                                        const std::string& pathPattern) const;
  std::optional<RecordedRequest> lastRequest() const;
  std::size_t requestCount() const;
  // Forgets the requests recorded so far: a service kept for many runs holds only the current.
  void forgetRequests();
  // The most requests that were being answered at one time.
  int maxConcurrentRequests() const { return maxInFlight_; }
  // Requests being held unanswered by NoAnswer now.
  int heldRequests() const { return held_; }

  // Lets every answer held by untilReleased() go, now and from now on.
  void releaseHeld();

  // Stops answering; requests held by delays or NoAnswer are let go. Idempotent.
  void stop();

 private:
  struct Route {
    std::string method;
    std::string pattern;
    Responder responder;
  };

  void install();
  void handle(RecordedRequest request, void* response);
  std::optional<Responder> routeFor(const RecordedRequest& request) const;
  // Waits `seconds` of real time; false when the service stopped meanwhile.
  bool pause(double seconds);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  // Wakes answers waiting out a delay or held for release: on stop() and on releaseHeld().
  std::condition_variable stopped_;
  bool stopping_ = false;
  bool released_ = false;
  std::vector<Route> routes_;
  std::vector<RecordedRequest> requests_;
  std::atomic<int> inFlight_{0};
  std::atomic<int> maxInFlight_{0};
  std::atomic<int> held_{0};
};

}  // namespace platform::testing
