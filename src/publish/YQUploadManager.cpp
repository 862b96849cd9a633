#include "publish/YQUploadManager.h"

YQUploadManager& YQUploadManager::manager() {
  static YQUploadManager shared;
  return shared;
}

void YQUploadManager::startUploadTask() { ++startCount_; }
