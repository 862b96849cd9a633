#pragma once

#include "platform/media/ResourceLoadingRequest.h"

namespace platform {

class ResourceLoader;

// What an application implements to feed assets on a private scheme. Called on the main queue.
class ResourceLoaderDelegate {
 public:
  virtual ~ResourceLoaderDelegate() = default;
  // True when the delegate takes the request and will finish or fail it later (or now).
  virtual bool shouldWaitForLoadingOfRequestedResource(ResourceLoader&,
                                                       const ResourceLoadingRequestPtr&) {
    return false;
  }
  virtual void didCancelLoadingRequest(ResourceLoader&, const ResourceLoadingRequestPtr&) {}
};

}  // namespace platform
