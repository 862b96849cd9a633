/*
 * Carries a delegate's answers to the asset's handlers until the request is finished, failed or
 * cancelled. Whichever of the three comes first wins: each checks open(), sets its flag and takes
 * the sink from the data request, so that later bytes are dropped.
 */
#include "platform/media/ResourceLoadingRequest.h"

#include "platform/base/Log.h"

namespace platform {

void ResourceLoadingRequest::DataRequest::respondWithData(std::string_view data) {
  if (!sink_ || data.empty()) return;
  const auto offset = currentOffset_;
  // The offset moves on before the sink runs, so a sink that reads currentOffset sees the position
  // after this data. With a requested offset of 100, a first answer of 50 bytes reaches the sink
  // with 100 and leaves 150.
  currentOffset_ += static_cast<std::int64_t>(data.size());
  sink_(offset, data);
}

ResourceLoadingRequest::ResourceLoadingRequest(std::string url, bool wantsContentInformation,
                                               std::optional<DataRequest> dataRequest,
                                               Handlers handlers)
    : url_(std::move(url)), data_(std::move(dataRequest)), handlers_(std::move(handlers)) {
  if (wantsContentInformation) info_ = ContentInformationRequest{};
  if (data_) data_->sink_ = handlers_.data;
}

ResourceLoadingRequest::ContentInformationRequest*
ResourceLoadingRequest::contentInformationRequest() {
  return info_ ? &*info_ : nullptr;
}

ResourceLoadingRequest::DataRequest* ResourceLoadingRequest::dataRequest() {
  return data_ ? &*data_ : nullptr;
}

void ResourceLoadingRequest::finishLoading() {
  if (!open()) {
    Log::debug("media: a loading request was finished twice or after it was cancelled");
    return;
  }
  // Set before the handler runs, so a second finish from inside it stops at the check above.
  finished_ = true;
  if (data_) data_->sink_ = nullptr;
  if (handlers_.finished) handlers_.finished(*this);
}

void ResourceLoadingRequest::finishLoadingWithError(const Error& error) {
  if (!open()) return;
  finished_ = true;
  if (data_) data_->sink_ = nullptr;
  if (handlers_.failed) handlers_.failed(*this, error);
}

void ResourceLoadingRequest::markCancelled() {
  if (!open()) return;
  cancelled_ = true;
  if (data_) data_->sink_ = nullptr;
}

}  // namespace platform
