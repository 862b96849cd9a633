/*
 * Downloads a media file into a byte store and reports progress and the end to a listener on the
 * main queue. The Receiver takes the session's callbacks, writes the bytes into the shared State
 * and posts to the main queue, where postProgress and ended call the listener. It owns the State
 * but holds the source only weakly, so a transfer that outlives its source finds valid state and
 * reports to nobody.
 */
#include "platform/media/NetworkMediaSource.h"

#include "platform/base/MainQueue.h"
#include "platform/media/MediaError.h"

namespace platform {

class NetworkMediaSource::Receiver : public SessionDelegate {
 public:
  Receiver(std::shared_ptr<State> state, std::weak_ptr<NetworkMediaSource> owner)
      : state_(std::move(state)), owner_(std::move(owner)) {}

  void didReceiveResponse(HttpSession&, const std::shared_ptr<HttpTask>& task,
                          const HttpResponse& response) override {
    if (response.statusCode >= 400) {
      {
        // Stored before the cancel, so that didCompleteWithError reports the HTTP status and not
        // the cancellation.
        std::lock_guard lock(state_->mutex);
        state_->error = MediaError::httpStatus(response.statusCode);
      }
      state_->stopped = true;
      task->cancel();
      return;
    }
    state_->start = response.contentRangeStart().value_or(0);
    // The range header gives the whole file's size, while the content length of a ranged answer
    // covers only its part. Without either, total is left as it was.
    if (auto total = response.contentRangeTotal()) {
      state_->total = *total;
    } else if (response.expectedContentLength >= 0) {
      state_->total = response.expectedContentLength;
    }
    notify();
  }

  void didReceiveData(HttpSession&, const std::shared_ptr<HttpTask>& task,
                      const std::string& data) override {
    if (state_->stopped) return;
    // A ranged answer places its bytes where they belong in the file.
    const auto offset = state_->start.load();
    // With a range starting at 1000 and 500 bytes already received, the next piece goes to 1500.
    if (!state_->bytes.write(offset + received_, data)) {
      std::lock_guard lock(state_->mutex);
      state_->error = Error::net(Error::kCannotWriteToFile, "cannot keep the media bytes");
      state_->stopped = true;
      task->cancel();
      return;
    }
    received_ += static_cast<std::int64_t>(data.size());
    notify();
  }

  void didCompleteWithError(HttpSession&, const std::shared_ptr<HttpTask>&,
                            const std::optional<Error>& error) override {
    std::optional<Error> end = error;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->error) end = state_->error;
    }
    auto owner = owner_;
    MainQueue::shared().async([owner, end] {
      if (auto self = owner.lock()) self->ended(end);
    });
  }

 private:
  void notify() {
    // At most one progress message waits at a time, however many pieces arrive. The flag is
    // cleared before the listener runs, so data arriving meanwhile posts a new message.
    if (state_->progressPosted.exchange(true)) return;
    auto owner = owner_;
    auto state = state_;
    MainQueue::shared().async([owner, state] {
      state->progressPosted = false;
      if (auto self = owner.lock()) self->postProgress();
    });
  }

  std::shared_ptr<State> state_;
  std::weak_ptr<NetworkMediaSource> owner_;
  std::int64_t received_ = 0;  // worker only
};

NetworkMediaSource::~NetworkMediaSource() {
  state_->stopped = true;
  if (task_) task_->cancel();
}

void NetworkMediaSource::start(Listener listener) {
  listener_ = std::move(listener);
  if (!state_->bytes.isOpen()) {
    auto weak = weak_from_this();
    // Posted and not called directly, so the listener is never entered from inside start.
    MainQueue::shared().async([weak] {
      if (auto self = weak.lock()) {
        self->ended(Error::net(Error::kCannotCreateFile, "cannot keep the media bytes"));
      }
    });
    return;
  }
  auto session = HttpSession::make(SessionConfiguration::defaultConfiguration(),
                                   std::make_shared<Receiver>(state_, weak_from_this()));
  HttpRequest request(url_);
  request.cachePolicy = CachePolicy::ReloadIgnoringLocalCacheData;
  task_ = session->dataTask(request);
  session->finishTasksAndInvalidate();  // lets the receiver go once the transfer ends
  if (task_) task_->resume();
}

void NetworkMediaSource::cancel() {
  // Set first, so messages already queued no longer reach the listener.
  finished_ = true;
  state_->stopped = true;
  if (task_) task_->cancel();
}

void NetworkMediaSource::postProgress() {
  if (!finished_ && listener_.progressed) listener_.progressed();
}

void NetworkMediaSource::ended(const std::optional<Error>& error) {
  // The listener hears of one end at most, and of none after cancel.
  if (finished_) return;
  finished_ = true;
  const auto total = state_->total.load();
  // A transfer can end without an error and still be short: 800 contiguous bytes of a total of
  // 1000 count as a lost connection.
  if (!error && total >= 0 && state_->bytes.contiguous() < total) {
    if (listener_.failed) {
      listener_.failed(Error::net(Error::kNetworkConnectionLost, "the stream ended early"));
    }
    return;
  }
  if (error) {
    if (listener_.failed) listener_.failed(*error);
    return;
  }
  // The length was never announced, so what arrived becomes the total.
  if (total < 0) state_->total = state_->bytes.contiguous();
  complete_ = true;
  if (listener_.completed) listener_.completed();
}

}  // namespace platform
