/*
 * Keeps the state an output shares with its session behind one mutex, and passes jobs to the
 * delegate's queue while counting those not yet finished.
 */
#include "platform/media/CaptureOutput.h"

namespace platform {

CaptureOutput::CaptureOutput(MediaType takes) : takes_(takes) {}

std::shared_ptr<CaptureConnection> CaptureOutput::connectionWithMediaType(MediaType type) const {
  std::lock_guard lock(mutex_);
  if (!inSession_ || !connection_ || connection_->mediaType() != type) return nullptr;
  return connection_;
}

void CaptureOutput::drain() {
  // queue() copies the pointer and releases mutex_ before the wait, so a queued job that takes the
  // same lock can still finish.
  if (auto q = queue()) q->sync([] {});
}

void CaptureOutput::deliver(const std::shared_ptr<SerialQueue>& queue, bool dropWhenBusy,
                            std::function<void()> job) {
  if (!queue) return;
  if (dropWhenBusy && waiting_->load() > 0) return;  // the delegate is still on the last one
  // The count falls only after job() returns, so a running job counts as busy too, not just one
  // still queued.
  ++*waiting_;
  queue->async([waiting = waiting_, job = std::move(job)] {
    job();
    --*waiting;
  });
}

void CaptureOutput::setQueue(std::shared_ptr<SerialQueue> queue) {
  std::lock_guard lock(mutex_);
  queue_ = std::move(queue);
}

std::shared_ptr<SerialQueue> CaptureOutput::queue() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

bool CaptureOutput::belongsToSession() const {
  std::lock_guard lock(mutex_);
  return inSession_;
}

void CaptureOutput::setBelongsToSession(bool belongs) {
  std::lock_guard lock(mutex_);
  inSession_ = belongs;
}

}  // namespace platform
