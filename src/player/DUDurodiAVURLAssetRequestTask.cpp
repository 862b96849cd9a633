#include "player/DUDurodiAVURLAssetRequestTask.h"

#include "platform/base/Log.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaProbe.h"
#include "platform/net/HttpRequest.h"
#include "player/DUDurodiFile.h"

namespace fs = std::filesystem;
using platform::Error;

namespace {
unsigned long gNextVariant = 1;  // main queue only
}

// The session's delegate holds its task until the session lets it go (at the end of the
// transfer or on a cancel), so a download whose item went away still runs to its end.
class DUDurodiAVURLAssetRequestTask::SessionDelegate : public platform::SessionDelegate {
 public:
  explicit SessionDelegate(std::shared_ptr<DUDurodiAVURLAssetRequestTask> task)
      : task_(std::move(task)) {}
  void didReceiveResponse(platform::HttpSession&, const platform::HttpTaskPtr&,
                          const platform::HttpResponse& response) override {
    task_->receivedResponse(response);
  }
  void didReceiveData(platform::HttpSession&, const platform::HttpTaskPtr&,
                      const std::string& data) override {
    task_->receivedData(data);
  }
  void didCompleteWithError(platform::HttpSession&, const platform::HttpTaskPtr&,
                            const std::optional<Error>& error) override {
    task_->completed(error);
  }

 private:
  std::shared_ptr<DUDurodiAVURLAssetRequestTask> task_;
};

DUDurodiAVURLAssetRequestTask::DUDurodiAVURLAssetRequestTask() = default;

DUDurodiAVURLAssetRequestTask::~DUDurodiAVURLAssetRequestTask() {
  if (!tempPath_.empty()) {
    std::error_code ec;
    fs::remove(tempPath_, ec);
  }
}

void DUDurodiAVURLAssetRequestTask::setCancel(bool cancel) {
  cancel_ = cancel;
  if (!cancel) return;
  if (task_) task_->cancel();
  if (session_) session_->invalidateAndCancel();
  // The session holds this task through its delegate until the cancelled transfer's end is
  // delivered; holding the session back would make a cycle should that delivery never run.
  task_.reset();
  session_.reset();
}

void DUDurodiAVURLAssetRequestTask::start() {
  if (started_) return;
  started_ = true;
  tempPath_ = aa_tempFilePathWithURL(requestURL, gNextVariant++);
  if (!aa_createTempFile(tempPath_)) writeFailed_ = true;

  platform::HttpRequest request(originalURL.empty() ? requestURL : originalURL);
  request.cachePolicy = platform::CachePolicy::ReloadIgnoringLocalCacheData;
  request.timeoutInterval = kTimeout;
  if (requestOffset != 0) {
    // An unknown end asks for the rest of the file.
    request.setValue(fileLength > requestOffset ? "bytes=" + std::to_string(requestOffset) + "-" +
                                                      std::to_string(fileLength - 1)
                                                : "bytes=" + std::to_string(requestOffset) + "-",
                     "Range");
  }
  auto configuration = platform::SessionConfiguration::defaultConfiguration();
  configuration.callbackQueue = platform::SessionConfiguration::CallbackQueue::Main;
  session_ = platform::HttpSession::make(configuration,
                                         std::make_shared<SessionDelegate>(shared_from_this()));
  task_ = session_->dataTask(std::move(request));
  if (!task_) return;
  task_->resume();
  session_->finishTasksAndInvalidate();
}

void DUDurodiAVURLAssetRequestTask::receivedResponse(const platform::HttpResponse& response) {
  if (cancel_ || failure_) return;
  status_ = response.statusCode;
  if (response.statusCode < 200 || response.statusCode > 299) {
    failure_ = platform::MediaError::httpStatus(response.statusCode);
    if (task_) task_->cancel();
    return;
  }
  if (requestOffset != 0 &&
      (response.statusCode != 206 ||
       response.contentRangeStart() != static_cast<std::int64_t>(requestOffset))) {
    // Bytes from anywhere else would land at the wrong place of the file.
    failure_ = Error::net(Error::kUnknown, "the server did not answer the asked range");
    if (task_) task_->cancel();
    return;
  }
  const auto total = response.contentRangeTotal();
  if (total && *total > 0) {
    fileLength = static_cast<std::uint64_t>(*total);
  } else if (response.expectedContentLength > 0) {
    fileLength = requestOffset + static_cast<std::uint64_t>(response.expectedContentLength);
  } else if (requestOffset == 0) {
    fileLength = 0;  // unknown, and stays so
  }
  if (auto owner = delegate.lock()) owner->requestTaskDidReceiveResponse();
}

void DUDurodiAVURLAssetRequestTask::receivedData(const std::string& data) {
  if (cancel_ || failure_) return;
  if (writeFailed_ || !aa_writeTempFileData(data, tempPath_)) {
    // Bytes that cannot be kept cannot be answered either.
    writeFailed_ = true;
    failure_ = Error::net(Error::kCannotWriteToFile, "cannot keep the media bytes");
    if (task_) task_->cancel();
    return;
  }
  cacheLength += data.size();
  if (auto owner = delegate.lock()) owner->requestTaskDidUpdateCache();
}

void DUDurodiAVURLAssetRequestTask::completed(const std::optional<Error>& error) {
  task_.reset();
  if (cancel_) return;
  if (!failure_ && error) failure_ = error;
  if (failure_) {
    platform::Log::debug("media download failed: " + failure_->text());
    if (auto owner = delegate.lock()) owner->requestTaskDidFailWithError(*failure_);
    return;
  }
  finished_ = true;
  if (cache && !writeFailed_ && requestOffset == 0 && fileLength > 0 &&
      isHighLevelMediaWithURL(requestURL)) {
    std::error_code ec;
    const auto size = fs::file_size(tempPath_, ec);
    // Only what plays is kept: an error page served with a 2xx status must not stand for the
    // media at that address.
    if (!ec && size == fileLength && platform::MediaProbe::probeFile(tempPath_.string()).playable) {
      aa_cacheTempFile(tempPath_, aa_fileNameWithURL(requestURL));
    }
  }
  if (auto owner = delegate.lock()) owner->requestTaskDidFinishLoadingWithCache(cache);
}

std::string DUDurodiAVURLAssetRequestTask::readData(std::uint64_t offset,
                                                    std::uint64_t length) const {
  if (writeFailed_) return {};
  return aa_readTempFileData(offset, length, tempPath_);
}
