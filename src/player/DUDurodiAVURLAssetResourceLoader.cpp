/*
 * Answers a media item's loading requests from one growing download. Requests wait in
 * requestList_; the first one starts the task, and each report from the task walks the list again,
 * handing over the bytes that have arrived and dropping the requests that are complete. When the
 * task ends or fails, failure_ is kept, so whatever the held bytes cannot satisfy gets an error,
 * both then and for requests added later.
 */
#include "player/DUDurodiAVURLAssetResourceLoader.h"

#include <algorithm>
#include <limits>

#include "platform/media/ResourceLoader.h"
#include "platform/media/TypeIdentifiers.h"

using platform::ResourceLoadingRequest;
using platform::ResourceLoadingRequestPtr;

DUDurodiAVURLAssetResourceLoader::DUDurodiAVURLAssetResourceLoader(std::string originalURL)
    : originalURL_(std::move(originalURL)) {}

void DUDurodiAVURLAssetResourceLoader::cancleTask() {
  // task_ stays set after the cancel, so a later request does not start a second download.
  if (task_) task_->setCancel(true);
}

bool DUDurodiAVURLAssetResourceLoader::shouldWaitForLoadingOfRequestedResource(
    platform::ResourceLoader&, const ResourceLoadingRequestPtr& request) {
  addLoadingRequest(request);
  return true;
}

void DUDurodiAVURLAssetResourceLoader::didCancelLoadingRequest(
    platform::ResourceLoader&, const ResourceLoadingRequestPtr& request) {
  removeLoadingRequest(request);
}

void DUDurodiAVURLAssetResourceLoader::addLoadingRequest(const ResourceLoadingRequestPtr& request) {
  // Queued before the list is processed, so the new request itself can be answered at once from
  // bytes already held.
  requestList_.push_back(request);
  if (task_ && task_->cacheLength > 0) processRequestList();
  if (!task_) {
    newTaskWithLoadingRequest(request, true, 0);
  } else if (failure_) {
    failUnanswerable();
  }
}

void DUDurodiAVURLAssetResourceLoader::removeLoadingRequest(
    const ResourceLoadingRequestPtr& request) {
  std::erase(requestList_, request);
}

void DUDurodiAVURLAssetResourceLoader::newTaskWithLoadingRequest(
    const ResourceLoadingRequestPtr& request, bool cache, std::int64_t offset) {
  std::uint64_t knownLength = 0;
  if (task_) {
    knownLength = task_->fileLength;
    task_->setCancel(true);
  }
  // An error left from an earlier task would make addLoadingRequest fail requests the new one can
  // still answer.
  failure_.reset();
  task_ = std::make_shared<DUDurodiAVURLAssetRequestTask>();
  task_->requestURL = request->url();
  // Every loader fetches its own item's address, whatever scheme another item stored.
  task_->originalURL = originalURL_;
  // A negative offset becomes 0 here; converted directly it would turn into a huge unsigned
  // position.
  task_->requestOffset = static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0));
  task_->cache = cache;
  task_->fileLength = knownLength;
  // Empty unless a shared_ptr owns the loader, and then no report of the task would arrive.
  task_->delegate = weak_from_this();
  task_->start();
  seekRequired = false;
}

void DUDurodiAVURLAssetResourceLoader::processRequestList() {
  // The walk uses a copy and the erase below works on the live list, so a request added by a
  // callback meanwhile stays queued and the iteration stays valid.
  const auto pending = requestList_;
  std::vector<ResourceLoadingRequestPtr> done;
  for (const auto& request : pending) {
    if (request->isFinished() || request->isCancelled()) {
      done.push_back(request);
      continue;
    }
    if (finishLoadingWithLoadingRequest(*request)) done.push_back(request);
  }
  std::erase_if(requestList_, [&](const ResourceLoadingRequestPtr& request) {
    return std::find(done.begin(), done.end(), request) != done.end();
  });
}

bool DUDurodiAVURLAssetResourceLoader::finishLoadingWithLoadingRequest(
    const ResourceLoadingRequest& constRequest) {
  auto& request = const_cast<ResourceLoadingRequest&>(constRequest);
  if (auto* info = request.contentInformationRequest()) {
    info->contentType = platform::TypeIdentifiers::preferredIdentifierForMIMEType(kContentMIMEType);
    info->byteRangeAccessSupported = true;
    info->contentLength = static_cast<std::int64_t>(task_->fileLength);
  }
  auto* data = request.dataRequest();
  // A request for content information alone waits only for the length, or for the task to finish
  // without one.
  if (!data) {
    if (task_->fileLength == 0 && !task_->finished()) return false;
    request.finishLoading();
    return true;
  }
  // A request partly answered before goes on from its current offset; 0 there means to begin at
  // the requested one.
  const auto start = static_cast<std::uint64_t>(
      data->currentOffset() != 0 ? data->currentOffset() : data->requestedOffset());
  const std::uint64_t cachedEnd = task_->requestOffset + task_->cacheLength;
  std::uint64_t requestedEnd;
  // With the length unknown and the transfer running, the end is the largest value, so an
  // open-ended request cannot complete early.
  if (data->requestsAllDataToEndOfResource()) {
    requestedEnd = task_->fileLength > 0 ? task_->fileLength
                   : task_->finished()   ? cachedEnd
                                         : std::numeric_limits<std::uint64_t>::max();
  } else {
    const auto offset =
        static_cast<std::uint64_t>(std::max<std::int64_t>(data->requestedOffset(), 0));
    const auto length =
        static_cast<std::uint64_t>(std::max<std::int64_t>(data->requestedLength(), 0));
    requestedEnd = length > std::numeric_limits<std::uint64_t>::max() - offset
                       ? std::numeric_limits<std::uint64_t>::max()
                       : offset + length;
  }
  // A start equal to cachedEnd passes, since nothing may be left to send and the request can still
  // complete below.
  if (start > cachedEnd || start < task_->requestOffset) return false;
  // Never past the requested range.
  const std::uint64_t end = std::min(cachedEnd, requestedEnd);
  if (end > start) {
    const auto bytes = task_->readData(start - task_->requestOffset, end - start);
    if (!bytes.empty()) data->respondWithData(bytes);
    if (bytes.size() < end - start) return false;
  }
  // For 500 bytes from 1000 the end is 1500: with data held up to 1200 the request gets 200 bytes
  // and stays queued; from 1500 on it completes.
  if (cachedEnd >= requestedEnd) {
    request.finishLoading();
    return true;
  }
  return false;
}

void DUDurodiAVURLAssetResourceLoader::requestTaskDidUpdateCache() {
  processRequestList();
  auto listener = delegate.lock();
  if (!listener || !task_) return;
  // Also keeps the unsigned subtraction below from wrapping and the division from having a zero
  // divisor.
  if (task_->fileLength <= task_->requestOffset) return;  // the length is not known yet
  listener->resourceLoader(*this,
                           static_cast<double>(task_->cacheLength) /
                               static_cast<double>(task_->fileLength - task_->requestOffset));
}

// Set after a full download too: failUnanswerable first completes the requests the file covers, so
// the error reaches only those left over.
void DUDurodiAVURLAssetResourceLoader::requestTaskDidFinishLoadingWithCache(bool) {
  // Whatever is not there now will never arrive.
  failure_ = platform::Error::net(platform::Error::kNetworkConnectionLost,
                                  "the media download ended short of the file");
  failUnanswerable();
}

void DUDurodiAVURLAssetResourceLoader::requestTaskDidFailWithError(const platform::Error& error) {
  failure_ = error;
  failUnanswerable();
}

void DUDurodiAVURLAssetResourceLoader::failUnanswerable() {
  if (!failure_) return;
  processRequestList();
  // The list is emptied before any error goes out, so callbacks that add or remove requests do not
  // disturb this loop.
  const auto pending = std::exchange(requestList_, {});
  for (const auto& request : pending) {
    if (!request->isFinished() && !request->isCancelled())
      request->finishLoadingWithError(*failure_);
  }
}
