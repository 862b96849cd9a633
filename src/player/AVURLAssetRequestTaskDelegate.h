#pragma once

#include "platform/net/Error.h"

// What a media download task tells its owner, on the main queue. Every method but the first
// is optional; a cancelled task sends nothing more.
class AVURLAssetRequestTaskDelegate {
 public:
  virtual ~AVURLAssetRequestTaskDelegate() = default;
  // New bytes are in the temporary file.
  virtual void requestTaskDidUpdateCache() = 0;
  virtual void requestTaskDidReceiveResponse() {}
  virtual void requestTaskDidFinishLoadingWithCache(bool /*cache*/) {}
  virtual void requestTaskDidFailWithError(const platform::Error& /*error*/) {}
};
