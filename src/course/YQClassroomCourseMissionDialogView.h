#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "records/YQCourseMissionModel.h"

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class Window;
}  // namespace platform

// The card that asks the family to publish a course's mission: the kind of record, the
// mission's own text and an icon, "去完成" and a close button. It slides in from above over a
// dark veil in its own window and slides out below.
class YQClassroomCourseMissionDialogView : public platform::View {
 public:
  static constexpr double kSlideDuration = 0.3;
  static constexpr double kLeft = 47;
  // The description's width inside a card on a screen this wide.
  static double descriptionWidth(double screenWidth) { return screenWidth - 138; }

  YQClassroomCourseMissionDialogView();

  const std::shared_ptr<YQCourseMissionModel>& mission() const { return mission_; }
  void setMission(std::shared_ptr<YQCourseMissionModel> mission);
  std::function<void()> didDoMission;

  // The card's height: the description's measured height plus the fixed parts.
  double selfHeight();
  void show();
  void dismiss();
  void closeAction(platform::Control& sender);
  void doneAction(platform::Control& sender);

  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  // The veil: while shown, the view the card lies on.
  std::shared_ptr<platform::View> backgoundView();
  const std::shared_ptr<platform::ImageView>& tagView();
  const std::shared_ptr<platform::Button>& closeButton();
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::ImageView>& iconView();
  const std::shared_ptr<platform::Button>& doneButton();

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMissionDialogView"; }

 private:
  std::shared_ptr<YQCourseMissionModel> mission_;
  std::weak_ptr<platform::Window> window_;
  // Held until the window's tree holds it.
  std::shared_ptr<platform::View> backgoundView_;
  std::shared_ptr<platform::ImageView> tagView_, iconView_;
  std::shared_ptr<platform::Button> closeButton_, doneButton_;
  std::shared_ptr<platform::Label> titleLabel_, descLabel_;
  bool constrained_ = false;
};
