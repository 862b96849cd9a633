#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Control;
class Label;
}  // namespace platform

// The overlay that asks a family without children for a first child: the add picture as a
// button and "添加宝宝开始课程学习" under it.
class YQClassroomAddBabyOverlayView : public platform::View {
 public:
  static constexpr double kHeight = 192;

  YQClassroomAddBabyOverlayView();

  std::function<void()> buttonAction;
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Button>& button();

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomAddBabyOverlayView"; }

 private:
  void buttonTapped(platform::Control& sender);

  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Button> button_;
  bool constrained_ = false;
};
