#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// One entry of the course's more panel: its picture as a button over its title.
class YQClassroomCourseMoreHandlerIconView : public platform::View {
 public:
  YQClassroomCourseMoreHandlerIconView();

  const std::shared_ptr<platform::Button>& iconButton() const { return iconButton_; }
  const std::shared_ptr<platform::Label>& iconLabel() const { return iconLabel_; }

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMoreHandlerIconView"; }

 private:
  std::shared_ptr<platform::Button> iconButton_;
  std::shared_ptr<platform::Label> iconLabel_;
  bool constrained_ = false;
};
