/*
 * Downloads a picture and hands its bytes, or nothing on failure, to the caller through the main
 * queue.
 */
#include "share/YQShareImageFetcher.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "foundation/YQPixelImage.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/net/HttpSession.h"

namespace {
bool isWebAddress(const std::string& address) {
  // Eight characters cover the longer prefix; a shorter or empty address simply fails the test.
  const std::string lower = platform::Text::asciiLowercased(address.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}
}  // namespace

void YQShareImageFetcher::fetch(const std::string& address, Done done) {
  // Early failures are queued as well, so the caller gets every result the same way.
  auto finish = [done = std::move(done)](std::optional<std::string> data) {
    platform::MainQueue::shared().async([done, data = std::move(data)] { done(data); });
  };
  if (!isWebAddress(address)) {
    finish(std::nullopt);
    return;
  }
  platform::HttpRequest request(address);
  request.timeoutInterval = kTimeout;
  auto task = platform::HttpSession::shared()->dataTask(
      std::move(request), [finish](const platform::HttpResponse& response, const std::string& body,
                                   const std::optional<platform::Error>& error) {
        // Decoded whole here, off the main queue; anything that is not a picture is dropped.
        const bool usable = !error && response.statusCode / 100 == 2 &&
                            static_cast<std::int64_t>(body.size()) <= kMaxBytes &&
                            YQPixelImage::fromData(body) != nullptr;
        // The tests run cheapest first, so error pages and oversized bodies are not decoded. The
        // decoded picture only proves the data; the original bytes are passed on.
        finish(usable ? std::optional<std::string>(body) : std::nullopt);
      });
  if (!task) {
    finish(std::nullopt);
    return;
  }
  // Weak, so that the task's own handler does not keep it alive.
  std::weak_ptr<platform::HttpTask> weakTask = task;
  task->setDownloadProgressHandler([weakTask](const platform::HttpTask::Progress& progress) {
    // The expected size can stop a download early; the received size covers a length not
    // announced.
    if (progress.totalBytes > kMaxBytes || progress.totalBytesExpected > kMaxBytes) {
      if (auto running = weakTask.lock()) running->cancel();
    }
  });
  // Started last, with the size check in place.
  task->resume();
}
