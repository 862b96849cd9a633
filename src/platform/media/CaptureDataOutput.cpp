/*
 * Passes sample buffers on to a weakly held delegate through the queue set with it. take() copies
 * the settings under mutex_ and leaves the call itself to deliver(), so the delegate runs without
 * that lock held.
 */
#include "platform/media/CaptureDataOutput.h"

namespace platform {

CaptureDataOutput::CaptureDataOutput(MediaType type)
    : CaptureOutput(type), discardsLate_(type == MediaType::Video) {
  connection_ = std::make_shared<CaptureConnection>(type);
}

std::shared_ptr<CaptureDataOutput> CaptureDataOutput::videoDataOutput() {
  return std::make_shared<CaptureDataOutput>(MediaType::Video);
}

std::shared_ptr<CaptureDataOutput> CaptureDataOutput::audioDataOutput() {
  return std::make_shared<CaptureDataOutput>(MediaType::Audio);
}

void CaptureDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureSampleBufferDelegate> delegate,
                                                std::shared_ptr<SerialQueue> queue) {
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  setQueue(std::move(queue));
}

bool CaptureDataOutput::alwaysDiscardsLateVideoFrames() const {
  std::lock_guard lock(mutex_);
  return discardsLate_;
}

void CaptureDataOutput::setAlwaysDiscardsLateVideoFrames(bool discards) {
  std::lock_guard lock(mutex_);
  // Stays false for audio whatever is asked, because a dropped sound buffer would leave a gap.
  discardsLate_ = discards && takes() == MediaType::Video;
}

void CaptureDataOutput::take(const SampleBufferPtr& buffer) {
  std::weak_ptr<CaptureSampleBufferDelegate> delegate;
  bool dropWhenBusy;
  std::shared_ptr<CaptureConnection> connection;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
    dropWhenBusy = discardsLate_;
    connection = connection_;
  }
  // The queued work holds the output and the delegate weakly: waiting buffers keep neither alive,
  // and if either is gone when its turn comes, the buffer is skipped.
  std::weak_ptr<CaptureOutput> self = shared_from_this();
  deliver(queue(), dropWhenBusy, [self, delegate, buffer, connection] {
    auto output = self.lock();
    auto listener = delegate.lock();
    if (output && listener)
      listener->captureOutputDidOutputSampleBuffer(*output, buffer, *connection);
  });
}

}  // namespace platform
