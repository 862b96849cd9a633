#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "publish/YQUploadTask.h"

class YQAliyunViewModel;
class YQContentApi;
namespace platform {
class Window;
class Label;
}  // namespace platform

// The process-wide queue of recorded videos waiting to be uploaded and published: one task at
// a time, its upload state stored in the signed-in user's table ("YQUploadManager" + user id,
// row key the file's name) after the initiation and after every part, so that an interrupted
// upload goes on after a restart. While the reading circle is shown, a black strip over the
// status bar shows the upload's percentage.
class YQUploadManager {
 public:
  static constexpr double kStatusHeight = 20;
  static constexpr double kSlideDuration = 0.7;

  static YQUploadManager& manager();
  // Drops the instance (cancelling its upload); the next manager() makes a fresh one over the
  // home of the moment.
  static void resetForTesting();

  // Appends the task, stores its row and starts the queue.
  void addUploadTask(const YQUploadTaskPtr& task);
  // Starts the next task when none is current.
  void startUploadTask();
  // Starts the queue, then slides the strip in when a task is current.
  void showTaskHud();
  // Slides the strip out.
  void hideTaskHud();

  const std::optional<std::string>& userId() const { return userId_; }
  // Copies, so that the upload thread's changes never race with the caller.
  std::vector<YQUploadTaskPtr> uploadTasks();
  YQUploadTaskPtr currentTask();
  std::int64_t currentTaskProgress() const { return currentTaskProgress_; }
  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<platform::Label>& tipLabel() const { return tipLabel_; }

  // Stand-in counters, kept until the queue is built.
  int startCount() const { return startCount_; }
  int showTaskHudCount() const { return showTaskHudCount_; }
  int hideTaskHudCount() const { return hideTaskHudCount_; }

  YQUploadManager();
  ~YQUploadManager();
  YQUploadManager(const YQUploadManager&) = delete;
  YQUploadManager& operator=(const YQUploadManager&) = delete;

 private:
  std::optional<std::string> userId_;
  std::int64_t currentTaskProgress_ = 0;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::Label> tipLabel_;
  int startCount_ = 0;
  int showTaskHudCount_ = 0;
  int hideTaskHudCount_ = 0;
};
