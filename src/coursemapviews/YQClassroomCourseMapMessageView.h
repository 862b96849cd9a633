#pragma once

#include <memory>
#include <string>

#include "coursemapviews/YQClassroomCourseMapDialogView.h"

namespace platform {
class Button;
class Control;
class Label;
}  // namespace platform

// A course map card that explains why a course does not open: a title, a description and
// "我知道了". The members differ only in their texts.
class YQClassroomCourseMapMessageView : public YQClassroomCourseMapDialogView {
 public:
  static constexpr double kHeight = 205;

  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::Button>& okButton();

  void okButtonAction(platform::Control& sender);
  void updateConstraints() override;

 protected:
  YQClassroomCourseMapMessageView(const std::string& title, const std::string& description);
  platform::Rect cardFrame(platform::Size screen) override;

 private:
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::Button> okButton_;
  bool constrained_ = false;
};
