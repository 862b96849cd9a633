#include "platform/net/HttpTask.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>

#include "platform/net/CurlEngine.h"
#include "platform/net/HttpSession.h"

namespace platform {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::int64_t numberOr(std::string_view text, std::int64_t fallback) {
  text = trimmed(text);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

HttpTask::HttpTask(std::shared_ptr<HttpSession> session, unsigned long identifier, Kind kind,
                   HttpRequest request, DataCompletion completion)
    : session_(std::move(session)),
      identifier_(identifier),
      kind_(kind),
      request_(std::move(request)),
      completion_(std::move(completion)) {}

HttpTask::~HttpTask() {
  if (headerList_) curl_slist_free_all(headerList_);
  if (bodyStream_) std::fclose(bodyStream_);
}

std::int64_t HttpTask::openBodyFile() {
  if (bodyStream_) std::fclose(bodyStream_);
  bodyStream_ = std::fopen(request_.bodyFile->file.c_str(), "rb");
  if (!bodyStream_) return -1;
  std::error_code error;
  const auto size =
      static_cast<std::int64_t>(std::filesystem::file_size(request_.bodyFile->file, error));
  const std::int64_t offset = request_.bodyFile->offset;
  if (error || offset < 0 || offset > size || std::fseek(bodyStream_, offset, SEEK_SET) != 0) {
    return -1;
  }
  const std::int64_t rest = size - offset;
  const std::int64_t wanted = request_.bodyFile->length;
  return wanted < 0 ? rest : std::min(wanted, rest);
}

size_t HttpTask::readBodyFile(char* buffer, size_t size, size_t count, void* task) {
  auto* self = static_cast<HttpTask*>(task);
  if (!self->bodyStream_) return CURL_READFUNC_ABORT;
  const auto left = static_cast<size_t>(std::max<std::int64_t>(
      0, self->request_.bodyFile->offset + self->bodyLength_ - std::ftell(self->bodyStream_)));
  const size_t read = std::fread(buffer, 1, std::min(size * count, left), self->bodyStream_);
  // A file that shrank while it was sent cannot give the length announced.
  if (read == 0 && left > 0) return CURL_READFUNC_ABORT;
  return read;
}

int HttpTask::seekBodyFile(void* task, curl_off_t offset, int origin) {
  // libcurl rewinds the body when it sends the request again (a reused connection had closed).
  auto* self = static_cast<HttpTask*>(task);
  if (!self->bodyStream_ || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
  return std::fseek(self->bodyStream_, self->request_.bodyFile->offset + offset, SEEK_SET) == 0
             ? CURL_SEEKFUNC_OK
             : CURL_SEEKFUNC_FAIL;
}

HttpTask::State HttpTask::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::optional<HttpResponse> HttpTask::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::optional<Error> HttpTask::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::int64_t HttpTask::countOfBytesReceived() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::int64_t HttpTask::countOfBytesSent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::int64_t HttpTask::countOfBytesExpectedToReceive() const {
  std::lock_guard lock(mutex_);
  return response_ ? response_->expectedContentLength : -1;
}

bool HttpTask::cancelRequested() const {
  std::lock_guard lock(mutex_);
  return cancelRequested_;
}

void HttpTask::setUploadProgressHandler(ProgressHandler handler) {
  std::lock_guard lock(mutex_);
  uploadProgress_ = std::move(handler);
}

void HttpTask::setDownloadProgressHandler(ProgressHandler handler) {
  std::lock_guard lock(mutex_);
  downloadProgress_ = std::move(handler);
}

void HttpTask::resume() {
  std::unique_lock lock(mutex_);
  if (state_ != State::Suspended) return;
  state_ = State::Running;
  if (!started_) {
    started_ = true;
    inEngine_ = true;
    lock.unlock();
    startTransfer();
    return;
  }
  lock.unlock();
  resumeSuspended();
}

void HttpTask::suspend() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) return;
    state_ = State::Suspended;
  }
  suspendRunning();
}

void HttpTask::cancel() {
  bool running = false;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Completed || cancelRequested_) return;
    cancelRequested_ = true;
    state_ = State::Canceling;
    running = inEngine_;
  }
  if (running) {
    CurlEngine::shared().stop(shared_from_this(), Error::net(Error::kCancelled, "cancelled"));
  } else {
    end(Error::net(Error::kCancelled, "cancelled"));
  }
}

void HttpTask::startTransfer() {
  CurlEngine::shared().start(shared_from_this(), session_->engineLimit());
}

void HttpTask::suspendRunning() { CurlEngine::shared().setPaused(shared_from_this(), true); }

void HttpTask::resumeSuspended() { CurlEngine::shared().setPaused(shared_from_this(), false); }

void HttpTask::addRequestHeaders(HttpHeaders&) const {}

void HttpTask::configure(CURL* easy) {
  pending_ = HttpResponse();
  answerAnnounced_ = false;
  curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

  const std::string& method = request_.method;
  // libcurl sends a request again, unasked, when a connection it took from its cache dies before
  // the first byte of the answer; the other side may have acted on the first and then fallen
  // over. A call that may make something there (a POST or PATCH: a record, a comment, an upload)
  // goes on a fresh connection, where libcurl never does: one delivery, and its failure goes to
  // the caller's outcome rule. That connection is closed after it rather than kept, so that
  // such calls do not pile up idle connections. The methods that repeat harmlessly keep the
  // cached connections.
  const bool mayCreate = method == "POST" || method == "PATCH";
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, mayCreate ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, mayCreate ? 1L : 0L);
  if (request_.body) {
    // The request is the task's own and never changes, so libcurl sends from it uncopied.
    const std::string& body = *request_.body;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (request_.bodyFile) {
    const std::int64_t length = openBodyFile();
    if (length < 0 && bodyStream_) {
      std::fclose(bodyStream_);
      bodyStream_ = nullptr;
    }
    bodyLength_ = std::max<std::int64_t>(length, 0);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &HttpTask::readBodyFile);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &HttpTask::seekBodyFile);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
    // An unreadable file announces one byte, whose read aborts the transfer: it fails, never
    // sends an empty body.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(length < 0 ? 1 : length));
    if (method != "PUT") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method == "POST" || method == "PUT" || method == "PATCH") {
    // An empty body still says so ("Content-Length: 0"): servers otherwise wait for one.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  HttpHeaders headers = request_.headers;
  addRequestHeaders(headers);
  if (headerList_) curl_slist_free_all(headerList_);
  headerList_ = nullptr;
  for (const auto& [name, value] : headers.fields()) {
    // "Name;" is how libcurl sends a field with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList_ = curl_slist_append(headerList_, line.c_str());
  }
  // Only the fields the caller set: no form type of libcurl's, no 100-continue round trip.
  if ((request_.body || request_.bodyFile) && !headers.has("Content-Type")) {
    headerList_ = curl_slist_append(headerList_, "Content-Type:");
  }
  if (!headers.has("Expect")) headerList_ = curl_slist_append(headerList_, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_);
}

void HttpTask::receiveHeaderLine(CURL*, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    pending_ = HttpResponse();
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      pending_.statusCode = static_cast<int>(numberOr(line.substr(space + 1, 3), 0));
    }
    return;
  }
  auto colon = line.find(':');
  if (line.empty() || colon == std::string_view::npos) return;
  pending_.headers.add(std::string(trimmed(line.substr(0, colon))),
                       std::string(trimmed(line.substr(colon + 1))));
}

void HttpTask::announceAnswer(CURL* easy) {
  if (answerAnnounced_ || pending_.statusCode == 0) return;
  answerAnnounced_ = true;
  char* url = nullptr;
  if (easy && curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) {
    pending_.url = url;
  } else {
    pending_.url = request_.url;
  }
  if (auto length = pending_.headers.get("Content-Length")) {
    pending_.expectedContentLength = numberOr(*length, -1);
  }
  {
    std::lock_guard lock(mutex_);
    response_ = pending_;
  }
  answerStarted(pending_);
}

void HttpTask::answerStarted(const HttpResponse& response) {
  if (completion_) return;
  auto self = shared_from_this();
  session_->deliver([self, response] {
    if (self->cancelRequested()) return;
    if (auto delegate = self->session_->delegate()) {
      delegate->didReceiveResponse(*self->session_, self, response);
    }
  });
}

bool HttpTask::receiveBody(CURL* easy, std::string_view data) {
  announceAnswer(easy);
  std::int64_t total = 0;
  std::int64_t expected = -1;
  {
    std::lock_guard lock(mutex_);
    received_ += static_cast<std::int64_t>(data.size());
    total = received_;
    expected = response_ ? response_->expectedContentLength : -1;
  }
  if (!consumeBody(data)) return false;
  if (kind_ != Kind::Download) {
    reportDownloadProgress(static_cast<std::int64_t>(data.size()), total, expected);
  }
  return true;
}

bool HttpTask::consumeBody(std::string_view data) {
  if (completion_) {
    if (maximumBody_ && data.size() > *maximumBody_ - body_.size()) {
      body_.append(data.substr(0, *maximumBody_ - body_.size()));
      bodyCut_ = true;
      return false;
    }
    body_.append(data);
    return true;
  }
  auto self = shared_from_this();
  session_->deliver([self, chunk = std::string(data)] {
    if (self->cancelRequested()) return;
    if (auto delegate = self->session_->delegate()) {
      delegate->didReceiveData(*self->session_, self, chunk);
    }
  });
  return true;
}

void HttpTask::reportDownloadProgress(std::int64_t bytes, std::int64_t total,
                                      std::int64_t expected) {
  ProgressHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = downloadProgress_;
  }
  if (!handler) return;
  session_->deliver([handler, progress = Progress{bytes, total, expected}] { handler(progress); });
}

void HttpTask::sendProgress(std::int64_t totalSent, std::int64_t expected) {
  std::int64_t bytes = 0;
  ProgressHandler handler;
  {
    std::lock_guard lock(mutex_);
    bytes = totalSent - sent_;
    sent_ = totalSent;
    handler = uploadProgress_;
  }
  auto self = shared_from_this();
  session_->deliver([self, handler, progress = Progress{bytes, totalSent, expected}] {
    if (handler) handler(progress);
    if (auto delegate = self->session_->delegate()) {
      delegate->didSendBodyData(*self->session_, self, progress.bytes, progress.totalBytes,
                                progress.totalBytesExpected);
    }
  });
}

void HttpTask::transferEnded(CURL* easy, const std::optional<Error>& error) {
  {
    std::lock_guard lock(mutex_);
    inEngine_ = false;
  }
  // Stopped at the body's limit: the answer ends there.
  const auto ended = bodyCut_ ? std::nullopt : error;
  if (!ended) announceAnswer(easy);
  if (transferStopped(ended)) return;
  end(ended);
}

void HttpTask::setMaximumBodyBytes(std::size_t bytes) { maximumBody_ = bytes; }

bool HttpTask::transferStopped(const std::optional<Error>&) { return false; }

void HttpTask::end(std::optional<Error> error) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Completed || ending_) return;
    ending_ = true;
    if (cancelRequested_) error = Error::net(Error::kCancelled, "cancelled");
    if (!error && !response_) {
      error = Error::net(Error::kNetworkConnectionLost, "The server sent no answer.");
    }
  }
  prepareEnd(error);
  {
    std::lock_guard lock(mutex_);
    state_ = State::Completed;
    error_ = error;
  }
  deliverEnd(error);
}

void HttpTask::prepareEnd(std::optional<Error>&) {}

namespace {
// Made before the engine counts its transfer out, gone once the end was handed over (or its
// job dropped): no moment between the two counts reads as quiet.
std::atomic<std::size_t> undelivered{0};
}  // namespace

std::size_t HttpTask::undeliveredEnds() { return undelivered; }

void HttpTask::deliverEnd(const std::optional<Error>& error) {
  // A completion may hold its own task (a caller keeping the handle it is given): should the
  // end never be delivered (a session abandoned at the program's end, a queue emptied before
  // it ran), letting the handlers go with the dropped job still frees both.
  struct Delivery {
    HttpTaskPtr task;
    Delivery() { ++undelivered; }
    ~Delivery() {
      if (task) task->releaseHandlers();
      --undelivered;
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
  };
  auto delivery = std::make_shared<Delivery>();
  delivery->task = shared_from_this();
  session_->deliver([delivery, error] {
    const auto& self = delivery->task;
    if (self->completion_) {
      HttpResponse answer = error ? HttpResponse() : self->response().value_or(HttpResponse());
      self->completion_(answer, self->body_, error);
    } else if (auto delegate = self->session_->delegate()) {
      delegate->didCompleteWithError(*self->session_, self, error);
    }
    self->releaseHandlers();
    self->session_->taskEnded(self->taskIdentifier());
  });
}

void HttpTask::releaseHandlers() {
  std::lock_guard lock(mutex_);
  completion_ = nullptr;
  uploadProgress_ = nullptr;
  downloadProgress_ = nullptr;
  body_.clear();
  body_.shrink_to_fit();
}

}  // namespace platform
