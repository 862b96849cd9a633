#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Error.h"

namespace platform {

// One request of an asset on a private scheme for information about its resource or for a
// range of its bytes, which the application's loader delegate answers on the main queue: it
// fills the content information, responds with data (any number of times, in order) and
// finishes the request, or fails it. The asset may cancel a request it no longer needs; the
// delegate then hears didCancelLoadingRequest and further answers are ignored.
class ResourceLoadingRequest {
 public:
  struct ContentInformationRequest {
    std::string contentType;  // a type identifier ("public.mpeg-4")
    std::int64_t contentLength = 0;
    bool byteRangeAccessSupported = false;
  };

  class DataRequest {
   public:
    DataRequest(std::int64_t requestedOffset, std::int64_t requestedLength, bool toEnd)
        : requestedOffset_(requestedOffset),
          requestedLength_(requestedLength),
          toEnd_(toEnd),
          currentOffset_(requestedOffset) {}

    std::int64_t requestedOffset() const { return requestedOffset_; }
    std::int64_t requestedLength() const { return requestedLength_; }
    bool requestsAllDataToEndOfResource() const { return toEnd_; }
    // Where the next answered bytes go: the requested offset plus what was answered so far.
    std::int64_t currentOffset() const { return currentOffset_; }
    void respondWithData(std::string_view data);

   private:
    friend class ResourceLoadingRequest;
    std::int64_t requestedOffset_;
    std::int64_t requestedLength_;
    bool toEnd_;
    std::int64_t currentOffset_;
    std::function<void(std::int64_t offset, std::string_view data)> sink_;
  };

  // The asset's side: where answers go.
  struct Handlers {
    std::function<void(std::int64_t offset, std::string_view data)> data;
    std::function<void(ResourceLoadingRequest&)> finished;
    std::function<void(ResourceLoadingRequest&, const Error&)> failed;
  };

  ResourceLoadingRequest(std::string url, bool wantsContentInformation,
                         std::optional<DataRequest> dataRequest, Handlers handlers);
  ResourceLoadingRequest(const ResourceLoadingRequest&) = delete;
  ResourceLoadingRequest& operator=(const ResourceLoadingRequest&) = delete;

  const std::string& url() const { return url_; }
  // Absent when the asset does not ask for it.
  ContentInformationRequest* contentInformationRequest();
  DataRequest* dataRequest();

  void finishLoading();
  void finishLoadingWithError(const Error& error);
  bool isFinished() const { return finished_; }
  bool isCancelled() const { return cancelled_; }

  // The asset's side.
  void markCancelled();
  const std::optional<ContentInformationRequest>& contentInformation() const { return info_; }

 private:
  bool open() const { return !finished_ && !cancelled_; }

  std::string url_;
  std::optional<ContentInformationRequest> info_;
  std::optional<DataRequest> data_;
  Handlers handlers_;
  bool finished_ = false;
  bool cancelled_ = false;
};

using ResourceLoadingRequestPtr = std::shared_ptr<ResourceLoadingRequest>;

}  // namespace platform
