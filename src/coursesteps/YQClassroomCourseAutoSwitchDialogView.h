#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Timer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class Window;
}  // namespace platform

// Tells the child which step comes next and moves on by itself after three seconds unless
// "不，再学一次" is tapped. It only counts and reports: the screen that shows it decides what
// the switch and the cancel do. Callers make one, keep it, and set the step and both blocks
// again before each `show`.
class YQClassroomCourseAutoSwitchDialogView : public platform::View {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr int kCountFrom = 3;

  YQClassroomCourseAutoSwitchDialogView();
  ~YQClassroomCourseAutoSwitchDialogView() override;
  std::string className() const override { return "YQClassroomCourseAutoSwitchDialogView"; }

  // The coming step; sets the announcement.
  void setSwitchProgress(int step);
  int switchProgress() const { return switchProgress_; }
  std::function<void()> didCancel;
  std::function<void()> didAutoSwitch;
  // From `show` until the cancel button is tapped; the fade-out switches only while it holds.
  bool autoSwitch = false;

  void show();
  void dismiss();
  void cancelAction(platform::Control& sender);

  // The dialog's own window while shown.
  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  // The veil under the card: while shown, the view the dialog lies on.
  std::shared_ptr<platform::View> backgroundView();
  const std::shared_ptr<platform::ImageView>& dialogView() const { return dialogView_; }
  const std::shared_ptr<platform::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<platform::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }
  // Whether the countdown is running.
  bool isCounting() const { return timer_ != nullptr; }

  // The announcement for a step; empty for a step that has none.
  static std::string textForStep(int step);

 protected:
  void updateConstraints() override;

 private:
  void startTimer();
  void stopTimer();
  void countDown();

  int switchProgress_ = 0;
  int kCountTimes = 0;
  platform::TimerPtr timer_;
  // The application keeps a shown window and the window the dialog; the dialog only refers to
  // it, so a dialog whose owner has gone is not kept alive by its own window.
  std::weak_ptr<platform::Window> window_;
  // Held until the window's tree holds it, since it holds the dialog while shown.
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::ImageView> dialogView_;
  std::shared_ptr<platform::Label> textLabel_;
  std::shared_ptr<platform::Label> countLabel_;
  std::shared_ptr<platform::Button> cancelButton_;
  bool constrained_ = false;
};
