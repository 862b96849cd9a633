#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/MediaBytes.h"
#include "platform/media/MediaSource.h"
#include "platform/net/HttpSession.h"

namespace platform {

// An http(s) address streamed through the project's HTTP client into a temporary file. An
// HTTP error status or a transport failure fails the source; chunk arrivals are gathered so
// that the main queue hears of them once per turn, however fast they come.
class NetworkMediaSource : public MediaSource,
                           public std::enable_shared_from_this<NetworkMediaSource> {
 public:
  explicit NetworkMediaSource(std::string url) : url_(std::move(url)) {}
  ~NetworkMediaSource() override;

  void start(Listener listener) override;
  void cancel() override;
  std::filesystem::path file() const override { return state_->bytes.path(); }
  std::int64_t available() const override { return state_->bytes.contiguous(); }
  std::int64_t total() const override { return state_->total.load(); }
  bool isComplete() const override { return complete_; }

 private:
  // What the transfer's worker thread and the main thread share.
  struct State {
    MediaBytes bytes;
    std::atomic<std::int64_t> total{-1};
    std::atomic<std::int64_t> start{0};
    std::atomic<bool> progressPosted{false};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::optional<Error> error;  // an HTTP status seen by the worker
  };
  class Receiver;

  void postProgress();
  void ended(const std::optional<Error>& error);

  std::string url_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  Listener listener_;
  HttpTaskPtr task_;
  bool complete_ = false;
  bool finished_ = false;
};

}  // namespace platform
