#pragma once

// The queue of recorded videos waiting for upload (a stand-in until publishing lands).
class YQUploadManager {
 public:
  static YQUploadManager& manager();
  // Starts the next pending upload when none is running.
  void startUploadTask();
  // Shows the progress strip of the running upload (starting the next pending one first);
  // hides it again, the uploads going on.
  void showTaskHud() { ++showTaskHudCount_; }
  void hideTaskHud() { ++hideTaskHudCount_; }
  int startCount() const { return startCount_; }
  int showTaskHudCount() const { return showTaskHudCount_; }
  int hideTaskHudCount() const { return hideTaskHudCount_; }
  void resetForTesting() { startCount_ = showTaskHudCount_ = hideTaskHudCount_ = 0; }

 private:
  YQUploadManager() = default;
  int startCount_ = 0;
  int showTaskHudCount_ = 0;
  int hideTaskHudCount_ = 0;
};
