#pragma once

// The queue of recorded videos waiting for upload (a stand-in until publishing lands).
class YQUploadManager {
 public:
  static YQUploadManager& manager();
  // Starts the next pending upload when none is running.
  void startUploadTask();
  int startCount() const { return startCount_; }
  void resetForTesting() { startCount_ = 0; }

 private:
  YQUploadManager() = default;
  int startCount_ = 0;
};
