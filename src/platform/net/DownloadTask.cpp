/*
 * Streams an HTTP body into a temporary file and can continue it later from a byte offset. A
 * request asks for the bytes after offset_, answerStarted() decides whether the answer extends the
 * file or replaces it, and consumeBody() appends and counts. Suspending stops the engine's
 * transfer, and transferStopped() absorbs that end so the task lives on. A real end passes through
 * prepareEnd(), which closes the file and may make resume data, and deliverEnd(), which calls the
 * handlers on the session's queue. mutex_ guards the counts and streamMutex_ the stream; the two
 * are not held together.
 */
#include "platform/net/DownloadTask.h"

#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/Numbers.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/HttpSession.h"

namespace platform {

// Headers are stored as pairs in an array, which keeps their order and repeated names; a JSON
// object would lose both.
std::string DownloadTask::ResumePoint::text() const {
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& [name, value] : request.headers.fields()) headers.push_back({name, value});
  nlohmann::json data = {{"url", request.url},
                         {"headers", headers},
                         {"timeout", request.timeoutInterval},
                         {"file", file.string()},
                         {"bytes", bytes}};
  if (validator) data["validator"] = *validator;
  return data.dump();
}

// Just the address and the file are required. Other faulty fields fall back: a bad timeout to the
// default, a malformed header pair to being skipped, a negative byte count to 0, which makes the
// constructor start over.
std::optional<DownloadTask::ResumePoint> DownloadTask::ResumePoint::parse(const std::string& text) {
  auto data = JsonText::parse(text);
  if (!data.is_object() || !data.contains("url") || !data["url"].is_string() ||
      !data.contains("file") || !data["file"].is_string()) {
    return std::nullopt;
  }
  ResumePoint point;
  point.request = HttpRequest(data["url"].get<std::string>());
  for (const auto& field : data.value("headers", nlohmann::json::array())) {
    if (field.is_array() && field.size() == 2 && field[0].is_string() && field[1].is_string()) {
      point.request.headers.add(field[0].get<std::string>(), field[1].get<std::string>());
    }
  }
  if (auto timeout = data.find("timeout"); timeout != data.end()) {
    auto seconds = Numbers::finite(*timeout);
    if (!seconds || *seconds <= 0) Numbers::ignored("the resume data's timeout", *timeout);
    point.request.timeoutInterval =
        seconds && *seconds > 0 ? *seconds : HttpRequest::kDefaultTimeout;
  }
  point.file = data["file"].get<std::string>();
  if (auto bytes = data.find("bytes"); bytes != data.end()) {
    auto count = Numbers::whole<std::int64_t>(*bytes);
    if (!count || *count < 0) Numbers::ignored("the resume data's byte count", *bytes);
    point.bytes = count && *count > 0 ? *count : 0;
  }
  if (data.contains("validator") && data["validator"].is_string()) {
    point.validator = data["validator"].get<std::string>();
  }
  return point;
}

std::filesystem::path DownloadTask::makeTemporaryFile() {
  std::filesystem::path folder = Folders::temporary();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string pattern = (folder / "download-XXXXXX.tmp").string();
  // Creates the file and fills in the X's in place, so the name is taken from here on; 4 is the
  // length of ".tmp". The descriptor is closed because openFile() opens the file by name.
  int fd = mkstemps(pattern.data(), 4);
  if (fd >= 0) close(fd);
  return pattern;
}

DownloadTask::DownloadTask(std::shared_ptr<HttpSession> session, unsigned long identifier,
                           HttpRequest request, DownloadCompletion completion,
                           std::optional<ResumePoint> resumeFrom)
    : HttpTask(std::move(session), identifier, Kind::Download, std::move(request), {}),
      completion_(std::move(completion)),
      file_(makeTemporaryFile()) {
  // Held before the rename below, so the partial file arrives under a name already registered.
  TemporaryFiles::shared().hold(file_);
  if (!resumeFrom) return;
  // The partial file moves to this task, so the same resume data cannot feed two tasks.
  std::error_code ec;
  std::filesystem::rename(resumeFrom->file, file_, ec);
  TemporaryFiles::shared().release(resumeFrom->file);
  auto size = ec ? 0 : std::filesystem::file_size(file_, ec);
  // The file may be longer than the recorded count, never usefully shorter. With bytes at 1000, a
  // file of 1200 is cut to 1000 and continued; one of 900 leaves offset_ at 0 and the load starts
  // anew.
  if (!ec && resumeFrom->bytes > 0 && static_cast<std::int64_t>(size) >= resumeFrom->bytes) {
    std::filesystem::resize_file(file_, resumeFrom->bytes, ec);
    offset_ = written_ = resumeFrom->bytes;
    validator_ = resumeFrom->validator;
  }
}

DownloadTask::~DownloadTask() {
  closeFile();
  // A file named by resume data or by the journal must outlive the task.
  if (!resumeData_ && !keepFile_) removeFile();
  releaseOwnHold();
}

void DownloadTask::holdFileOfResumeData(const std::string& resumeData) {
  if (auto point = ResumePoint::parse(resumeData)) TemporaryFiles::shared().hold(point->file);
}

void DownloadTask::releaseOwnHold() {
  // The exchange lets a single caller give the hold back, so removeFile() and the destructor can
  // both come here.
  if (ownHold_.exchange(false)) TemporaryFiles::shared().release(file_);
}

std::filesystem::path DownloadTask::temporaryFile() const { return file_; }

std::int64_t DownloadTask::totalBytesWritten() const {
  std::lock_guard lock(mutex_);
  return written_;
}

std::int64_t DownloadTask::totalBytesExpectedToWrite() const {
  std::lock_guard lock(mutex_);
  return expected_;
}

std::optional<DownloadTask::ResumePoint> DownloadTask::resumePoint() const {
  std::lock_guard lock(mutex_);
  return ResumePoint{originalRequest(), file_, written_, validator_};
}

// While the task still has its own hold, clearing the flag passes that hold on; otherwise a new
// one is taken. keepFile_ stops a repeated call from taking another.
void DownloadTask::keepFileForLater() {
  std::lock_guard lock(mutex_);
  // The journal's hold, given back by the task that takes the file over.
  if (!keepFile_ && !ownHold_.exchange(false)) TemporaryFiles::shared().hold(file_);
  keepFile_ = true;
}

void DownloadTask::cancelByProducingResumeData(ResumeDataHandler handler) {
  bool alreadyEnded = false;
  {
    // prepareEnd() sets ended_ under the same lock, so the handler is either stored before the end
    // or told here that there is no data.
    std::lock_guard lock(mutex_);
    alreadyEnded = ended_;
    if (!alreadyEnded) {
      resumeDataHandler_ = std::move(handler);
      wantResumeData_ = true;
    }
  }
  if (alreadyEnded) {
    // Nothing is left to continue.
    if (handler) session_->deliver([handler] { handler(std::nullopt); });
    return;
  }
  cancel();
}

// With offset_ at 500 this asks for "bytes=500-". If-Range has the server send the whole body when
// the validator no longer matches, so old and new content are not mixed.
void DownloadTask::addRequestHeaders(HttpHeaders& headers) const {
  std::lock_guard lock(mutex_);
  if (offset_ <= 0) return;
  headers.set("Range", "bytes=" + std::to_string(offset_) + "-");
  if (validator_) headers.set("If-Range", *validator_);
}

void DownloadTask::answerStarted(const HttpResponse& response) {
  bool continues = false;
  bool usable = true;
  {
    std::lock_guard lock(mutex_);
    if (offset_ > 0 && response.statusCode == 206) {
      // A 206 starting elsewhere leaves the stream closed, so consumeBody() refuses the first
      // chunk and the load fails.
      continues = response.contentRangeStart() == offset_;
      usable = continues;
    }
    if (continues) {
      written_ = offset_;
      auto total = response.contentRangeTotal();
      // Without a total in Content-Range the length covers just the rest: offset 500 and length
      // 300 make 800.
      expected_ =
          total ? *total
                : (response.expectedContentLength >= 0 ? offset_ + response.expectedContentLength
                                                       : -1);
    } else {
      // The body comes from its first byte, so the counts restart and the validator is taken from
      // this answer.
      offset_ = written_ = 0;
      expected_ = response.expectedContentLength;
      validator_ = response.headers.get("ETag");
      if (!validator_) validator_ = response.headers.get("Last-Modified");
    }
  }
  // A range other than the one asked for cannot be joined to the bytes on disk.
  if (usable) openFile(!continues);
  session_->recordDownload(*this);
}

bool DownloadTask::consumeBody(std::string_view data) {
  {
    std::lock_guard lock(streamMutex_);
    // written_ grows only after a full write, so a failed chunk is not counted.
    if (!stream_ || std::fwrite(data.data(), 1, data.size(), stream_) != data.size()) return false;
  }
  std::int64_t total = 0;
  std::int64_t expected = -1;
  {
    std::lock_guard lock(mutex_);
    written_ += static_cast<std::int64_t>(data.size());
    total = written_;
    expected = expected_;
  }
  auto bytes = static_cast<std::int64_t>(data.size());
  reportDownloadProgress(bytes, total, expected);
  // A task with a completion handler does not report its progress to the delegate.
  if (completion_) return true;
  auto self = std::static_pointer_cast<DownloadTask>(shared_from_this());
  session_->deliver([self, bytes, total, expected] {
    // Progress queued before a cancel is dropped when its turn comes.
    if (self->cancelRequested()) return;
    if (auto delegate = self->session_->delegate()) {
      delegate->didWriteData(*self->session_, self, bytes, total, expected);
    }
  });
  return true;
}

bool DownloadTask::openFile(bool truncate) {
  std::lock_guard lock(streamMutex_);
  if (stream_) std::fclose(stream_);
  // Appending relies on the file ending exactly at offset_; the constructor's cut and the close in
  // transferStopped() see to that.
  stream_ = std::fopen(file_.c_str(), truncate ? "wb" : "ab");
  return stream_ != nullptr;
}

void DownloadTask::closeFile() {
  std::lock_guard lock(streamMutex_);
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

void DownloadTask::removeFile() {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
  releaseOwnHold();
}

void DownloadTask::startTransfer() {
  session_->recordDownload(*this);
  HttpTask::startTransfer();
}

// Returns before the transfer has stopped; detaching_ tells transferStopped() that the coming end
// is a suspension.
void DownloadTask::suspendRunning() {
  {
    std::lock_guard lock(mutex_);
    if (!inEngine_ || detaching_) return;
    detaching_ = true;
  }
  CurlEngine::shared().stop(shared_from_this(), Error::net(Error::kCancelled, "suspended"));
}

void DownloadTask::resumeSuspended() {
  {
    std::lock_guard lock(mutex_);
    // The old transfer is still leaving the engine. Starting now would let two transfers write one
    // file, so transferStopped() does the restart.
    if (detaching_) {
      restartWanted_ = true;
      return;
    }
    if (inEngine_) return;
    inEngine_ = true;
  }
  startTransfer();
}

// Returns true when the end was a suspension and the task goes on. A load that finished before the
// stop reached it, or one cancelled meanwhile, gives false and ends normally.
bool DownloadTask::transferStopped(const std::optional<Error>& error) {
  bool restart = false;
  {
    std::lock_guard lock(mutex_);
    bool detached = detaching_ && error && !cancelRequestedLocked();
    detaching_ = false;
    if (!detached) return false;
    restart = restartWanted_;
    restartWanted_ = false;
    if (restart) inEngine_ = true;
  }
  // Closing flushes buffered bytes, so the file holds all of written_ before offset_ takes that
  // value. After 4096 bytes the next request starts at 4096.
  closeFile();
  {
    std::lock_guard lock(mutex_);
    offset_ = written_;
  }
  if (restart) startTransfer();
  return true;
}

void DownloadTask::prepareEnd(std::optional<Error>& error) {
  // Closed first, so the file is complete on disk before it is handed over or named by resume
  // data.
  closeFile();
  std::lock_guard lock(mutex_);
  ended_ = true;
  if (!error) return;
  const auto& request = originalRequest();
  // Resume data needs a cancel that asked for it, a GET and at least one byte; other failures drop
  // the file unless it is kept for the journal.
  if (wantResumeData_ && error->code() == Error::kCancelled && request.method == "GET" &&
      written_ > 0) {
    resumeData_ = ResumePoint{request, file_, written_, validator_}.text();
    // The task's hold on the file passes to the data; the task that takes the file over
    // gives it back.
    if (!ownHold_.exchange(false)) TemporaryFiles::shared().hold(file_);
    error->userInfo()[Error::kResumeDataKey] = *resumeData_;
  } else if (!keepFile_) {
    // Gone before anyone hears of the failure.
    removeFile();
  }
}

void DownloadTask::deliverEnd(const std::optional<Error>& error) {
  auto self = std::static_pointer_cast<DownloadTask>(shared_from_this());
  session_->deliver([self, error] {
    DownloadCompletion completion;
    ResumeDataHandler resumeDataHandler;
    {
      std::lock_guard lock(self->mutex_);
      // Swapped out under the lock and called without it, so a handler may call back into the
      // task.
      completion.swap(self->completion_);
      resumeDataHandler.swap(self->resumeDataHandler_);
    }
    HttpSession& session = *self->session_;
    auto delegate = session.delegate();
    if (resumeDataHandler) resumeDataHandler(self->resumeData_);
    if (!error) {
      if (completion) {
        completion(self->file_, self->response().value_or(HttpResponse()), std::nullopt);
      } else if (delegate) {
        delegate->didFinishDownloadingTo(session, self, self->file_);
      }
    } else if (completion) {
      completion(std::nullopt, HttpResponse(), error);
    }
    if (!completion && delegate) delegate->didCompleteWithError(session, self, error);
    // A receiver that wants the file must move or copy it before its call returns. If it was
    // moved, the removal finds nothing and its error is ignored.
    if (!self->resumeData_) self->removeFile();
    self->releaseHandlers();
    session.taskEnded(self->taskIdentifier());
  });
}

}  // namespace platform
