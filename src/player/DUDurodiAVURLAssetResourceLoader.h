#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/ResourceLoaderDelegate.h"
#include "player/AVURLAssetRequestTaskDelegate.h"
#include "player/DUDurodiAVURLAssetRequestTask.h"
#include "player/DUDurodiAVURLAssetResourceLoaderDelegate.h"

// Feeds one streaming item's asset: runs one download of the whole file from the item's own
// address into a temporary file, and answers the asset's loading requests from that file as
// it grows. A download that fails (or ends short of its length) fails every request it can no
// longer answer, so the item fails and the players' failure rules run.
class DUDurodiAVURLAssetResourceLoader
    : public platform::ResourceLoaderDelegate,
      public AVURLAssetRequestTaskDelegate,
      public std::enable_shared_from_this<DUDurodiAVURLAssetResourceLoader> {
 public:
  static constexpr const char* kContentMIMEType = "video/mp4";

  // `originalURL` is the address the download fetches (the item's own, with its own scheme).
  explicit DUDurodiAVURLAssetResourceLoader(std::string originalURL = {});

  std::weak_ptr<DUDurodiAVURLAssetResourceLoaderDelegate> delegate;
  bool seekRequired = false;
  const std::vector<platform::ResourceLoadingRequestPtr>& requestList() const {
    return requestList_;
  }
  const std::shared_ptr<DUDurodiAVURLAssetRequestTask>& requestTask() const { return task_; }
  const std::string& originalURL() const { return originalURL_; }

  // Stops the download; the loader then answers only from the bytes it has.
  void cancleTask();

  // The asset's side.
  bool shouldWaitForLoadingOfRequestedResource(
      platform::ResourceLoader& loader,
      const platform::ResourceLoadingRequestPtr& request) override;
  void didCancelLoadingRequest(platform::ResourceLoader& loader,
                               const platform::ResourceLoadingRequestPtr& request) override;

  // The task's side.
  void requestTaskDidUpdateCache() override;
  void requestTaskDidFinishLoadingWithCache(bool cache) override;
  void requestTaskDidFailWithError(const platform::Error& error) override;

 private:
  void addLoadingRequest(const platform::ResourceLoadingRequestPtr& request);
  void removeLoadingRequest(const platform::ResourceLoadingRequestPtr& request);
  void processRequestList();
  void newTaskWithLoadingRequest(const platform::ResourceLoadingRequestPtr& request, bool cache,
                                 std::int64_t offset);
  bool finishLoadingWithLoadingRequest(const platform::ResourceLoadingRequest& request);
  // After the download ended or failed: fails the requests that can no longer be answered.
  void failUnanswerable();

  std::string originalURL_;
  std::vector<platform::ResourceLoadingRequestPtr> requestList_;
  std::shared_ptr<DUDurodiAVURLAssetRequestTask> task_;
  std::optional<platform::Error> failure_;
};
