/*
 * Measures the file once in start() and posts the outcome to the main queue. A missing path,
 * something other than a regular file, or an empty file is reported as failed; otherwise the
 * source is marked complete and the listener told.
 */
#include "platform/media/FileMediaSource.h"

#include "platform/base/MainQueue.h"
#include "platform/media/MediaError.h"

namespace platform {

void FileMediaSource::start(Listener listener) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path_, error);
  // Weak, so a waiting report does not keep the source alive; if the source is gone or cancelled
  // by then, nothing is reported.
  std::weak_ptr<FileMediaSource> weak = weak_from_this();
  if (error || !std::filesystem::is_regular_file(path_, error)) {
    MainQueue::shared().async([weak, listener] {
      auto self = weak.lock();
      if (self && !self->cancelled_ && listener.failed) {
        listener.failed(MediaError::make(MediaError::kFileNotFound, "no such file"));
      }
    });
    return;
  }
  size_ = static_cast<std::int64_t>(size);
  if (size_ == 0) {
    // Nothing to read is a damaged file, not media of no length.
    MainQueue::shared().async([weak, listener] {
      auto self = weak.lock();
      if (self && !self->cancelled_ && listener.failed) {
        listener.failed(MediaError::make(MediaError::kCannotDecode, "empty file"));
      }
    });
    return;
  }
  MainQueue::shared().async([weak, listener] {
    auto self = weak.lock();
    if (!self || self->cancelled_) return;
    self->complete_ = true;
    if (listener.completed) listener.completed();
  });
}

}  // namespace platform
