#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/SerialQueue.h"
#include "platform/media/CaptureConnection.h"
#include "platform/media/SampleBuffer.h"

namespace platform {

class CaptureSession;

// What a capture session feeds: each output takes the buffers of its media type and hands
// them, or what it reads from them, to its delegate on the serial queue its owner gives.
class CaptureOutput : public std::enable_shared_from_this<CaptureOutput> {
 public:
  explicit CaptureOutput(MediaType takes);
  virtual ~CaptureOutput() = default;
  CaptureOutput(const CaptureOutput&) = delete;
  CaptureOutput& operator=(const CaptureOutput&) = delete;

  // The media type of the buffers it takes (a metadata output takes video frames).
  MediaType takes() const { return takes_; }
  // Its connection for `type` while it belongs to a session; nothing otherwise.
  std::shared_ptr<CaptureConnection> connectionWithMediaType(MediaType type) const;

 protected:
  friend class CaptureSession;
  // A buffer of the session, on the session's capture thread.
  virtual void take(const SampleBufferPtr& buffer) = 0;
  // Returns once everything handed to the delegate's queue so far has run.
  void drain();
  // Runs `job` on the delegate's queue unless one delivery is still waiting there and late
  // buffers are dropped.
  void deliver(const std::shared_ptr<SerialQueue>& queue, bool dropWhenBusy,
               std::function<void()> job);
  void setQueue(std::shared_ptr<SerialQueue> queue);
  std::shared_ptr<SerialQueue> queue() const;
  bool belongsToSession() const;
  void setBelongsToSession(bool belongs);

  mutable std::mutex mutex_;
  std::shared_ptr<CaptureConnection> connection_;

 private:
  MediaType takes_;
  std::shared_ptr<SerialQueue> queue_;
  bool inSession_ = false;
  std::shared_ptr<std::atomic<int>> waiting_ = std::make_shared<std::atomic<int>>(0);
};

using CaptureOutputPtr = std::shared_ptr<CaptureOutput>;

}  // namespace platform
