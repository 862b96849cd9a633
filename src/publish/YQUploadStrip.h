#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class Window;
class Label;
}  // namespace platform

// The black strip over the status bar that shows the current upload's percentage while the
// reading circle is shown. It exists only while the upload queue has a task current: made when
// first slid in, taken away when the queue has nothing current.
class YQUploadStrip {
 public:
  static constexpr double kStatusHeight = 20;
  static constexpr double kSlideDuration = 0.7;

  // Makes the strip unless it is there, puts it above the screen and slides it in.
  void slideIn(std::int64_t percent);
  // Slides the strip out of sight, keeping it.
  void slideOut();
  // Takes the strip away.
  void drop();
  // "视频上传中 N%", when the strip is there.
  void showProgress(std::int64_t percent);

  // The strip and its text while there, else nothing.
  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<platform::Label>& tipLabel() const { return tipLabel_; }

 private:
  void make(std::int64_t percent);

  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::Label> tipLabel_;
};
