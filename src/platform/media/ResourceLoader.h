#pragma once

#include <memory>

#include "platform/media/ResourceLoaderDelegate.h"

namespace platform {

// An asset's resource loader: holds the delegate (weakly, as the phone does; the application
// keeps it alive, for example as an object attached to the player item).
class ResourceLoader {
 public:
  void setDelegate(std::weak_ptr<ResourceLoaderDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<ResourceLoaderDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<ResourceLoaderDelegate> delegate_;
};

}  // namespace platform
