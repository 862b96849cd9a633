/*
 * Fetches a resource through the loader's delegate and keeps its bytes by offset. A short first
 * request brings the content information that sets `total_`; `requestFinished` then asks for the
 * whole, and after a seek through `requestFrom` it goes back for what is missing before that
 * point. Bytes arrive in `received`, which stores them before telling the listener. The request
 * handlers hold the source weakly, and `stopped_`, set by `fail` or `cancel`, makes later answers
 * do nothing.
 */
#include "platform/media/LoaderMediaSource.h"

#include <algorithm>
#include <limits>

#include "platform/base/MainQueue.h"
#include "platform/media/MediaError.h"

namespace platform {

namespace {
constexpr std::int64_t kFirstRequestLength = 2;
}

LoaderMediaSource::~LoaderMediaSource() { cancel(); }

std::int64_t LoaderMediaSource::available() const {
  const auto have = bytes_.contiguous();
  return total_ >= 0 ? std::min(have, total_) : have;
}

// Gives an end offset, not a count: with 600 to 799 stored, asking from 600 gives 800.
std::int64_t LoaderMediaSource::availableFrom(std::int64_t offset) const {
  const auto end = bytes_.contiguousFrom(offset);
  return total_ >= 0 ? std::min(end, total_) : end;
}

void LoaderMediaSource::requestFrom(std::int64_t offset) {
  // Until the length is known there is no range to ask for, so an early seek is dropped.
  if (stopped_ || complete_ || total_ <= 0 || offset >= total_) return;
  if (bytes_.contiguousFrom(offset) > offset) return;  // already there
  cancelOpenRequests();
  issue(false, offset, total_ - offset, false);
}

void LoaderMediaSource::cancelOpenRequests() {
  auto delegate = loader_.delegate();
  for (auto& request : requests_) {
    if (request->isFinished() || request->isCancelled()) continue;
    // Marked before the delegate is told; the check above keeps it from being told twice about one
    // request.
    request->markCancelled();
    if (delegate) delegate->didCancelLoadingRequest(loader_, request);
  }
}

void LoaderMediaSource::start(Listener listener) {
  listener_ = std::move(listener);
  // Needs the source to be owned by a `shared_ptr` already, or the queued block finds nothing to
  // lock.
  std::weak_ptr<LoaderMediaSource> weak = weak_from_this();
  MainQueue::shared().async([weak] {
    if (auto self = weak.lock()) self->issue(true, 0, kFirstRequestLength, false);
  });
}

void LoaderMediaSource::issue(bool contentInformation, std::int64_t offset, std::int64_t length,
                              bool toEnd) {
  if (stopped_) return;
  auto delegate = loader_.delegate();
  if (!delegate) {
    fail(MediaError::make(MediaError::kNoResourceLoader, "no loader for " + url_));
    return;
  }
  std::weak_ptr<LoaderMediaSource> weak = weak_from_this();
  ResourceLoadingRequest::Handlers handlers;
  handlers.data = [weak](std::int64_t at, std::string_view data) {
    if (auto self = weak.lock()) self->received(at, data);
  };
  handlers.finished = [weak](ResourceLoadingRequest& request) {
    if (auto self = weak.lock()) self->requestFinished(request);
  };
  handlers.failed = [weak](ResourceLoadingRequest&, const Error& error) {
    if (auto self = weak.lock()) self->fail(error);
  };
  auto request = std::make_shared<ResourceLoadingRequest>(
      url_, contentInformation, ResourceLoadingRequest::DataRequest(offset, length, toEnd),
      std::move(handlers));
  // Kept before the delegate is asked, so that an answer given during that call already finds the
  // request in the list.
  requests_.push_back(request);
  // A delegate that declines but has already finished the request has answered it, which is no
  // failure.
  if (!delegate->shouldWaitForLoadingOfRequestedResource(loader_, request) &&
      !request->isFinished()) {
    request->markCancelled();
    fail(MediaError::make(MediaError::kNoResourceLoader, "the loader declined " + url_));
  }
}

void LoaderMediaSource::received(std::int64_t offset, std::string_view data) {
  if (stopped_) return;
  if (!bytes_.write(offset, data)) {
    fail(Error::net(Error::kCannotWriteToFile, "cannot keep the media bytes"));
    return;
  }
  if (listener_.progressed) listener_.progressed();
}

void LoaderMediaSource::requestFinished(ResourceLoadingRequest& request) {
  if (stopped_) return;
  if (const auto& info = request.contentInformation()) {
    if (info->contentLength > 0) total_ = info->contentLength;
    if (listener_.progressed) listener_.progressed();
    // The first answer tells the length; the whole resource is asked next.
    if (total_ > kFirstRequestLength) {
      issue(false, 0, total_, false);
    } else if (total_ < 0) {
      // The length is still unknown: everything to the end is asked for, and the bytes received
      // settle it.
      issue(false, 0, std::numeric_limits<std::int64_t>::max(), true);
    } else {
      complete_ = bytes_.contiguous() >= total_;
      if (complete_ && listener_.completed) listener_.completed();
    }
    return;
  }
  const auto* data = request.dataRequest();
  // With no length declared, what has arrived without a gap from the start becomes the total.
  if (total_ < 0) total_ = bytes_.contiguous();
  const auto wantedEnd = data->requestsAllDataToEndOfResource()
                             ? total_
                             : data->requestedOffset() + data->requestedLength();
  if (data->currentOffset() < std::min(wantedEnd, total_)) {
    fail(MediaError::make(MediaError::kCannotDecode, "the loader finished short of the length"));
    return;
  }
  if (bytes_.contiguous() >= total_) {
    complete_ = true;
    if (listener_.completed) listener_.completed();
    return;
  }
  // A request from a later point is done: the part before it is asked for next.
  const bool open = std::any_of(requests_.begin(), requests_.end(), [](const auto& r) {
    return !r->isFinished() && !r->isCancelled();
  });
  // With a total of 1000, a seek to 600 and 200 bytes held from the start, this asks for 800 bytes
  // from 200.
  if (!open) issue(false, bytes_.contiguous(), total_ - bytes_.contiguous(), false);
}

void LoaderMediaSource::fail(const Error& error) {
  if (stopped_) return;
  // Set before the listener is called, so a failure is reported once. Unlike `cancel`, the
  // delegate is not told.
  stopped_ = true;
  for (auto& request : requests_) request->markCancelled();
  if (listener_.failed) listener_.failed(error);
}

void LoaderMediaSource::cancel() {
  if (stopped_) return;
  stopped_ = true;
  cancelOpenRequests();
}

}  // namespace platform
