/*
 * Runs an HTTP server on its own thread and plays scripted answers, including broken ones, to real
 * clients. httplib passes each request to a catch-all handler, which turns it into a
 * RecordedRequest; handle() then stores it, finds the responder and carries out the FakeAnswer it
 * returns. Routes are looked up per request, so they can be added while the server runs. One mutex
 * guards routes, records and the stop and release flags, and one condition variable wakes the
 * waiting answers. stop() must wake those before it joins the server thread.
 */
#include "platform/testing/FakeService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "platform/base/Text.h"
#include "platform/net/AcceptedConnection.h"
#include "platform/net/CurlEngine.h"

namespace platform::testing {

namespace {

// The false leaves "+" as it is; only percent escapes are decoded.
std::string decoded(const std::string& path) { return httplib::detail::decode_url(path, false); }

// "bytes=first-last", "bytes=first-" or "bytes=-suffix" of a body of `size` bytes; empty when
// the field is not a single range of that form.
std::optional<std::pair<long long, long long>> byteRange(const std::string& field, long long size) {
  // For 50 bytes, "bytes=10-" gives 10 to 49, "bytes=-10" gives 40 to 49 and "bytes=0-99" is cut
  // to 0 to 49. The start is not cut to the size, so that fileAnswer() can tell a range past the
  // end and answer 416.
  if (field.rfind("bytes=", 0) != 0) return std::nullopt;
  std::string spec = field.substr(6);
  auto dash = spec.find('-');
  if (dash == std::string::npos || spec.find(',') != std::string::npos) return std::nullopt;
  std::string from = spec.substr(0, dash);
  std::string to = spec.substr(dash + 1);
  auto digits = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  // An empty side passes digits(), so "-" alone has to be refused separately.
  if (!digits(from) || !digits(to) || (from.empty() && to.empty())) return std::nullopt;
  if (from.empty()) return std::pair(std::max(0LL, size - std::stoll(to)), size - 1);
  long long last = to.empty() ? size - 1 : std::min(size - 1, std::stoll(to));
  return std::pair(std::stoll(from), last);
}

}  // namespace

nlohmann::json RecordedRequest::json() const {
  // With exceptions turned off, a malformed body parses to a discarded value, which is swapped for
  // null here.
  return nlohmann::json::parse(body, nullptr, false).is_discarded()
             ? nlohmann::json()
             : nlohmann::json::parse(body, nullptr, false);
}

FakeAnswer FakeAnswer::json(const nlohmann::json& value, int status) {
  return text(value.dump(), status, "application/json");
}

FakeAnswer FakeAnswer::text(std::string body, int status, const std::string& contentType) {
  FakeAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.headers.set("Content-Type", contentType);
  return answer;
}

FakeAnswer FakeAnswer::empty(int status) {
  FakeAnswer answer;
  answer.status = status;
  return answer;
}

FakeAnswer FakeAnswer::chunked(std::vector<std::string> chunks, const std::string& contentType) {
  FakeAnswer answer;
  answer.mode = Mode::Chunked;
  answer.chunks = std::move(chunks);
  answer.headers.set("Content-Type", contentType);
  return answer;
}

FakeAnswer FakeAnswer::droppedMidBody(std::string body, std::size_t dropAfter) {
  FakeAnswer answer = text(std::move(body), 200, "application/octet-stream");
  answer.mode = Mode::DropMidBody;
  answer.dropAfter = dropAfter;
  return answer;
}

FakeAnswer FakeAnswer::stalledMidBody(std::string body, std::size_t stallAfter) {
  // Shares dropAfter with the dropped answer; the mode alone decides what happens once those bytes
  // are out.
  FakeAnswer answer = droppedMidBody(std::move(body), stallAfter);
  answer.mode = Mode::StallMidBody;
  return answer;
}

FakeAnswer FakeAnswer::noAnswer() {
  FakeAnswer answer;
  answer.mode = Mode::NoAnswer;
  return answer;
}

FakeAnswer FakeAnswer::closedBeforeStatus() {
  FakeAnswer answer;
  answer.mode = Mode::ClosedBeforeStatus;
  return answer;
}

FakeAnswer& FakeAnswer::withHeader(const std::string& name, const std::string& value) {
  headers.set(name, value);
  return *this;
}

FakeAnswer& FakeAnswer::after(double seconds) {
  delay = seconds;
  return *this;
}

FakeAnswer& FakeAnswer::untilReleased() {
  held = true;
  return *this;
}

FakeService::FakeService() : server_(std::make_unique<httplib::Server>()) {
  // The high count keeps httplib from ending a reused connection after a few requests; an idle one
  // is let go after 2 seconds.
  server_->set_keep_alive_max_count(100000);
  server_->set_keep_alive_timeout(2);
  // Head and body go out in separate writes; Nagle would hold the body for the ACK.
  server_->set_tcp_nodelay(true);
  // Handlers are in place before the port is bound, so no request can meet a server without them.
  // A failed bind throws before the thread starts, as destroying a joinable thread would end the
  // process.
  install();
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("FakeService: no free port on 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib ignores stop() until its loop runs, so the service is ready only then.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
}

FakeService::~FakeService() { stop(); }

void FakeService::stop() {
  {
    // Changing the flag under the mutex means a waiter cannot miss the wake-up between testing its
    // condition and going to sleep. The wake-up comes before the join because a waiting handler
    // occupies a server thread that httplib must finish first.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (thread_.joinable()) {
    // Each kept-alive connection holds a server thread until the client lets it go.
    CurlEngine::shared().closeIdleConnections();
    server_->stop();
    thread_.join();
  }
}

std::string FakeService::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeService::url(const std::string& path) const {
  return baseURL() + (path.starts_with("/") ? "" : "/") + path;
}

void FakeService::on(const std::string& method, const std::string& pathPattern, FakeAnswer answer) {
  on(method, pathPattern, [answer](const RecordedRequest&) { return answer; });
}

void FakeService::on(const std::string& method, const std::string& pathPattern,
                     std::vector<FakeAnswer> sequence) {
  // Guarantees a last element, which the size() - 1 below relies on.
  if (sequence.empty()) sequence.push_back(FakeAnswer::empty(200));
  // The counter lives behind a shared pointer because routeFor() copies the responder for each
  // request, and the copies must advance the same sequence. It has its own mutex, as requests
  // arrive on several threads.
  auto state = std::make_shared<std::pair<std::mutex, std::size_t>>();
  on(method, pathPattern, [state, sequence](const RecordedRequest&) {
    std::lock_guard lock(state->first);
    // With three answers the indexes run 0, 1, 2, 2, and so on.
    std::size_t index = std::min(state->second++, sequence.size() - 1);
    return sequence[index];
  });
}

void FakeService::on(const std::string& method, const std::string& pathPattern,
                     Responder responder) {
  std::lock_guard lock(mutex_);
  routes_.push_back(Route{method, pathPattern, std::move(responder)});
}

void FakeService::serveFile(const std::string& pathPattern, std::string content,
                            FileOptions options) {
  // Both routes and every copy of the responder share these bytes; a request copies them only into
  // its own answer.
  auto shared = std::make_shared<const std::string>(std::move(content));
  Responder responder = [shared, options](const RecordedRequest& request) {
    return fileAnswer(request, *shared, options);
  };
  on("GET", pathPattern, responder);
  on("HEAD", pathPattern, responder);
}

FakeAnswer FakeService::fileAnswer(const RecordedRequest& request, const std::string& content,
                                   const FileOptions& options) {
  FakeAnswer answer = FakeAnswer::text(content, 200, options.contentType);
  answer.headers.set("Accept-Ranges", options.ranges ? "bytes" : "none");
  if (options.etag) answer.headers.set("ETag", *options.etag);
  auto range = request.header("Range");
  auto ifRange = request.header("If-Range");
  // A range is honoured without "If-Range" or when that field equals the ETag exactly. Otherwise
  // the client's partial copy may be of other content, so it gets the whole file with 200.
  bool validatorHolds = !ifRange || (options.etag && *ifRange == *options.etag);
  const auto size = static_cast<long long>(content.size());
  auto wanted = range ? byteRange(*range, size) : std::nullopt;
  if (options.ranges && wanted && validatorHolds) {
    auto [first, last] = *wanted;
    // Also catches an empty file, where "bytes=0-" becomes 0 to -1, and "bytes=-0", which starts
    // at the size. The new answer drops the file's headers and reports just the size.
    if (first >= size || first > last) {
      answer = FakeAnswer::empty(416);
      answer.headers.set("Content-Range", "bytes */" + std::to_string(size));
      return answer;
    }
    answer.status = 206;
    // Both ends are inclusive: "bytes=10-19" of 100 bytes takes 10 bytes and is labelled "bytes
    // 10-19/100".
    answer.body = content.substr(first, last - first + 1);
    answer.headers.set("Content-Range", "bytes " + std::to_string(first) + "-" +
                                            std::to_string(last) + "/" + std::to_string(size));
  }
  return answer;
}

std::vector<RecordedRequest> FakeService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> FakeService::requests(const std::string& method,
                                                   const std::string& pathPattern) const {
  std::vector<RecordedRequest> matching;
  // Works on the copy from requests(), which takes the lock itself; locking mutex_ here as well
  // would deadlock.
  for (auto& request : requests()) {
    if (request.method == method && Text::wholeMatch(request.path, pathPattern)) {
      matching.push_back(request);
    }
  }
  return matching;
}

std::optional<RecordedRequest> FakeService::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

std::size_t FakeService::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void FakeService::forgetRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void FakeService::releaseHeld() {
  {
    std::lock_guard lock(mutex_);
    // Never set back, so answers marked untilReleased() later pass straight through. Answers
    // waiting out a delay are woken too, but their condition tests only stopping_ and they go on
    // waiting.
    released_ = true;
  }
  stopped_.notify_all();
}

bool FakeService::pause(double seconds) {
  std::unique_lock lock(mutex_);
  // Waits on the condition variable rather than sleeping, so stop() cuts even a long delay short.
  return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds),
                            [this] { return stopping_; });
}

std::optional<FakeService::Responder> FakeService::routeFor(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  // Searches from the newest route, so a test can override an earlier one by adding another. The
  // responder is returned as a copy and runs after the lock is released, which lets it call back
  // into the service.
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    if ((it->method == "*" || it->method == request.method) &&
        Text::wholeMatch(request.path, it->pattern)) {
      return it->responder;
    }
  }
  return std::nullopt;
}

void FakeService::install() {
  auto record = [](const httplib::Request& req) {
    RecordedRequest request;
    request.method = req.method;
    request.target = req.target;
    // The query is cut off before decoding, so an escaped question mark stays in the path:
    // "/a%3Fb?x=1" becomes "/a?b".
    request.path = decoded(req.target.substr(0, req.target.find('?')));
    for (const auto& [name, value] : req.headers) {
      // httplib adds these two fields itself; the client did not send them.
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT") request.headers.add(name, value);
    }
    request.remotePort = req.remote_port;
    // httplib would cut the answer to a "Range" on its own; ranges are answered here.
    const_cast<httplib::Request&>(req).ranges.clear();
    return request;
  };
  auto plain = [this, record](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest request = record(req);
    request.body = req.body;
    handle(std::move(request), &res);
  };
  auto withBody = [this, record](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
    RecordedRequest request = record(req);
    if (req.is_multipart_form_data()) {
      // httplib hands a form over only as parts; they are kept in the order sent.
      reader(
          [&](const httplib::MultipartFormData& file) {
            RecordedPart part;
            part.name = file.name;
            if (!file.filename.empty()) part.fileName = file.filename;
            if (!file.content_type.empty()) part.contentType = file.content_type;
            request.parts.push_back(std::move(part));
            return true;
          },
          [&](const char* data, std::size_t length) {
            // Content may come in several pieces, each belonging to the part begun last.
            if (!request.parts.empty()) request.parts.back().content.append(data, length);
            return true;
          });
    } else {
      reader([&](const char* data, std::size_t length) {
        request.body.append(data, length);
        return true;
      });
    }
    handle(std::move(request), &res);
  };
  const std::string any = "(.*)";
  // httplib sends HEAD requests through the Get handlers too, so HEAD needs no line of its own.
  server_->Get(any, plain);
  server_->Options(any, plain);
  server_->Post(any, withBody);
  server_->Put(any, withBody);
  server_->Patch(any, withBody);
  server_->Delete(any, withBody);
}

void FakeService::handle(RecordedRequest request, void* response) {
  auto& res = *static_cast<httplib::Response*>(response);
  int now = ++inFlight_;
  int seen = maxInFlight_.load();
  // Raises the maximum without a lock. A failed exchange reloads `seen`, and the loop ends once
  // this thread has stored its count or another has stored one at least as high.
  while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
  }
  {
    std::lock_guard lock(mutex_);
    // Stored before the responder runs, so a client that has its answer will find its request
    // recorded.
    requests_.push_back(request);
  }
  auto responder = routeFor(request);
  FakeAnswer answer = responder ? (*responder)(request) : FakeAnswer::empty(404);
  bool running = true;
  if (answer.held) {
    // Release comes first and the delay after it: an answer both held and delayed by 2 seconds
    // starts 2 seconds after releaseHeld().
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_ || released_; });
    running = !stopping_;
  }
  running = running && (answer.delay <= 0 || pause(answer.delay));
  if (answer.mode == FakeAnswer::Mode::NoAnswer) {
    ++held_;
    while (running) running = pause(0.05);
    --held_;
  }
  // Replacing the whole answer also resets its mode to Normal, so a stopping service sends no
  // chunks and stalls no body.
  if (!running) answer = FakeAnswer::empty(503);
  if (answer.mode == FakeAnswer::Mode::ClosedBeforeStatus) {
    // Whatever httplib writes now goes nowhere: the client sees the connection end unanswered.
    AcceptedConnection::shutDown(port_, request.remotePort);
  }

  res.status = answer.status;
  for (const auto& [name, value] : answer.headers.fields()) {
    // The type is set once further down, through the content provider or in the default case;
    // set_header() adds fields rather than replacing them, so setting it here would send it twice.
    if (!HttpHeaders::sameName(name, "Content-Type")) res.set_header(name, value);
  }
  const std::string type = answer.headers.get("Content-Type").value_or("");
  switch (answer.mode) {
    case FakeAnswer::Mode::Chunked: {
      // httplib calls the provider after this handler has returned, when `answer` is gone, so the
      // chunks are kept by shared pointer.
      auto chunks = std::make_shared<std::vector<std::string>>(answer.chunks);
      double gap = answer.chunkDelay;
      res.set_chunked_content_provider(type,
                                       [this, chunks, gap](std::size_t, httplib::DataSink& sink) {
                                         for (std::size_t i = 0; i < chunks->size(); ++i) {
                                           // The gap falls between chunks: three chunks with a gap
                                           // of 0.5 take about 1 second. A stop returns false,
                                           // which ends the connection without the closing chunk.
                                           if (i > 0 && gap > 0 && !pause(gap)) return false;
                                           sink.write((*chunks)[i].data(), (*chunks)[i].size());
                                         }
                                         sink.done();
                                         return true;
                                       });
      break;
    }
    case FakeAnswer::Mode::DropMidBody:
    case FakeAnswer::Mode::StallMidBody: {
      auto body = std::make_shared<std::string>(answer.body);
      // A cut beyond the end is limited to the body's size. For 10 bytes cut at 4, the header
      // announces 10, 4 are written, and returning false makes httplib close the connection.
      std::size_t cut = std::min(answer.dropAfter, body->size());
      bool stall = answer.mode == FakeAnswer::Mode::StallMidBody;
      res.set_content_provider(
          body->size(), type,
          [this, body, cut, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // A failed write means the client went away.
            if (offset < cut && !sink.write(body->data() + offset, cut - offset)) return false;
            // Held until the client leaves or the service stops.
            while (stall && sink.is_writable() && pause(0.02)) {
            }
            return false;
          });
      break;
    }
    default:
      // Moved, not copied: media answers are large.
      if (!type.empty()) res.set_header("Content-Type", type);
      res.body = std::move(answer.body);
  }
  // Counts the time inside this handler only; chunked, dropped and stalled bodies are written
  // after it and no longer add to maxConcurrentRequests().
  --inFlight_;
}

}  // namespace platform::testing
