#pragma once

class DUDurodiAVURLAssetResourceLoader;

// Hears how far a caching item's download has got.
class DUDurodiAVURLAssetResourceLoaderDelegate {
 public:
  virtual ~DUDurodiAVURLAssetResourceLoaderDelegate() = default;
  // The fraction of the file downloaded, after every update of the temporary file.
  virtual void resourceLoader(DUDurodiAVURLAssetResourceLoader& loader, double cacheProgress) = 0;
};
